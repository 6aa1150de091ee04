#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The result file is result.html in a folder of the running instance's own (see InstanceFolder),
// which the application resolves once at start.
inline constexpr std::string_view resultFileName = "result.html";

// The file's path in the folder, with the system's own separator.
std::string resultFilePathIn(std::string_view folder);

// Replaces the file whole or not at all: the text goes to a new temporary file in the same folder,
// is written in full and flushed to the disk, and only then takes the file's name. A link at the
// path is replaced, never written through. Throws std::runtime_error with "Stream write error"
// when the text cannot be written in full (a full disk), or "Cannot create file <path>" when the
// file cannot be created or replaced (a folder, a read-only file or a file another program holds
// at the path, a folder that cannot be written). On a failure the temporary file is gone and a
// file already at the path keeps its content; nothing is reported before every file is closed.
void writeResultFile(const std::string& path, std::string_view text);

// Removes the file; every outcome, a missing file included, is ignored.
void deleteResultFile(const std::string& path) noexcept;

std::string cannotCreateFileMessage(std::string_view path);
inline constexpr std::string_view streamWriteErrorMessage = "Stream write error";

} // namespace korvane
