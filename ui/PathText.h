#pragma once

#include <QString>

#include <string_view>

namespace korvane {

// Paths, and the failure messages that name them, are UTF-8 on Windows, whose file names may hold
// any character, and the locale's 8-bit text elsewhere.
inline QString pathText(std::string_view bytes)
{
#if defined(Q_OS_WIN)
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
#else
    return QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
#endif
}

} // namespace korvane
