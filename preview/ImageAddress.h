#pragma once

#include <array>
#include <cstdint>

class QString;
class QUrl;

namespace korvane {

// An IPv4 or IPv6 address as its bytes, the form in which a connection is made to it.
struct HostAddress {
    enum class Family { None, IPv4, IPv6 };
    Family family = Family::None;
    // An IPv4 address in the first four, in network order.
    std::array<std::uint8_t, 16> bytes{};

    // The address written as such (dotted IPv4, or IPv6 without brackets); Family::None otherwise.
    static HostAddress fromText(const QString& text);
    bool operator==(const HostAddress&) const = default;
};

// Whether the preview may fetch an image from this address: http or https, and a global unicast
// address or a host name other than localhost: never the user's own machine or network, nor any
// block of IANA's special-purpose registries (also IPv4 written inside IPv6). The result file holds
// what the user typed or pasted, so an image there could otherwise send blind requests to the
// user's router or to local services. A host name passes here: ImageFetch checks the address it
// connects to, or leaves it to the proxy.
bool isFetchableImageAddress(const QUrl& address);

// Whether the address is a global unicast one, that any host on the Internet could have: outside
// IANA's IPv4 and IPv6 special-purpose blocks, IPv6 within 2000::/3, and IPv4 inside IPv6 (mapped,
// NAT64's 64:ff9b::/96, 6to4) judged by the IPv4 address it carries.
bool isPublicHostAddress(const HostAddress& address);

} // namespace korvane
