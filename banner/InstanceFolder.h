#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The folder, in the user's private runtime folder (on Windows, the user's temporary folder), that
// holds one folder per running instance. Paths are UTF-8 on Windows, the locale's bytes elsewhere.
inline constexpr std::string_view instancesFolderName = "korvane";

// A folder of this running instance's own, inside a folder that all instances share, so that no
// instance writes over or removes another's result file. The instance holds a lock on its folder
// for as long as it runs and the system drops the lock when the process ends, however it ends: a
// folder whose lock nobody holds is a leftover of an instance that did not clean up (a crash).
class InstanceFolder {
public:
    // Makes the shared folder if it is missing (private to the user), removes the leftovers of
    // instances that no longer run, then makes and locks a new folder. Throws std::runtime_error
    // with "Cannot create folder <shared folder>" when it cannot.
    explicit InstanceFolder(const std::string& sharedFolder);
    // Removes the folder with the files in it, and the shared folder when that is left empty.
    ~InstanceFolder();
    InstanceFolder(const InstanceFolder&) = delete;
    InstanceFolder& operator=(const InstanceFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_shared;
    std::string m_path;
#if defined(_WIN32)
    void* m_lock = nullptr; // a handle on the folder
#else
    int m_lock = -1; // a descriptor of the folder, flock'ed
#endif
};

// Removes the instance folders in the shared folder that no running instance holds, with the
// files in them; those of running instances stay. Failures are ignored: a leftover that cannot
// go now is tried again at the next start.
void removeLeftoverInstanceFolders(const std::string& sharedFolder);

} // namespace korvane
