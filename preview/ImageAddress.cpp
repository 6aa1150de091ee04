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

} // namespace

bool isPublicHostAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4 && address.protocol() == QAbstractSocket::IPv6Protocol)
        return isPublicHostAddress(QHostAddress(v4)); // ::ffff:a.b.c.d
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        return !inAnyOf(address,
                        {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12",
                         "192.0.0.0/24", "192.168.0.0/16", "198.18.0.0/15", "224.0.0.0/4", "240.0.0.0/4"});
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    // IPv4 inside IPv6 (the old compatible form and NAT64) is judged by the IPv4 address it holds.
    if (inAnyOf(address, {"::/96", "64:ff9b::/96"})) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        const quint32 inner = quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 | bytes[15];
        return isPublicHostAddress(QHostAddress(inner));
    }
    return !inAnyOf(address, {"fe80::/10", "fec0::/10", "fc00::/7", "ff00::/8"});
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
