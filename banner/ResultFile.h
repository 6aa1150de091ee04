#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The fixed name of the result file on Windows. Elsewhere the file is result.html in the user's
// private runtime folder, which the application resolves once at start (see resultFilePathIn).
inline constexpr std::string_view windowsResultFilePath = "C:\\result.html";
inline constexpr std::string_view resultFileName = "result.html";

std::string resultFilePathIn(std::string_view folder);

// Creates or truncates the file and writes the whole text. Throws std::runtime_error with
// "Cannot create file <path>" when the file cannot be opened for writing (a file already there
// then keeps its content), or "Stream write error" when the text cannot be written in full.
// The file is closed before anything is reported.
void writeResultFile(const std::string& path, std::string_view text);

// Removes the file; every outcome, a missing file included, is ignored.
void deleteResultFile(const std::string& path) noexcept;

std::string cannotCreateFileMessage(std::string_view path);
inline constexpr std::string_view streamWriteErrorMessage = "Stream write error";

} // namespace korvane
