#include "ResultFile.h"

namespace korvane {

std::string resultFilePathIn(std::string_view folder)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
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
