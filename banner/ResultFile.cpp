/*
 * Builds the result file's path and the error text that names it; an empty folder gives the bare
 * file name, relative to the working directory.
 */
#include "ResultFile.h"

namespace korvane {

std::string resultFilePathIn(std::string_view folder)
{
#if defined(_WIN32)
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    std::string path(folder);
    if (!path.empty() && path.back() != separator)
        path += separator;
    path += resultFileName;
    return path;
}

std::string cannotCreateFileMessage(std::string_view path)
{
    std::string message = "Cannot create file ";
    message += path;
    return message;
}

} // namespace korvane
