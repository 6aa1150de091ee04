// Instance folders on POSIX systems: the lock is flock on the folder itself, which the system
// drops when the last descriptor of the process goes. It is made close-on-exec, so no program we
// start keeps a dead instance looking alive.
#include "InstanceFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

// Instance folders carry this prefix; nothing else in the shared folder is ever touched.
constexpr std::string_view instancePrefix = "run-";

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> namesIn(int folder)
{
    std::vector<std::string> names;
    const int own = ::dup(folder); // closedir closes it
    DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return names;
    }
    ::rewinddir(dir); // the position is shared with the descriptor it was duplicated from
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// True while the name in the parent still stands for the folder open as fd.
bool stillNamed(int parent, const std::string& name, int fd)
{
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes the folder open and locked as fd, and the files in it.
void removeLockedFolder(int parent, const std::string& name, int fd)
{
    if (!stillNamed(parent, name, fd))
        return;
    for (const std::string& file : namesIn(fd))
        ::unlinkat(fd, file.c_str(), 0);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

std::string baseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

[[noreturn]] void cannotCreateFolder(const std::string& path)
{
    throw std::runtime_error("Cannot create folder " + path);
}

// The shared folder, made if missing; it must be the user's own and writable by nobody else.
int openSharedFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::open(path.c_str(), folderFlags);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return fd;
    if (fd >= 0) {
        ::close(fd);
        errno = EPERM;
    }
    return -1;
}

} // namespace

void removeLeftoverInstanceFolders(const std::string& sharedFolder)
{
    const int shared = ::open(sharedFolder.c_str(), folderFlags);
    if (shared < 0)
        return;
    for (const std::string& name : namesIn(shared)) {
        if (name.compare(0, instancePrefix.size(), instancePrefix) != 0)
            continue;
        const int fd = ::openat(shared, name.c_str(), folderFlags);
        if (fd < 0)
            continue;
        // Held: its instance runs. Free: nobody will use it again, and while we hold it nobody can.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeLockedFolder(shared, name, fd);
        ::close(fd);
    }
    ::close(shared);
}

InstanceFolder::InstanceFolder(const std::string& sharedFolder)
    : m_shared(sharedFolder)
{
    // A second try covers the moments when an instance that is ending removes the empty shared
    // folder, or one that is starting takes our new folder for a leftover before we lock it.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int shared = openSharedFolder(m_shared);
        if (shared < 0) {
            if (errno == ENOENT)
                continue;
            cannotCreateFolder(m_shared);
        }
        ::close(shared);
        removeLeftoverInstanceFolders(m_shared);

        std::string path = m_shared + "/" + std::string(instancePrefix) + "XXXXXX";
        if (!::mkdtemp(path.data())) {
            if (errno == ENOENT)
                continue;
            cannotCreateFolder(m_shared);
        }
        const int fd = ::open(path.c_str(), folderFlags);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const int parent = ::open(m_shared.c_str(), folderFlags);
            const bool ours = parent >= 0 && stillNamed(parent, baseName(path), fd);
            if (parent >= 0)
                ::close(parent);
            if (ours) {
                m_path = std::move(path);
                m_lock = fd;
                return;
            }
        }
        if (fd >= 0)
            ::close(fd);
    }
    cannotCreateFolder(m_shared);
}

InstanceFolder::~InstanceFolder()
{
    const int parent = ::open(m_shared.c_str(), folderFlags);
    if (parent >= 0) {
        try {
            removeLockedFolder(parent, baseName(m_path), m_lock);
        } catch (...) {
            // Out of memory: the next start removes what is left.
        }
        ::close(parent);
    }
    ::close(m_lock);
    // Only when empty: another instance's folder keeps it.
    ::rmdir(m_shared.c_str());
}

} // namespace korvane
