// The result file on Windows: create-always, shared with nobody while open, one write.
#include "ResultFile.h"

#include <stdexcept>
#include <windows.h>

namespace korvane {

void writeResultFile(const std::string& path, std::string_view text)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error(cannotCreateFileMessage(path));
    bool complete = true;
    if (!text.empty()) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(text.size());
        complete = text.size() == size && WriteFile(file, text.data(), size, &written, nullptr) && written == size;
    }
    CloseHandle(file);
    if (!complete)
        throw std::runtime_error(std::string(streamWriteErrorMessage));
}

void deleteResultFile(const std::string& path) noexcept
{
    DeleteFileA(path.c_str());
}

} // namespace korvane
