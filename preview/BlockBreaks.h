#pragma once

#include <QChar>

namespace korvane {

// The characters at which a QTextDocument ends a block wherever text holds them: the paragraph
// separator, and its own marks for the beginning and the end of a frame.
inline bool isDocumentBlockBreak(char16_t c)
{
    return c == QChar::ParagraphSeparator || c == 0xfdd0 || c == 0xfdd1;
}

} // namespace korvane
