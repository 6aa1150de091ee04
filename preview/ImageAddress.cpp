#include "ImageAddress.h"

#include <QHostAddress>
#include <QUrl>

#include <utility>

namespace korvane {
namespace {

bool inAnyOf(const QHostAddress& address, std::initializer_list<const char*> subnets)
{
    for (const char* subnet : subnets) {
        if (address.isInSubnet(QHostAddress::parseSubnet(QLatin1String(subnet))))
            return true;
    }
    return false;
}

// The IPv4 address in the four bytes from the given one on.
QHostAddress ipv4At(const Q_IPV6ADDR& bytes, int first)
{
    return QHostAddress(quint32(bytes[first]) << 24 | quint32(bytes[first + 1]) << 16 | quint32(bytes[first + 2]) << 8
                        | bytes[first + 3]);
}

bool isGlobalIPv4(const QHostAddress& address)
{
    // IANA's IPv4 special-purpose registry (255.255.255.255 is in 240/4); of its blocks only
    // those it marks globally reachable outside 192.0.0.0/24 (AS112, AMT relays) pass.
    return !inAnyOf(address, {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
                              "172.16.0.0/12", "192.0.0.0/24", "192.0.2.0/24", "192.88.99.0/24", "192.168.0.0/16",
                              "198.18.0.0/15", "198.51.100.0/24", "203.0.113.0/24", "224.0.0.0/4", "240.0.0.0/4"});
}

bool isGlobalIPv6(const QHostAddress& address)
{
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // IPv4 written inside IPv6 (mapped, NAT64's well-known prefix, 6to4) reaches that IPv4 address.
    if (inAnyOf(address, {"::ffff:0:0/96", "64:ff9b::/96"}))
        return isGlobalIPv4(ipv4At(bytes, 12));
    if (inAnyOf(address, {"2002::/16"}))
        return isGlobalIPv4(ipv4At(bytes, 2));
    // Global unicast is 2000::/3; within it, the IETF's protocol assignments (Teredo among them)
    // and the documentation prefixes are no host's.
    return inAnyOf(address, {"2000::/3"}) && !inAnyOf(address, {"2001::/23", "2001:db8::/32", "3fff::/20"});
}

} // namespace

bool isPublicHostAddress(const QHostAddress& address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isGlobalIPv4(address);
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return isGlobalIPv6(address);
    return false;
}

bool isFetchableImageAddress(const QUrl& address)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    QString host = address.host().toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty() || host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return false;
    QHostAddress literal;
    if (!literal.setAddress(host))
        return true;
    return isPublicHostAddress(literal);
}

} // namespace korvane
