#include "WebAddress.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

// Written against the URL Standard (url.spec.whatwg.org): the names of its algorithms, states and
// percent-encode sets are used as it names them.
namespace korvane {
namespace {

using CodePoints = std::u32string;

constexpr char32_t endOfInput = 0xffffffff;

bool isAsciiAlpha(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiHexDigit(char32_t c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char32_t asciiLower(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int hexValue(char32_t c)
{
    return isAsciiDigit(c) ? int(c - '0') : int(asciiLower(c) - 'a' + 10);
}

bool isSpecialScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws")
           || scheme == QLatin1String("wss") || scheme == QLatin1String("ftp") || scheme == QLatin1String("file");
}

std::optional<int> defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    if (scheme == QLatin1String("ftp"))
        return 21;
    return {};
}

// The percent-encode sets, each the one before it and more.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool inEncodeSet(std::uint8_t byte, EncodeSet set)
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

void appendUtf8(std::string& bytes, char32_t c)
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
void percentEncode(QString& out, char32_t c, EncodeSet set)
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

void percentEncode(QString& out, const CodePoints& text, EncodeSet set)
{
    for (const char32_t c : text)
        percentEncode(out, c, set);
}

// The input as a scalar value string (a lone surrogate is U+FFFD), with the basic URL parser's first
// steps: leading and trailing C0 controls and spaces removed (a no-break space is neither), then every
// ASCII tab and newline.
CodePoints preprocessed(QStringView input)
{
    CodePoints all;
    all.reserve(size_t(input.size()));
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char16_t u = input[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < input.size() && QChar::isLowSurrogate(input[i + 1].unicode())) {
            all += QChar::surrogateToUcs4(u, input[++i].unicode());
        } else if (QChar::isSurrogate(u)) {
            all += char32_t(0xfffd);
        } else {
            all += char32_t(u);
        }
    }
    size_t first = 0;
    size_t last = all.size();
    while (first < last && all[first] <= 0x20)
        ++first;
    while (last > first && all[last - 1] <= 0x20)
        --last;
    CodePoints kept;
    kept.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        if (all[i] != '\t' && all[i] != '\n' && all[i] != '\r')
            kept += all[i];
    }
    return kept;
}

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
        while (i + run < 8 && address[size_t(i + run)] == 0)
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
    for (const QChar c : ascii) {
        if (isForbiddenDomainCodePoint(c.unicode()))
            return {};
    }
    return ascii;
}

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
    const std::optional<QString> ascii = domainToAscii(percentDecodedUtf8(input));
    if (!ascii)
        return {};
    if (endsInANumber(*ascii))
        return parseIpv4(*ascii);
    return ascii;
}

bool isSingleDot(const CodePoints& segment)
{
    return segment == U"."
           || (segment.size() == 3 && segment[0] == '%' && segment[1] == '2' && asciiLower(segment[2]) == 'e');
}

bool isDoubleDot(const CodePoints& segment)
{
    const auto dot = [&](size_t& at) {
        if (at < segment.size() && segment[at] == '.') {
            ++at;
            return true;
        }
        if (at + 2 < segment.size() && segment[at] == '%' && segment[at + 1] == '2'
            && asciiLower(segment[at + 2]) == 'e') {
            at += 3;
            return true;
        }
        return false;
    };
    size_t at = 0;
    return dot(at) && dot(at) && at == segment.size();
}

// The basic URL parser's states, as the Standard names them (no state override: nothing here sets
// a part of an existing URL).
enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

} // namespace

bool WebAddress::isSpecial() const
{
    return isSpecialScheme(scheme);
}

QString WebAddress::href() const
{
    QString out = scheme + QLatin1Char(':');
    if (host) {
        out += QLatin1String("//");
        if (hasCredentials()) {
            out += username;
            if (!password.isEmpty())
                out += QLatin1Char(':') + password;
            out += QLatin1Char('@');
        }
        out += *host;
        if (port)
            out += QLatin1Char(':') + QString::number(*port);
    }
    if (opaquePath) {
        out += path.value(0);
    } else {
        if (!host && path.size() > 1 && path.first().isEmpty())
            out += QLatin1String("/.");
        for (const QString& segment : path)
            out += QLatin1Char('/') + segment;
    }
    if (query)
        out += QLatin1Char('?') + *query;
    if (fragment)
        out += QLatin1Char('#') + *fragment;
    return out;
}

