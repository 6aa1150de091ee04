#include "ImageProxy.h"
#include "ImageAddress.h"

#include <QList>
#include <QUrl>
#include <QtGlobal>

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>
#endif

namespace korvane {
namespace {

int defaultPort(const QUrl& address)
{
    return address.port(address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// Whether the literal address lies in the block written as "address/bits".
bool inBlock(const HostAddress& host, const QByteArray& block)
{
    const qsizetype slash = block.indexOf('/');
    const HostAddress first = HostAddress::fromText(QString::fromLatin1(slash < 0 ? block : block.left(slash)));
    if (host.family == HostAddress::Family::None || host.family != first.family)
        return false;
    const int size = host.family == HostAddress::Family::IPv4 ? 32 : 128;
    bool ok = true;
    const int bits = slash < 0 ? size : block.mid(slash + 1).toInt(&ok);
    if (!ok || bits < 0 || bits > size)
        return false;
    for (int bit = 0; bit < bits; ++bit) {
        const int mask = 0x80 >> (bit % 8);
        if ((host.bytes[bit / 8] & mask) != (first.bytes[bit / 8] & mask))
            return false;
    }
    return true;
}

#ifndef _WIN32
QByteArray environment(const char* name)
{
    QByteArray value = qgetenv(name).trimmed();
    return value.isEmpty() ? qgetenv(QByteArray(name).toUpper().constData()).trimmed() : value;
}
#else
// The proxy of the settings' list for the scheme: "http=a:1;https=b:2" names one for each, a
// name alone serves all of them.
QByteArray fromList(const QByteArray& list, const QByteArray& scheme)
{
    QByteArray any;
    for (QByteArray entry : list.split(';')) {
        entry = entry.trimmed();
        const qsizetype equals = entry.indexOf('=');
        if (equals < 0 && any.isEmpty())
            any = entry;
        else if (equals > 0 && entry.left(equals).trimmed().toLower() == scheme)
            return entry.mid(equals + 1).trimmed();
    }
    return any;
}

QByteArray narrow(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text).toUtf8() : QByteArray();
}
#endif

} // namespace

bool bypassesProxy(const QByteArray& exceptions, const QUrl& address)
{
    const HostAddress literal = HostAddress::fromText(address.host());
    QByteArray host = literal.family == HostAddress::Family::None ? QUrl::toAce(address.host()).toLower()
                                                                  : address.host().toLatin1();
    if (host.endsWith('.'))
        host.chop(1);
    const int port = defaultPort(address);
    for (QByteArray entry : exceptions.split(',')) {
        entry = entry.trimmed().toLower();
        // An IPv6 address in brackets may be followed by a port; so may anything else.
        int entryPort = 0;
        if (entry.startsWith('[')) {
            const qsizetype close = entry.indexOf(']');
            if (close < 0)
                continue;
            if (entry.mid(close + 1).startsWith(':'))
                entryPort = entry.mid(close + 2).toInt();
            entry = entry.mid(1, close - 1);
        } else if (entry.count(':') == 1) {
            entryPort = entry.mid(entry.indexOf(':') + 1).toInt();
            entry = entry.left(entry.indexOf(':'));
        }
        if (entry.isEmpty() || (entryPort != 0 && entryPort != port))
            continue;
        if (entry == "*")
            return true;
        if (literal.family != HostAddress::Family::None) {
            if (inBlock(literal, entry))
                return true;
            continue;
        }
        if (entry.startsWith("*."))
            entry = entry.mid(2);
        else if (entry.startsWith('.'))
            entry = entry.mid(1);
        if (entry.endsWith('.'))
            entry.chop(1);
        if (host == entry || host.endsWith('.' + entry))
            return true;
    }
    return false;
}

#ifndef _WIN32
QByteArray proxyFor(const QUrl& address)
{
    if (bypassesProxy(environment("no_proxy"), address))
        return {};
    QByteArray proxy;
    if (address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        proxy = environment("https_proxy");
    return proxy.isEmpty() ? environment("http_proxy") : proxy;
}
#else
QByteArray proxyFor(const QUrl& address)
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG settings{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&settings))
        return {};
    const QByteArray list = narrow(settings.lpszProxy);
    QByteArray exceptions = narrow(settings.lpszProxyBypass);
    for (wchar_t* text : {settings.lpszProxy, settings.lpszProxyBypass, settings.lpszAutoConfigUrl})
        GlobalFree(text);
    // The settings separate their exceptions with semicolons or blanks; "<local>" stands for
    // names without a dot.
    exceptions.replace(';', ',').replace(' ', ',');
    QByteArray host = QUrl::toAce(address.host());
    if (exceptions.split(',').contains("<local>") && !host.contains('.') && !host.contains(':'))
        return {};
    if (list.isEmpty() || bypassesProxy(exceptions, address))
        return {};
    return fromList(list, address.scheme().toLower().toLatin1());
}
#endif

} // namespace korvane
