// The result file on POSIX systems: never follows a link, never truncates a file another
// instance holds, and reports only after the file is closed.
#include "ResultFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {
namespace {

// An open that cannot write over what is there, for reasons the open itself does not see: a
// planted device or FIFO, a file made read-only (which root could otherwise write), or a file
// that another instance has locked.
bool mayOverwrite(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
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
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        throw std::runtime_error(cannotCreateFileMessage(path));
    if (!mayOverwrite(fd)) {
        ::close(fd);
        throw std::runtime_error(cannotCreateFileMessage(path));
    }
    const bool complete = ::ftruncate(fd, 0) == 0 && writeAll(fd, text);
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed)
        throw std::runtime_error(std::string(streamWriteErrorMessage));
}

void deleteResultFile(const std::string& path) noexcept
{
    ::unlink(path.c_str());
}

} // namespace korvane
