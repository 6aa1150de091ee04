#include "ImageFetch.h"
#include "ImageAddress.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

#include <algorithm>

namespace korvane {
namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QNetworkRequest imageRequest(const QUrl& address)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Every hop is checked here before it is asked for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "image/png,image/gif,image/jpeg,image/*;q=0.8");
    // HTTP/1.1 alone, direct or through a proxy: HTTP/2 would name a host resolved here by the
    // address connected to, and its multiplexing is of no use to a few images.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
#if QT_CONFIG(ssl)
    if (address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        request.setSslConfiguration(tls);
    }
#endif
    return request;
}

// Of a host's addresses, the one to connect to: IPv4 first, as most networks reach it.
QHostAddress preferred(const QList<QHostAddress>& addresses)
{
    const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& address) {
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    });
    return v4 != addresses.end() ? *v4 : addresses.first();
}

} // namespace

QNetworkProxy systemProxyFor(const QUrl& address)
{
    // As QNetworkAccessManager picks from the list: for plain http the first caching HTTP proxy
    // or tunnel, for https the first tunnel; "no proxy" counts as a tunnel.
    const bool encrypted = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(address))) {
        const bool httpProxy = proxy.type() == QNetworkProxy::HttpProxy
                               || proxy.type() == QNetworkProxy::HttpCachingProxy;
        if ((!encrypted && proxy.isCachingProxy() && httpProxy) || proxy.isTransparentProxy())
            return proxy;
    }
    return QNetworkProxy(QNetworkProxy::DefaultProxy);
}

ImageNetwork::ImageNetwork(QObject* owner)
    : m_owner(owner)
{
}

QNetworkAccessManager* ImageNetwork::make(const QNetworkProxy& proxy)
{
    auto* network = new QNetworkAccessManager(m_owner);
    network->setProxy(proxy);
    // Nothing of a banner is kept: every Generate shows it live.
    network->setCache(nullptr);
    return network;
}

QNetworkAccessManager* ImageNetwork::direct()
{
    if (!m_direct)
        m_direct = make(QNetworkProxy(QNetworkProxy::NoProxy));
    return m_direct;
}

QNetworkAccessManager* ImageNetwork::through(const QNetworkProxy& proxy)
{
    for (const auto& [known, network] : std::as_const(m_proxied)) {
        if (known == proxy)
            return network;
    }
    m_proxied.append({proxy, make(proxy)});
    return m_proxied.back().second;
}

ImageFetch::ImageFetch(ImageNetwork& network, const QUrl& address, Rules rules, Done done)
    : m_network(network)
    , m_address(address)
    , m_rules(std::move(rules))
    , m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
}

ImageFetch::~ImageFetch()
{
    stop();
}

void ImageFetch::start()
{
    m_deadline.start(m_rules.deadlineMs);
    // Never answers from here: the caller may not be ready for it yet.
    QTimer::singleShot(0, this, [this] { request(m_address); });
}

void ImageFetch::request(const QUrl& address)
{
    m_address = address;
    m_bytes.clear();
    if (!isFetchableImageAddress(address))
        return finish(false);
    const QNetworkProxy proxy = systemProxyFor(address);
    if (proxy.type() == QNetworkProxy::DefaultProxy)
        return finish(false);
    if (proxy.type() != QNetworkProxy::NoProxy)
        return send(m_network.through(proxy), imageRequest(address));
    // An address given as such has passed the address rules already.
    if (QHostAddress literal; literal.setAddress(address.host()))
        return send(m_network.direct(), imageRequest(address));
    m_lookup = QHostInfo::lookupHost(address.host(), this, [this](const QHostInfo& info) { resolved(info); });
}

void ImageFetch::resolved(const QHostInfo& info)
{
    m_lookup = -1;
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()
        || !std::all_of(addresses.begin(), addresses.end(), m_rules.isPublic))
        return finish(false);

    // To the address checked, by the name asked for.
    QUrl checked = m_address;
    checked.setHost(preferred(addresses).toString());
    QNetworkRequest request = imageRequest(checked);
    QByteArray host = QUrl::toAce(m_address.host());
    if (m_address.port() != -1)
        host += ':' + QByteArray::number(m_address.port());
    request.setRawHeader("Host", host);
    request.setPeerVerifyName(m_address.host());
    send(m_network.direct(), request);
}

void ImageFetch::send(QNetworkAccessManager* network, const QNetworkRequest& request)
{
    m_reply = network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_bytes += m_reply->readAll();
        if (m_bytes.size() > m_rules.maxBytes)
            finish(false);
    });
    connect(m_reply, &QNetworkReply::finished, this, &ImageFetch::arrived);
}

void ImageFetch::arrived()
{
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    if (reply->isOpen())
        m_bytes += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply->rawHeader("Location");
    if (isRedirect(status) && !location.isEmpty()) {
        if (++m_redirects > m_rules.maxRedirects)
            return finish(false);
        // Relative to the address asked for by name, not to the one connected to.
        return request(m_address.resolved(QUrl::fromEncoded(location)));
    }
    finish(reply->error() == QNetworkReply::NoError && m_bytes.size() <= m_rules.maxBytes);
}

void ImageFetch::stop()
{
    m_deadline.stop();
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(std::exchange(m_lookup, -1));
    if (QNetworkReply* reply = std::exchange(m_reply, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ImageFetch::finish(bool ok)
{
    stop();
    if (!m_done)
        return;
    // The last thing done here: whoever is told may end this fetch.
    const Done done = std::exchange(m_done, {});
    done(ok ? std::exchange(m_bytes, {}) : QByteArray(), ok);
}

} // namespace korvane
