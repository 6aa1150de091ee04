#pragma once

// What the URL Standard's parsers share: code points, ASCII classes and UTF-8 percent-encoding by the
// Standard's percent-encode sets. Used by WebAddress and WebHost alone.
#include <QString>

#include <cstdint>
#include <string>

namespace korvane::url {

using CodePoints = std::u32string;

inline constexpr char32_t endOfInput = 0xffffffff;

inline bool isAsciiAlpha(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isAsciiDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

inline bool isAsciiHexDigit(char32_t c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline char32_t asciiLower(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

inline int hexValue(char32_t c)
{
    return isAsciiDigit(c) ? int(c - '0') : int(asciiLower(c) - 'a' + 10);
}

// The percent-encode sets, each the one before it and more.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

inline bool inEncodeSet(std::uint8_t byte, EncodeSet set)
{
    // The C0 control percent-encode set: C0 controls and every code point above U+007E (here: every
    // byte of its UTF-8 form).
    if (byte < 0x20 || byte > 0x7e)
        return true;
    const auto among = [byte](const char* bytes) {
        return std::char_traits<char>::find(bytes, std::char_traits<char>::length(bytes), char(byte)) != nullptr;
    };
    switch (set) {
    case EncodeSet::C0Control:
        return false;
    case EncodeSet::Fragment:
        return among(" \"<>`");
    case EncodeSet::Query:
        return among(" \"#<>");
    case EncodeSet::SpecialQuery:
        return among(" \"#<>'");
    case EncodeSet::Path:
        return among(" \"#<>?^`{}");
    case EncodeSet::Userinfo:
        return among(" \"#<>?^`{}/:;=@[\\]|");
    }
    return false;
}

inline void appendUtf8(std::string& bytes, char32_t c)
{
    if (c < 0x80) {
        bytes += char(c);
    } else if (c < 0x800) {
        bytes += char(0xc0 | (c >> 6));
        bytes += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        bytes += char(0xe0 | (c >> 12));
        bytes += char(0x80 | ((c >> 6) & 0x3f));
        bytes += char(0x80 | (c & 0x3f));
    } else {
        bytes += char(0xf0 | (c >> 18));
        bytes += char(0x80 | ((c >> 12) & 0x3f));
        bytes += char(0x80 | ((c >> 6) & 0x3f));
        bytes += char(0x80 | (c & 0x3f));
    }
}

// UTF-8 percent-encode: each byte of the code point's UTF-8 form that is in the set as %XX, upper
// case. A percent sign is in no set: it stays as written, whatever follows it.
inline void percentEncode(QString& out, char32_t c, EncodeSet set)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string bytes;
    appendUtf8(bytes, c);
    for (const char b : bytes) {
        const auto byte = std::uint8_t(b);
        if (inEncodeSet(byte, set)) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xf]);
        } else {
            out += QLatin1Char(char(byte));
        }
    }
}

inline void percentEncode(QString& out, const CodePoints& text, EncodeSet set)
{
    for (const char32_t c : text)
        percentEncode(out, c, set);
}

} // namespace korvane::url
