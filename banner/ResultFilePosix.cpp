// The result file on POSIX systems: the new text goes to a temporary file beside it, which then
// takes the result file's name in one step, so a failure at any point leaves the earlier file whole.
#include "ResultFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane {
namespace {

[[noreturn]] void cannotCreate(const std::string& path)
{
    throw std::runtime_error(cannotCreateFileMessage(path));
}

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor& operator=(Descriptor&&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// What is at the path decides whether it may be replaced. A link, symbolic or hard, is replaced
// itself, never written through. Refused: a folder, a FIFO or device, a file made read-only
// (which root could otherwise replace), and a file that another program holds locked. The
// returned descriptor keeps that lock ours until the new file has taken the name.
Descriptor claimPath(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            cannotCreate(path);
        return Descriptor();
    }
    if (S_ISLNK(st.st_mode))
        return Descriptor();
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        cannotCreate(path);
    Descriptor held(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (held.get() < 0 || ::fstat(held.get(), &st) != 0 || !S_ISREG(st.st_mode)
        || flock(held.get(), LOCK_EX | LOCK_NB) != 0)
        cannotCreate(path);
    return held;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void writeResultFile(const std::string& path, std::string_view text)
{
    const Descriptor held = claimPath(path);

    // Created exclusively under a fresh name: nothing planted there is opened or followed.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        cannotCreate(path);
    const bool complete = writeAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed) {
        ::unlink(temporary.c_str());
        throw std::runtime_error(std::string(streamWriteErrorMessage));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        cannotCreate(path);
    }
}

void deleteResultFile(const std::string& path) noexcept
{
    ::unlink(path.c_str());
}

} // namespace korvane
