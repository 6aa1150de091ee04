#include "ImageAddress.h"
#include "WebAddress.h"

#include <QString>
#include <QUrl>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>
#include <initializer_list>

namespace korvane {
namespace {

// A block of addresses: its first bytes and how many bits of them count.
struct Block {
    std::array<std::uint8_t, 16> bytes;
    int bits;
};

bool inBlock(const std::uint8_t* address, const Block& block)
{
    const int whole = block.bits / 8;
    if (!std::equal(address, address + whole, block.bytes.begin()))
        return false;
    const int rest = block.bits % 8;
    const auto mask = std::uint8_t(0xff << (8 - rest));
    return rest == 0 || (address[whole] & mask) == (block.bytes[whole] & mask);
}

bool inAnyOf(const std::uint8_t* address, std::initializer_list<Block> blocks)
{
    return std::any_of(blocks.begin(), blocks.end(), [address](const Block& block) { return inBlock(address, block); });
}

bool isGlobalIPv4(const std::uint8_t* address)
{
    // IANA's IPv4 special-purpose registry (255.255.255.255 is in 240/4); of its blocks only
    // those it marks globally reachable outside 192.0.0.0/24 (AS112, AMT relays) pass.
    return !inAnyOf(address, {{{0}, 8},
                              {{10}, 8},
                              {{100, 64}, 10},
                              {{127}, 8},
                              {{169, 254}, 16},
                              {{172, 16}, 12},
                              {{192, 0, 0}, 24},
                              {{192, 0, 2}, 24},
                              {{192, 88, 99}, 24},
                              {{192, 168}, 16},
                              {{198, 18}, 15},
                              {{198, 51, 100}, 24},
                              {{203, 0, 113}, 24},
                              {{224}, 4},
                              {{240}, 4}});
}

bool isGlobalIPv6(const std::uint8_t* address)
{
    // IPv4 written inside IPv6 (mapped, NAT64's well-known prefix, 6to4) reaches that IPv4 address.
    if (inAnyOf(address, {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, 96}, {{0, 0x64, 0xff, 0x9b}, 96}}))
        return isGlobalIPv4(address + 12);
    if (inAnyOf(address, {{{0x20, 0x02}, 16}}))
        return isGlobalIPv4(address + 2);
    // Global unicast is 2000::/3; within it, the IETF's protocol assignments (Teredo among them)
    // and the documentation prefixes are no host's.
    return inAnyOf(address, {{{0x20}, 3}})
           && !inAnyOf(address, {{{0x20, 0x01}, 23}, {{0x20, 0x01, 0x0d, 0xb8}, 32}, {{0x3f, 0xff}, 20}});
}

} // namespace

HostAddress HostAddress::fromText(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    HostAddress address;
    if (inet_pton(AF_INET, latin.constData(), address.bytes.data()) == 1)
        address.family = Family::IPv4;
    else if (inet_pton(AF_INET6, latin.constData(), address.bytes.data()) == 1)
        address.family = Family::IPv6;
    else
        address.bytes = {};
    return address;
}

bool isPublicHostAddress(const HostAddress& address)
{
    if (address.family == HostAddress::Family::IPv4)
        return isGlobalIPv4(address.bytes.data());
    if (address.family == HostAddress::Family::IPv6)
        return isGlobalIPv6(address.bytes.data());
    return false;
}

bool isFetchableImageAddress(const QUrl& address)
{
    if (!address.isValid())
        return false;
    if (!isHttpScheme(address.scheme()))
        return false;
    QString host = address.host().toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty() || host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return false;
    const HostAddress literal = HostAddress::fromText(host);
    return literal.family == HostAddress::Family::None || isPublicHostAddress(literal);
}

} // namespace korvane
