#pragma once

class QHostAddress;
class QUrl;

namespace korvane {

// Whether the preview may fetch an image from this address: http or https, and a global unicast
// address or a host name other than localhost: never the user's own machine or network, nor any
// block of IANA's special-purpose registries (also IPv4 written inside IPv6). The result file holds
// what the user typed or pasted, so an image there could otherwise send blind requests to the
// user's router or to local services. A host name passes here: ImageFetch checks the addresses it resolves to, or
// leaves it to the proxy.
bool isFetchableImageAddress(const QUrl& address);

// Whether the address is a global unicast one, that any host on the Internet could have: outside
// IANA's IPv4 and IPv6 special-purpose blocks, IPv6 within 2000::/3, and IPv4 inside IPv6 (mapped,
// NAT64's 64:ff9b::/96, 6to4) judged by the IPv4 address it carries.
bool isPublicHostAddress(const QHostAddress& address);

} // namespace korvane
