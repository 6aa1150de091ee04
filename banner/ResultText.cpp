/*
 * Joins the lines into one string, measured first so that appending never reallocates; two empty
 * lines give four bytes.
 */
#include "ResultText.h"

namespace korvane {

std::string ResultText::textForm() const
{
    std::size_t length = 0;
    for (const auto& line : lines)
        length += line.size() + lineEnd.size();
    std::string text;
    text.reserve(length);
    for (const auto& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

} // namespace korvane
