// The result file on Windows: the new text goes to a temporary file beside it, which then replaces
// the result file in one move, so a failure at any point leaves the earlier file whole.
#include "ResultFile.h"
#include "WidePath.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <stdexcept>
#include <windows.h>

namespace korvane {
namespace {

[[noreturn]] void cannotCreate(const std::string& path)
{
    throw std::runtime_error(cannotCreateFileMessage(path));
}

// A folder or a read-only file at the path is not replaced.
bool replaceable(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES
           || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

// Creates a file of a name nobody has used, next to the path, shared with nobody while open.
HANDLE createTemporary(const std::wstring& path, std::wstring& temporary)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[40];
        std::swprintf(suffix, std::size(suffix), L".%lx-%x.tmp", GetCurrentProcessId(),
                      ++counter ^ static_cast<unsigned>(GetTickCount64()));
        temporary = path + suffix;
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

} // namespace

void writeResultFile(const std::string& path, std::string_view text)
{
    const std::wstring target = widePath(path);
    if (!replaceable(target))
        cannotCreate(path);
    std::wstring temporary;
    const HANDLE file = createTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE)
        cannotCreate(path);
    const bool complete = writeAll(file, text) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file);
    if (!complete || !closed) {
        DeleteFileW(temporary.c_str());
        throw std::runtime_error(std::string(streamWriteErrorMessage));
    }
    // Fails, leaving the file as it was, while another program holds it open.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        cannotCreate(path);
    }
}

void deleteResultFile(const std::string& path) noexcept
{
    DeleteFileW(widePath(path).c_str());
}

} // namespace korvane
