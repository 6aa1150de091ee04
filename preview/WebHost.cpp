#include "WebHost.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>

// Written against the URL Standard's "Hosts (domains and IP addresses)": the names of its
// algorithms are used as it names them.
namespace korvane {

using namespace url;

namespace {

bool isForbiddenHostCodePoint(char32_t c)
{
    switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

bool isForbiddenDomainCodePoint(char32_t c)
{
    return isForbiddenHostCodePoint(c) || c <= 0x1f || c == '%' || c == 0x7f;
}

// The IPv4 number parser: decimal, 0x hexadecimal or 0 octal; nothing where it fails, and a value
// clamped above 2^32 so that no part can overflow.
std::optional<std::uint64_t> ipv4Number(QStringView part)
{
    if (part.isEmpty())
        return {};
    int radix = 10;
    if (part.size() >= 2 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X')) {
        part = part.mid(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == u'0') {
        part = part.mid(1);
        radix = 8;
    }
    if (part.isEmpty())
        return 0;
    std::uint64_t value = 0;
    for (const QChar ch : part) {
        const char32_t c = ch.unicode();
        const bool ok = radix == 16 ? isAsciiHexDigit(c) : radix == 10 ? isAsciiDigit(c) : (c >= '0' && c <= '7');
        if (!ok)
            return {};
        value = std::min<std::uint64_t>(value * std::uint64_t(radix) + std::uint64_t(hexValue(c)), 1ull << 33);
    }
    return value;
}

// The ends-in-a-number checker: whether the host's last label makes it an IPv4 address.
bool endsInANumber(const QString& domain)
{
    QStringList parts = domain.split(QLatin1Char('.'));
    if (parts.last().isEmpty()) {
        if (parts.size() == 1)
            return false;
        parts.removeLast();
    }
    const QString& last = parts.last();
    if (!last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar c) { return isAsciiDigit(c.unicode()); }))
        return true;
    return ipv4Number(last).has_value();
}

// The IPv4 parser, serialized in dotted decimal.
std::optional<QString> parseIpv4(const QString& domain)
{
    QStringList parts = domain.split(QLatin1Char('.'));
    if (parts.last().isEmpty() && parts.size() > 1)
        parts.removeLast();
    if (parts.size() > 4)
        return {};
    std::array<std::uint64_t, 4> numbers{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto number = ipv4Number(parts[i]);
        if (!number)
            return {};
        numbers[size_t(i)] = *number;
    }
    const size_t n = size_t(parts.size());
    for (size_t i = 0; i + 1 < n; ++i) {
        if (numbers[i] > 255)
            return {};
    }
    if (numbers[n - 1] >= (1ull << (8 * (5 - n))))
        return {};
    std::uint64_t address = numbers[n - 1];
    for (size_t i = 0; i + 1 < n; ++i)
        address += numbers[i] << (8 * (3 - i));
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xff)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

// The IPv6 parser, serialized as the Standard serializes it: lower-case hexadecimal, the first
// longest run of two or more zero pieces compressed.
std::optional<QString> parseIpv6(QStringView input)
{
    std::array<std::uint16_t, 8> address{};
    int pieceIndex = 0;
    int compress = -1;
    qsizetype pointer = 0;
    const auto c = [&](qsizetype at) -> char32_t { return at < input.size() ? input[at].unicode() : endOfInput; };
    if (c(pointer) == ':') {
        if (c(pointer + 1) != ':')
            return {};
        pointer += 2;
        compress = ++pieceIndex;
    }
    while (c(pointer) != endOfInput) {
        if (pieceIndex == 8)
            return {};
        if (c(pointer) == ':') {
            if (compress != -1)
                return {};
            ++pointer;
            compress = ++pieceIndex;
            continue;
        }
        int value = 0;
        int length = 0;
        while (length < 4 && isAsciiHexDigit(c(pointer))) {
            value = value * 16 + hexValue(c(pointer));
            ++pointer;
            ++length;
        }
        if (c(pointer) == '.') {
            // An IPv4 address in the last two pieces.
            if (length == 0)
                return {};
            pointer -= length;
            if (pieceIndex > 6)
                return {};
            int numbersSeen = 0;
            while (c(pointer) != endOfInput) {
                int ipv4Piece = -1;
                if (numbersSeen > 0) {
                    if (c(pointer) == '.' && numbersSeen < 4)
                        ++pointer;
                    else
                        return {};
                }
                if (!isAsciiDigit(c(pointer)))
                    return {};
                while (isAsciiDigit(c(pointer))) {
                    const int number = int(c(pointer) - '0');
                    if (ipv4Piece == -1)
                        ipv4Piece = number;
                    else if (ipv4Piece == 0)
                        return {};
                    else
                        ipv4Piece = ipv4Piece * 10 + number;
                    if (ipv4Piece > 255)
                        return {};
                    ++pointer;
                }
                address[size_t(pieceIndex)] = std::uint16_t(address[size_t(pieceIndex)] * 0x100 + ipv4Piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4)
                    ++pieceIndex;
            }
            if (numbersSeen != 4)
                return {};
            break;
        }
        if (c(pointer) == ':') {
            ++pointer;
            if (c(pointer) == endOfInput)
                return {};
        } else if (c(pointer) != endOfInput) {
            return {};
        }
        address[size_t(pieceIndex++)] = std::uint16_t(value);
    }
    if (compress != -1) {
        int swaps = pieceIndex - compress;
        pieceIndex = 7;
        while (pieceIndex != 0 && swaps > 0) {
            std::swap(address[size_t(pieceIndex)], address[size_t(compress + swaps - 1)]);
            --pieceIndex;
            --swaps;
        }
    } else if (pieceIndex != 8) {
        return {};
    }
    // The IPv6 serializer.
    int longestStart = -1;
    int longest = 1;
    for (int i = 0; i < 8;) {
        int run = 0;
        while (i + run < 8 && address[size_t(i) + size_t(run)] == 0)
            ++run;
        if (run > longest) {
            longest = run;
            longestStart = i;
        }
        i += std::max(run, 1);
    }
    QString out = QStringLiteral("[");
    for (int i = 0; i < 8; ++i) {
        if (i == longestStart) {
            out += i == 0 ? QLatin1String("::") : QLatin1String(":");
            i += longest - 1;
            continue;
        }
        out += QString::number(address[size_t(i)], 16);
        if (i != 7)
            out += QLatin1Char(':');
    }
    return out + QLatin1Char(']');
}

// Percent-decode, then UTF-8 decode without BOM (an invalid sequence is U+FFFD).
QString percentDecodedUtf8(const CodePoints& input)
{
    std::string bytes;
    for (const char32_t c : input)
        appendUtf8(bytes, c);
    QByteArray decoded;
    decoded.reserve(qsizetype(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() && isAsciiHexDigit(char32_t(bytes[i + 1]))
            && isAsciiHexDigit(char32_t(bytes[i + 2]))) {
            decoded += char(hexValue(char32_t(bytes[i + 1])) * 16 + hexValue(char32_t(bytes[i + 2])));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    if (decoded.startsWith("\xef\xbb\xbf"))
        decoded.remove(0, 3);
    return QString::fromUtf8(decoded);
}

// Domain to ASCII, beStrict false: UTS #46 processing through Qt's IDNA (non-transitional), of which
// an ASCII domain with no "xn--" label is the same as lower-casing it.
std::optional<QString> domainToAscii(const QString& domain)
{
    bool plain = true;
    for (const QChar c : domain)
        plain = plain && c.unicode() < 0x80;
    QString ascii;
    if (plain) {
        for (const QString& label : domain.split(QLatin1Char('.')))
            plain = plain && !label.startsWith(QLatin1String("xn--"), Qt::CaseInsensitive);
    }
    if (plain)
        ascii = domain.toLower();
    else
        ascii = QString::fromLatin1(QUrl::toAce(domain, QUrl::IgnoreIDNWhitelist));
    if (ascii.isEmpty())
        return {};
    for (const QChar c : std::as_const(ascii)) {
        if (isForbiddenDomainCodePoint(c.unicode()))
            return {};
    }
    return ascii;
}

} // namespace

std::optional<QString> parseHost(const CodePoints& input, bool isOpaque)
{
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']')
            return {};
        const CodePoints inside = input.substr(1, input.size() - 2);
        QString text;
        for (const char32_t c : inside) {
            if (c >= 0x80)
                return {};
            text += QLatin1Char(char(c));
        }
        return parseIpv6(text);
    }
    if (isOpaque) {
        // The opaque-host parser.
        for (const char32_t c : input) {
            if (isForbiddenHostCodePoint(c))
                return {};
        }
        QString out;
        percentEncode(out, input, EncodeSet::C0Control);
        return out;
    }
    std::optional<QString> ascii = domainToAscii(percentDecodedUtf8(input));
    if (!ascii)
        return {};
    if (endsInANumber(*ascii))
        return parseIpv4(*ascii);
    return ascii;
}

} // namespace korvane
