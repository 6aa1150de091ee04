// Result file cases that need POSIX: links, FIFOs, locks held by another instance, permissions
// seen by an unprivileged user, and a write cut short by a file size limit.
#include "TestFiles.h"

#include "banner/ResultFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvane;
using namespace korvane::testing;
namespace fs = std::filesystem;

namespace {

class ResultFilePosixTest : public ResultFileInFolder {
protected:
    ResultFilePosixTest()
    {
        // Traversable by an unprivileged user, for the cases that drop root.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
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

TEST_F(ResultFilePosixTest, refusesALinkOrFifoAtThePathAndLeavesItAsItWas)
{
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
}

TEST_F(ResultFilePosixTest, aFileHeldByAnotherInstanceKeepsItsContent)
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

TEST_F(ResultFilePosixTest, anUnwritableFolderGivesCannotCreate)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EXIT(refusedAsUser(path), ::testing::ExitedWithCode(0), "");
}

TEST_F(ResultFilePosixTest, aWriteThatCannotCompleteGivesStreamWriteErrorAndClosesTheFile)
{
    writeBytes(path, "earlier content, longer than the limit\r\n");
    EXPECT_EXIT(failsOnAFullDisk(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(path), std::string(10, 'y'));
}
