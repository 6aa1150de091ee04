#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace korvane {

// An address as a browser reads it from an attribute: the WHATWG URL Standard's URL record, made by
// its basic URL parser (parseWebAddress) and written back by its serializer (href). The preview reads
// image sources and link targets with it, so that it asks for and links what a visitor's browser
// would, however the address is written: stray tabs and newlines, backslashes, lone percent signs,
// relative references.
//
// The special schemes http, https, ws, wss and ftp are parsed in full. Of a file address and of the
// other schemes only the scheme is read, enough to tell that the preview neither fetches nor opens
// them. Text is taken as UTF-8 throughout, also in the query (a page in another encoding would
// encode its query in that encoding).
struct WebAddress {
    QString scheme;
    QString username;
    QString password;
    // Serialized: a domain in ASCII, an IPv4 address in dotted decimal, an IPv6 one in brackets.
    std::optional<QString> host;
    std::optional<int> port;
    // Segments, each percent-encoded; for a scheme read only as such, the rest as written.
    QStringList path;
    bool opaquePath = false;
    std::optional<QString> query;
    std::optional<QString> fragment;

    // The Standard's special schemes, those whose hosts are domains or IP addresses.
    bool isSpecial() const;
    bool isHttp() const;
    bool hasCredentials() const { return !username.isEmpty() || !password.isEmpty(); }
    // The URL serializer: what a.href gives in a browser.
    QString href() const;
    // The same address as Qt reads it, for Qt's own network and desktop calls. QUrl cannot hold a
    // percent sign that starts no escape, so such a one is written %25; QUrl also writes some
    // characters escaped or unescaped its own way (%7E as ~, | and ^ in the query as %7C and %5E).
    QUrl toQUrl() const;
};

// Whether a scheme, in any case, is http or https: the only ones the preview fetches or opens.
bool isHttpScheme(QStringView scheme);

// The basic URL parser on input, relative to base where there is one; nothing where the Standard's
// parser fails.
std::optional<WebAddress> parseWebAddress(QStringView input, const WebAddress* base = nullptr);

// An attribute's address as a browser on the page at pageUrl reads it: relative to the page where that
// is a web page (http or https), and only as an absolute address otherwise (the local result file,
// whose own address says nothing of the page the line will stand on).
std::optional<WebAddress> readAttributeAddress(QStringView attribute, const QUrl& pageUrl);

// How a browser reads the attribute when parsing it against base fails: whether it is a relative
// reference at all (no scheme of its own), so that it would resolve against a page's address.
bool isRelativeWebAddress(QStringView input);

} // namespace korvane
