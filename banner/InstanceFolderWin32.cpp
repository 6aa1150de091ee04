// Instance folders on Windows: the lock is a handle on the folder itself that lets others read and
// write in it but not delete or rename it. The system closes the handle when the process ends,
// however it ends. A folder that can be opened for deletion is held by no running instance, and
// while the sweeper holds it so, no starting instance can take it.
#include "InstanceFolder.h"
#include "WidePath.h"

#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>
#include <windows.h>

namespace korvane {
namespace {

// Instance folders carry this prefix; nothing else in the shared folder is ever touched.
constexpr std::wstring_view instancePrefix = L"run-";

// A folder as itself: a junction or link planted at the name is opened, never followed.
HANDLE openFolder(const std::wstring& path, DWORD access, DWORD share)
{
    const HANDLE folder = CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return folder;
    FILE_BASIC_INFO info{};
    if (GetFileInformationByHandleEx(folder, FileBasicInfo, &info, sizeof info)
        && (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        && (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return folder;
    CloseHandle(folder);
    return INVALID_HANDLE_VALUE;
}

// The names in the folder that begin with the prefix, read in full before anything is changed.
std::vector<std::wstring> namesIn(const std::wstring& folder, std::wstring_view prefix)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L".." && name.substr(0, prefix.size()) == prefix)
            names.emplace_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Removes the files in the folder open as the handle, read through that handle, since the holder
// of a folder shares it with nobody who would delete it; the instance keeps no subfolders.
void removeFilesIn(HANDLE handle, const std::wstring& folder)
{
    std::vector<std::wstring> files;
    alignas(8) unsigned char buffer[16384];
    auto kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer)) {
        kind = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
            if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                files.emplace_back(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
    for (const std::wstring& name : files) {
        const std::wstring file = folder + L"\\" + name;
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(file.c_str());
    }
}

std::wstring newInstanceName()
{
    static constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(letters) - 2);
    std::wstring name(instancePrefix);
    for (int i = 0; i < 6; ++i)
        name += letters[pick(seed)];
    return name;
}

[[noreturn]] void cannotCreateFolder(const std::string& path)
{
    throw std::runtime_error("Cannot create folder " + path);
}

} // namespace

void removeLeftoverInstanceFolders(const std::string& sharedFolder)
{
    const std::wstring shared = widePath(sharedFolder);
    for (const std::wstring& name : namesIn(shared, instancePrefix)) {
        const std::wstring folder = shared + L"\\" + name;
        // Held: its instance runs. Free: a leftover, and while we hold it nobody else can take it.
        const HANDLE held = openFolder(folder, DELETE | FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        if (held == INVALID_HANDLE_VALUE)
            continue;
        removeFilesIn(held, folder);
        CloseHandle(held);
        RemoveDirectoryW(folder.c_str());
    }
}

InstanceFolder::InstanceFolder(const std::string& sharedFolder)
    : m_shared(sharedFolder)
{
    const std::wstring shared = widePath(m_shared);
    // Further tries cover the moments when an instance that is ending removes the empty shared
    // folder, or one that is starting takes our new folder for a leftover before we hold it.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!CreateDirectoryW(shared.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            cannotCreateFolder(m_shared);
        const HANDLE sharedHandle = openFolder(shared, GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        if (sharedHandle == INVALID_HANDLE_VALUE)
            continue;
        CloseHandle(sharedHandle);
        removeLeftoverInstanceFolders(m_shared);

        const std::wstring folder = shared + L"\\" + newInstanceName();
        if (!CreateDirectoryW(folder.c_str(), nullptr))
            continue;
        const HANDLE lock = openFolder(folder, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        if (lock == INVALID_HANDLE_VALUE)
            continue;
        m_path = utf8Path(folder);
        m_lock = lock;
        return;
    }
    cannotCreateFolder(m_shared);
}

InstanceFolder::~InstanceFolder()
{
    const std::wstring folder = widePath(m_path);
    removeFilesIn(m_lock, folder);
    CloseHandle(m_lock);
    RemoveDirectoryW(folder.c_str());
    // Only when empty: another instance's folder keeps it.
    RemoveDirectoryW(widePath(m_shared).c_str());
}

} // namespace korvane
