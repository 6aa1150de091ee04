// Result file cases that need POSIX: symbolic links, FIFOs, locks held by another program,
// permissions seen by an unprivileged user, and a write cut short by a file size limit or a full disk.
#include "TestFiles.h"

#include "banner/ResultFile.h"
#include "banner/ResultText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#if defined(__linux__)
#include <sys/mount.h>
#endif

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
    // Nothing is held open: another writer can lock the file at once.
    const int fd = ::open(path.c_str(), O_RDWR);
    const bool closed = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    std::_Exit(failed && closed ? 0 : 1);
}

// A disk of its own, a few pages large: a tmpfs, which only root can mount.
class SmallDisk {
public:
    explicit SmallDisk(fs::path where)
        : m_where(std::move(where))
    {
#if defined(__linux__)
        fs::create_directory(m_where);
        m_mounted = ::mount("tmpfs", m_where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
#endif
    }
    ~SmallDisk()
    {
#if defined(__linux__)
        if (m_mounted)
            ::umount2(m_where.c_str(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const
    {
        return m_mounted;
    }
    const fs::path& path() const
    {
        return m_where;
    }

    // Takes up every free byte.
    void fill() const
    {
        const int fd = ::open((m_where / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {}
        while (::write(fd, block.data(), 1) > 0) {}
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }

private:
    fs::path m_where;
    bool m_mounted = false;
};

} // namespace

TEST_F(ResultFilePosixTest, aSymbolicLinkAtThePathIsReplacedNeverFollowed)
{
    struct Case {
        const char* what;
        fs::path target;
        // Puts the target in place, if there is one.
        std::function<void(const fs::path&)> make;
        // Holds when the target is as it was made.
        std::function<bool(const fs::path&)> untouched;
    };
    const Case cases[] = {
        {"to a file", folder / "target.txt", [](const fs::path& t) { writeBytes(t, "precious"); },
         [](const fs::path& t) { return readBytes(t) == "precious"; }},
        {"to nothing yet", folder / "planted.html", [](const fs::path&) {},
         [](const fs::path& t) { return !fs::exists(fs::symlink_status(t)); }},
        {"to a folder", folder / "sub", [](const fs::path& t) { fs::create_directory(t); },
         [](const fs::path& t) { return fs::is_directory(t) && fs::is_empty(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(c.target);
        fs::create_symlink(c.target, path);
        EXPECT_EQ(failureOf(path, "new\r\n"), "");
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(readBytes(path), "new\r\n");
        EXPECT_TRUE(c.untouched(c.target));
        fs::remove(path);
        fs::remove(c.target);
        EXPECT_TRUE(namesIn(folder).empty());
    }
}

TEST_F(ResultFilePosixTest, aFifoAtThePathIsRefusedAndLeftAsItWas)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"result.html"});
}

TEST_F(ResultFilePosixTest, aFileHeldByAnotherInstanceKeepsItsContent)
{
    writeBytes(path, "held by the other instance\r\n");
    const int other = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_EQ(readBytes(path), "held by the other instance\r\n");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"result.html"});

    ::close(other);
    EXPECT_EQ(failureOf(path, "new\r\n"), "");
    EXPECT_EQ(readBytes(path), "new\r\n");
}

TEST_F(ResultFilePosixTest, anUnwritableFolderGivesCannotCreate)
{
    fs::permissions(folder,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EXIT(refusedAsUser(path), ::testing::ExitedWithCode(0), "");
}

TEST_F(ResultFilePosixTest, aWriteThatCannotCompleteGivesStreamWriteErrorAndKeepsTheEarlierFile)
{
    const std::string earlier = "earlier content, longer than the limit\r\n";
    writeBytes(path, earlier);
    EXPECT_EXIT(failsOnAFullDisk(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(path), earlier);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"result.html"});
}

TEST_F(ResultFilePosixTest, aFullDiskGivesStreamWriteErrorAndKeepsTheEarlierFile)
{
    const SmallDisk disk(folder / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root on Linux)";
    const std::string onDisk = resultFilePathIn(disk.path().string());
    const std::string earlier = ResultText{{"<a href=\"earlier\">"}}.textForm();
    writeResultFile(onDisk, earlier);
    disk.fill();

    EXPECT_EQ(failureOf(onDisk, std::string(128 * 1024, 'y')), "Stream write error");
    EXPECT_EQ(readBytes(onDisk), earlier);
    EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"filler", "result.html"}));

    // Room again: the next write goes through.
    fs::remove(disk.path() / "filler");
    EXPECT_EQ(failureOf(onDisk, "new\r\n"), "");
    EXPECT_EQ(readBytes(onDisk), "new\r\n");
}