QUrl WebAddress::toQUrl() const
{
    const QString address = href();
    QByteArray escaped;
    escaped.reserve(address.size());
    for (qsizetype i = 0; i < address.size(); ++i) {
        const bool escape = address[i] == u'%'
                            && !(i + 2 < address.size() && isAsciiHexDigit(address[i + 1].unicode())
                                 && isAsciiHexDigit(address[i + 2].unicode()));
        escaped += escape ? QByteArray("%25") : QByteArray(1, char(address[i].unicode()));
    }
    return QUrl::fromEncoded(escaped, QUrl::TolerantMode);
}

std::optional<WebAddress> readAttributeAddress(QStringView attribute, const QUrl& pageUrl)
{
    std::optional<WebAddress> page;
    const QString pageScheme = pageUrl.scheme().toLower();
    if (pageScheme == QLatin1String("http") || pageScheme == QLatin1String("https"))
        page = parseWebAddress(QString::fromLatin1(pageUrl.toEncoded()));
    return parseWebAddress(attribute, page ? &*page : nullptr);
}

std::optional<QString> parseWebHost(QStringView input)
{
    return parseHost(preprocessed(input), false);
}

bool isRelativeWebAddress(QStringView input)
{
    const CodePoints text = preprocessed(input);
    if (text.empty() || !isAsciiAlpha(text[0]))
        return true;
    for (const char32_t c : text) {
        if (c == ':')
            return false;
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return true;
    }
    return true;
}

