#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace korvane {

// The window's one encoding rule. The banner core's texts (the fields, the lines, the captions) are
// 8-bit in the system's code page, as the window's handlers pass them. Paths, and the failure
// messages that name them, are UTF-8 on Windows, whose file names may hold any character and are
// handed on as UTF-16 (banner/WidePath.h), and the locale's 8-bit text elsewhere. The preview reads
// the result file back by the same rule (PreviewPane), below this layer.

inline QString systemText(std::string_view bytes)
{
    return QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
}

inline std::string toSystemText(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// An 8-bit text as UTF-8, for what is UTF-8 whatever the code page (the copied addresses).
inline std::string utf8FromSystemText(std::string_view bytes)
{
    return systemText(bytes).toUtf8().toStdString();
}

inline QString pathText(std::string_view bytes)
{
#if defined(Q_OS_WIN)
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
#else
    return systemText(bytes);
#endif
}

} // namespace korvane
