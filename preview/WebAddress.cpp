/*
 * Parses addresses the way browsers do, into scheme, credentials, host, port, path, query and
 * fragment, and writes the result back as text or as a QUrl. The raw text is first cleaned into
 * code points; a state machine then walks over them, gathers most parts in a buffer and encodes
 * each into the result when its delimiter arrives. Only http, https, ws, wss and ftp addresses are
 * taken apart in full; the rest of any other is kept in one piece. A relative address needs a
 * base, which attribute addresses get from an http or https page. Failure is an empty optional.
 */
#include "WebAddress.h"
#include "UrlText.h"
#include "WebHost.h"

#include <QUrl>

#include <algorithm>

// Written against the WHATWG URL Standard: the names of its algorithms, states and
// percent-encode sets are used as it names them.
namespace korvane {
namespace {

using namespace url;

// Decides whether a backslash counts as a slash and which set encodes the query. The comparison is
// exact, which suffices for parsed addresses because the parser lower-cases the scheme as it reads
// it.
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
// The input as a scalar value string (a lone surrogate is U+FFFD), with the basic URL parser's first
// steps: leading and trailing C0 controls and spaces removed (a no-break space is neither), then every
// ASCII tab and newline.
CodePoints preprocessed(QStringView input)
{
    CodePoints all;
    all.reserve(size_t(input.size()));
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char16_t u = input[i].unicode();
        // A surrogate pair becomes one code point, and the increment inside the call skips its
        // second half. The bounds test comes first, so a high surrogate at the very end falls
        // through to the replacement below.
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
// A dot may also be written %2e or %2E. The parser never decodes percent escapes in a path, so the
// escaped spelling has to be recognised here.
bool isSingleDot(const CodePoints& segment)
{
    return segment == U"."
           || (segment.size() == 3 && segment[0] == '%' && segment[1] == '2' && asciiLower(segment[2]) == 'e');
}

// Takes two dots in either spelling, so "..", ".%2e", "%2e." and "%2e%2e" all match. The helper
// moves the position only on a match, and the final test that nothing is left keeps "..." an
// ordinary segment.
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
    // An opaque path is a single string kept in the list's first entry, written without a slash
    // before it.
    if (opaquePath) {
        out += path.value(0);
    } else {
        if (!host && path.size() > 1 && path.first().isEmpty())
            out += QLatin1String("/.");
        // Each segment brings its own leading slash, so a last empty segment is what makes a
        // trailing slash: "a" and "" give /a/, a lone "" gives /.
        for (const QString& segment : path)
            out += QLatin1Char('/') + segment;
    }
    // A query that is present but empty still writes its question mark; only an unset one writes
    // nothing. The same holds for the fragment.
    if (query)
        out += QLatin1Char('?') + *query;
    if (fragment)
        out += QLatin1Char('#') + *fragment;
    return out;
}

// Escapes each stray percent sign before QUrl sees it. In tolerant mode a single stray one makes
// QUrl correct all of them, so a valid %20 elsewhere in the address would become %2520. Here
// "100%" becomes "100%25" while "%41" stays as it is.
QUrl WebAddress::toQUrl() const
{
    const QString address = href();
    QByteArray escaped;
    escaped.reserve(address.size());
    for (qsizetype i = 0; i < address.size(); ++i) {
        const bool escape = address[i] == u'%'
                            && !(i + 2 < address.size() && isAsciiHexDigit(address[i + 1].unicode())
                                 && isAsciiHexDigit(address[i + 2].unicode()));
        // One byte per character relies on the address being ASCII; percentEncode ensures that for
        // the parts it writes.
        escaped += escape ? QByteArray("%25") : QByteArray(1, char(address[i].unicode()));
    }
    return QUrl::fromEncoded(escaped, QUrl::TolerantMode);
}

bool isHttpScheme(QStringView scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool WebAddress::isHttp() const
{
    return isHttpScheme(scheme);
}

std::optional<WebAddress> readAttributeAddress(QStringView attribute, const QUrl& pageUrl)
{
    // The parsed page lives in this function because the parser takes the base by pointer. The
    // parser copies what it needs, so the result does not refer to it. With a page that is not
    // http or https, or does not parse, there is no base and a relative address gives no value.
    std::optional<WebAddress> page;
    if (isHttpScheme(pageUrl.scheme()))
        page = parseWebAddress(QString::fromLatin1(pageUrl.toEncoded()));
    return parseWebAddress(attribute, page ? &*page : nullptr);
}

// Tells whether the text lacks a scheme of its own, using the same cleaning and scheme characters
// as the parser. Empty text counts as relative, and so does "a/b:c", because the slash ends the
// search before the colon is reached.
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

// Returns the address, or no value if the text is not valid or is relative without a usable base.
// A null base is allowed; the states that read the base are entered only after a check that there
// is one.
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
    // Reads past the end give a marker that no code point can equal, so states can look one ahead
    // without a bounds test of their own.
    const auto at = [&](size_t pointer) -> char32_t { return pointer < input.size() ? input[pointer] : endOfInput; };
    // The optional must hold a string before the Query state appends through it. The same goes for
    // the fragment.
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
        // Stepping back at position 0 wraps the unsigned pointer, and the loop's increment brings
        // it back to 0. Empty input depends on this when it moves on to NoScheme.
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
                // For mailto:x y the result is the scheme "mailto" and the one path entry "x y";
                // the C0 control set leaves the space alone. A file address is handed back in this
                // form too, although its scheme is special.
                if (url.scheme == QLatin1String("file") || !url.isSpecial())
                    return schemeOnly(pointer + 1);
                // With a base of the same scheme, "http:x" is relative to it; without one,
                // "http:x" names the host x.
                if (base && base->scheme == url.scheme)
                    state = State::SpecialRelativeOrAuthority;
                else
                    state = State::SpecialAuthoritySlashes;
            } else {
                // Not a scheme after all: start over without one.
                buffer.clear();
                state = State::NoScheme;
                // The loop's increment turns this into 0, so the whole text is read again as
                // relative. This also happens at the end of input, as with "index", which has no
                // colon.
                pointer = size_t(-1);
            }
            break;
        case State::NoScheme:
            // Even a bare "#part" or an empty text fails here without a base that has a host and
            // path segments.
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
                // Everything but the fragment comes from the base at first. Empty input keeps it
                // all, "#f" adds a fragment, and "?q" replaces the query while the path stays.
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
                    // Anything else replaces the last segment and drops the old query: "c" against
                    // /a/b?q gives /a/c. The step back lets the Path state read this first
                    // character.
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
                // One slash keeps the base's host but not its path, so "/x" starts again from the
                // root. Two slashes take the branch above and name a new host.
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
                // Only the last @ ends the credentials; earlier ones belong to them. In "a@b@h"
                // the second @ puts %40 before "b", giving the user name a%40b. The escape
                // survives encoding because a percent sign is in no set.
                if (atSignSeen)
                    buffer.insert(0, U"%40");
                atSignSeen = true;
                for (const char32_t b : buffer) {
                    // Only the first colon separates user name from password. Later ones are
                    // encoded into the password: "u:p:q@h" gives u and p%3Aq.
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
            // Colons inside brackets belong to an IPv6 address, so in [::1]:8080 only the last one
            // starts the port.
            if (c == ':' && !insideBrackets) {
                if (buffer.empty())
                    return {};
                url.host = parseHost(buffer, !url.isSpecial());
                if (!url.host)
                    return {};
                buffer.clear();
                state = State::Port;
            } else if (c == endOfInput || c == '/' || c == '?' || c == '#' || (url.isSpecial() && c == '\\')) {
                // The delimiter is left for PathStart, which decides whether it is a slash to skip
                // or the start of a query or fragment.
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
                // Checking after every digit also keeps the number from overflowing: it is at most
                // 65535 before the next digit, hence at most 655359 after it.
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
                // A dot segment at the end leaves an empty segment to keep the trailing slash:
                // /a/.. becomes / and /a/. becomes /a/. Followed by a slash it leaves none, so
                // /a/../b becomes /b. At the root, ".." has nothing to remove.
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
                // The set for special schemes also encodes the apostrophe.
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
