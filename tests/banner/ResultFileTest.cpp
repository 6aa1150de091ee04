#include "banner/ResultFile.h"
#include "banner/ResultText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The message of the failure writeResultFile reports, or "" when it succeeds.
std::string failureOf(const std::string& path, std::string_view text)
{
    try {
        writeResultFile(path, text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

class ResultFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korvane-result-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Traversable by an unprivileged user, for the cases that drop root.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        path = resultFilePathIn(folder.string());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    std::string path;
};

// Root writes through permission bits; run the case as nobody so it sees what a user sees.
void dropRootIfAny()
{
    if (geteuid() == 0 && setuid(65534) != 0)
        std::_Exit(3);
}

// Child-process bodies: each exits 0 when the case holds.
[[noreturn]] void refusedAsUser(const std::string& path)
{
    dropRootIfAny();
    const bool refused = failureOf(path, "new\r\n") == "Cannot create file " + path;
    std::_Exit(refused && !fs::exists(path) ? 0 : 1);
}

[[noreturn]] void failsOnAFullDisk(const std::string& path)
{
    // A file size limit stands in for a full disk: the write stops part way.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool failed = failureOf(path, std::string(100, 'y')) == "Stream write error";
    // Closed before the report: another writer can lock it at once.
    const int fd = ::open(path.c_str(), O_RDWR);
    const bool closed = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    std::_Exit(failed && closed ? 0 : 1);
}

} // namespace

TEST(ResultText, textFormEndsEveryLineWithCrLf)
{
    EXPECT_EQ(ResultText{}.textForm(), "");
    EXPECT_EQ(ResultText{{"a"}}.textForm(), "a\r\n");
    EXPECT_EQ((ResultText{{"first", "", "third"}}.textForm()), "first\r\n\r\nthird\r\n");
}

TEST_F(ResultFileTest, writesTheTextByteForByteAndTruncatesAnEarlierLongerOne)
{
    const std::string longer = ResultText{{std::string(500, 'x'), "second line"}}.textForm();
    writeResultFile(path, longer);
    EXPECT_EQ(readBytes(path), longer);

    const std::string shorter = ResultText{{"<a href=\"Введите\">"}}.textForm();
    writeResultFile(path, shorter);
    EXPECT_EQ(readBytes(path), shorter);
    EXPECT_EQ(fs::file_size(path), shorter.size());

    writeResultFile(path, "");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(ResultFileTest, refusesWhatItMustNotWriteOverAndLeavesItAsItWas)
{
    // A folder at the path.
    fs::create_directory(path);
    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_TRUE(fs::is_directory(path));
    fs::remove(path);

    // A read-only file: refused even for root, as a read-only file is elsewhere.
    writeBytes(path, "earlier\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_EQ(readBytes(path), "earlier\r\n");
    fs::remove(path);

    // A link planted at the path is not followed, and its target keeps its bytes.
    const fs::path target = folder / "target.txt";
    writeBytes(target, "precious");
    fs::create_symlink(target, path);
    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_EQ(readBytes(target), "precious");
    EXPECT_TRUE(fs::is_symlink(path));
    fs::remove(path);

    // A FIFO is not a file to write over.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    fs::remove(path);

    // A folder that does not exist.
    const std::string missing = resultFilePathIn((folder / "missing").string());
    EXPECT_EQ(failureOf(missing, "new\r\n"), "Cannot create file " + missing);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ResultFileTest, aFileHeldByAnotherInstanceKeepsItsContent)
{
    writeBytes(path, "held by the other instance\r\n");
    const int other = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_EQ(readBytes(path), "held by the other instance\r\n");

    ::close(other);
    EXPECT_EQ(failureOf(path, "new\r\n"), "");
    EXPECT_EQ(readBytes(path), "new\r\n");
}

TEST_F(ResultFileTest, anUnwritableFolderGivesCannotCreate)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EXIT(refusedAsUser(path), ::testing::ExitedWithCode(0), "");
}

TEST_F(ResultFileTest, aWriteThatCannotCompleteGivesStreamWriteErrorAndClosesTheFile)
{
    writeBytes(path, "earlier content, longer than the limit\r\n");
    EXPECT_EXIT(failsOnAFullDisk(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(path), std::string(10, 'y'));
}

TEST_F(ResultFileTest, deletionIsSilentWhateverHappens)
{
    writeResultFile(path, "x\r\n");
    deleteResultFile(path);
    EXPECT_FALSE(fs::exists(path));

    deleteResultFile(path);  // already gone

    fs::create_directory(path);  // cannot be removed as a file
    deleteResultFile(path);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(ResultFilePath, isResultHtmlInTheGivenFolder)
{
    EXPECT_EQ(resultFilePathIn("/run/user/1000"), "/run/user/1000/result.html");
    EXPECT_EQ(resultFilePathIn("/run/user/1000/"), "/run/user/1000/result.html");
    EXPECT_EQ(windowsResultFilePath, "C:\\result.html");
    EXPECT_EQ(windowsResultFilePath.size(), 14u);
}
