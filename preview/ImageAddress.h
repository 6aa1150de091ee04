#pragma once

class QHostAddress;
class QUrl;

namespace korvane {

// Whether the preview may fetch an image from this address: http or https, and not a host of the
// user's own machine or network (loopback, private, shared, link-local, multicast or unspecified
// addresses, also IPv4 written inside IPv6, and localhost). The result file holds what the user
// typed or pasted, so an image there could otherwise send blind requests to the user's router or
// to local services. A host name passes here: ImageFetch checks the addresses it resolves to, or
// leaves it to the proxy.
bool isFetchableImageAddress(const QUrl& address);

// Whether the address is one that any host on the Internet could have.
bool isPublicHostAddress(const QHostAddress& address);

} // namespace korvane