std::optional<WebAddress> parseWebAddress(QStringView rawInput, const WebAddress* base)
{
    const CodePoints input = preprocessed(rawInput);
    WebAddress url;
    State state = State::SchemeStart;
    CodePoints buffer;
    bool atSignSeen = false;
    bool insideBrackets = false;
    bool passwordTokenSeen = false;
    int portValue = 0;
    bool portDigits = false;
    const auto at = [&](size_t pointer) -> char32_t { return pointer < input.size() ? input[pointer] : endOfInput; };
    const auto startQuery = [&] {
        url.query = QString();
        state = State::Query;
    };
    const auto startFragment = [&] {
        url.fragment = QString();
        state = State::Fragment;
    };
    const auto shortenPath = [&] {
        if (!url.path.isEmpty())
            url.path.removeLast();
    };
    // A scheme read only as such: the rest kept as written, for what little is said of it.
    const auto schemeOnly = [&](size_t from) {
        url.opaquePath = true;
        QString rest;
        percentEncode(rest, input.substr(std::min(from, input.size())), EncodeSet::C0Control);
        url.path = QStringList{rest};
        return url;
    };

    // The pointer runs one past the end, to the end-of-input code point; a state that "decreases the
    // pointer" reads the same code point again.
    for (size_t pointer = 0; pointer <= input.size(); ++pointer) {
        const char32_t c = at(pointer);
        switch (state) {
        case State::SchemeStart:
            if (isAsciiAlpha(c)) {
                buffer += asciiLower(c);
                state = State::Scheme;
            } else {
                state = State::NoScheme;
                --pointer;
            }
            break;
        case State::Scheme:
            if (isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.') {
                buffer += asciiLower(c);
            } else if (c == ':') {
                for (const char32_t s : buffer)
                    url.scheme += QLatin1Char(char(s));
                buffer.clear();
                if (url.scheme == QLatin1String("file") || !url.isSpecial())
                    return schemeOnly(pointer + 1);
                if (base && base->scheme == url.scheme)
                    state = State::SpecialRelativeOrAuthority;
                else
                    state = State::SpecialAuthoritySlashes;
            } else {
                // Not a scheme after all: start over without one.
                buffer.clear();
                state = State::NoScheme;
                pointer = size_t(-1);
            }
            break;
        case State::NoScheme:
            if (!base || base->opaquePath || base->scheme == QLatin1String("file") || !base->isSpecial())
                return {};
            state = State::Relative;
            --pointer;
            break;
        case State::SpecialRelativeOrAuthority:
            if (c == '/' && at(pointer + 1) == '/') {
                state = State::SpecialAuthorityIgnoreSlashes;
                ++pointer;
            } else {
                state = State::Relative;
                --pointer;
            }
            break;
        case State::PathOrAuthority:
            if (c == '/') {
                state = State::Authority;
            } else {
                state = State::Path;
                --pointer;
            }
            break;
        case State::Relative:
            url.scheme = base->scheme;
            if (c == '/' || (url.isSpecial() && c == '\\')) {
                state = State::RelativeSlash;
            } else {
                url.username = base->username;
                url.password = base->password;
                url.host = base->host;
                url.port = base->port;
                url.path = base->path;
                url.query = base->query;
                if (c == '?')
                    startQuery();
                else if (c == '#')
                    startFragment();
                else if (c != endOfInput) {
                    url.query.reset();
                    shortenPath();
                    state = State::Path;
                    --pointer;
                }
            }
            break;
        case State::RelativeSlash:
            if (url.isSpecial() && (c == '/' || c == '\\')) {
                state = State::SpecialAuthorityIgnoreSlashes;
            } else if (c == '/') {
                state = State::Authority;
            } else {
                url.username = base->username;
                url.password = base->password;
                url.host = base->host;
                url.port = base->port;
                state = State::Path;
                --pointer;
            }
            break;
        case State::SpecialAuthoritySlashes:
            state = State::SpecialAuthorityIgnoreSlashes;
            if (c == '/' && at(pointer + 1) == '/')
                ++pointer;
            else
                --pointer;
            break;
        case State::SpecialAuthorityIgnoreSlashes:
            if (c != '/' && c != '\\') {
                state = State::Authority;
                --pointer;
            }
            break;
        case State::Authority:
            if (c == '@') {
                if (atSignSeen)
                    buffer.insert(0, U"%40");
                atSignSeen = true;
                for (const char32_t b : buffer) {
                    if (b == ':' && !passwordTokenSeen) {
                        passwordTokenSeen = true;
                        continue;
                    }
                    percentEncode(passwordTokenSeen ? url.password : url.username, b, EncodeSet::Userinfo);
                }
                buffer.clear();
            } else if (c == endOfInput || c == '/' || c == '?' || c == '#' || (url.isSpecial() && c == '\\')) {
                if (atSignSeen && buffer.empty())
                    return {};
                pointer -= buffer.size() + 1;
                buffer.clear();
                state = State::Host;
            } else {
                buffer += c;
            }
            break;
        case State::Host:
            if (c == ':' && !insideBrackets) {
                if (buffer.empty())
                    return {};
                url.host = parseHost(buffer, !url.isSpecial());
                if (!url.host)
                    return {};
                buffer.clear();
                state = State::Port;
            } else if (c == endOfInput || c == '/' || c == '?' || c == '#' || (url.isSpecial() && c == '\\')) {
                --pointer;
                if (url.isSpecial() && buffer.empty())
                    return {};
                url.host = parseHost(buffer, !url.isSpecial());
                if (!url.host)
                    return {};
                buffer.clear();
                state = State::PathStart;
            } else {
                if (c == '[')
                    insideBrackets = true;
                if (c == ']')
                    insideBrackets = false;
                buffer += c;
            }
            break;
        case State::Port:
            if (isAsciiDigit(c)) {
                // Fails as soon as it is too large: more digits only make it larger.
                portValue = portValue * 10 + int(c - '0');
                portDigits = true;
                if (portValue > 65535)
                    return {};
            } else if (c == endOfInput || c == '/' || c == '?' || c == '#' || (url.isSpecial() && c == '\\')) {
                if (portDigits)
                    url.port = portValue == defaultPort(url.scheme) ? std::nullopt : std::optional<int>(portValue);
                state = State::PathStart;
                --pointer;
            } else {
                return {};
            }
            break;
        case State::PathStart:
            // Every scheme parsed in full here is special.
            state = State::Path;
            if (c != '/' && c != '\\')
                --pointer;
            break;
        case State::Path:
            if (c == endOfInput || c == '/' || (url.isSpecial() && c == '\\') || c == '?' || c == '#') {
                const bool slash = c == '/' || (url.isSpecial() && c == '\\');
                if (isDoubleDot(buffer)) {
                    shortenPath();
                    if (!slash)
                        url.path << QString();
                } else if (isSingleDot(buffer) && !slash) {
                    url.path << QString();
                } else if (!isSingleDot(buffer)) {
                    QString segment;
                    percentEncode(segment, buffer, EncodeSet::Path);
                    url.path << segment;
                }
                buffer.clear();
                if (c == '?')
                    startQuery();
                else if (c == '#')
                    startFragment();
            } else {
                buffer += c;
            }
            break;
        case State::OpaquePath:
            break;
        case State::Query:
            if (c == '#' || c == endOfInput) {
                percentEncode(*url.query, buffer, url.isSpecial() ? EncodeSet::SpecialQuery : EncodeSet::Query);
                buffer.clear();
                if (c == '#')
                    startFragment();
            } else {
                buffer += c;
            }
            break;
        case State::Fragment:
            if (c != endOfInput)
                percentEncode(*url.fragment, c, EncodeSet::Fragment);
            break;
        }
    }
    return url;
}

} // namespace korvane
