#pragma once

#include <QByteArray>

class QUrl;

namespace korvane {

// The proxy that the desktop's settings name for the address, as libcurl takes it
// (CURLOPT_PROXY: "host:port" or "scheme://host:port"), or empty where the address is reached
// directly. Linux and other POSIX systems: http_proxy for http, https_proxy (else http_proxy) for
// https, each also in capitals, and no_proxy (or NO_PROXY): a comma-separated list of "*" (every
// host), host names each standing for itself and the names under it ("example.org",
// ".example.org" and "*.example.org" alike), IP addresses and CIDR blocks, each with an optional
// ":port". Windows: the user's Internet settings, as WinHTTP reads them: the configuration script
// (at its address, or found by automatic detection) where there is one that can be run, otherwise
// the proxy server they name, for the scheme or for all, and their exceptions.
QByteArray proxyFor(const QUrl& address);

// The rule of no_proxy above, for the host and port of an address.
bool bypassesProxy(const QByteArray& exceptions, const QUrl& address);

} // namespace korvane
