#include "ImageProxy.h"
#include "ImageAddress.h"

#include <QList>
#include <QUrl>
#include <QtGlobal>

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>

#include <optional>
#include <string>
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

// The proxy that the settings' configuration script (at its address, or found on the network
// where none is given) names for the address, as WinHTTP runs it: empty for none; nothing where
// the script cannot be had or run.
std::optional<QByteArray> fromScript(const QUrl& address, const wchar_t* script)
{
    // One session for the program, which keeps what it found and ran for the next image; and
    // where detection found no script, it is not looked for again: each try may take seconds.
    static const HINTERNET session = WinHttpOpen(L"Mozilla/5.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                                 WINHTTP_NO_PROXY_BYPASS, 0);
    static bool nothingDetected = false;
    if (!session || (!script && nothingDetected))
        return {};
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (script) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script;
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    const std::wstring url = address.toString(QUrl::FullyEncoded).toStdWString();
    std::optional<QByteArray> proxy;
    if (WinHttpGetProxyForUrl(session, url.c_str(), &options, &info)) {
        // A list of proxies to try in turn: the first serves.
        proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY
                    ? fromList(narrow(info.lpszProxy).replace(' ', ';'), address.scheme().toLower().toLatin1())
                    : QByteArray();
        GlobalFree(info.lpszProxy);
        GlobalFree(info.lpszProxyBypass);
    } else if (!script && GetLastError() == ERROR_WINHTTP_AUTODETECTION_FAILED) {
        nothingDetected = true;
    }
    return proxy;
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
        if (host == entry || host.endsWith(QByteArray('.' + entry)))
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
    std::optional<QByteArray> configured;
    if (settings.fAutoDetect || settings.lpszAutoConfigUrl)
        configured = fromScript(address, settings.lpszAutoConfigUrl);
    for (wchar_t* text : {settings.lpszProxy, settings.lpszProxyBypass, settings.lpszAutoConfigUrl})
        GlobalFree(text);
    // What the configuration script says comes first; where it cannot be had, the settings below.
    if (configured)
        return *configured;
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
