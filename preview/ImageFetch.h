#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

class QHostAddress;
class QHostInfo;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace korvane {

// The connections of the preview's images: one way out without a proxy, and one through each
// proxy the desktop's settings name. Made at the first image, not with the window.
class ImageNetwork {
public:
    explicit ImageNetwork(QObject* owner);

    QNetworkAccessManager* direct();
    QNetworkAccessManager* through(const QNetworkProxy& proxy);

private:
    QNetworkAccessManager* make(const QNetworkProxy& proxy);

    QObject* m_owner;
    QNetworkAccessManager* m_direct = nullptr;
    QList<std::pair<QNetworkProxy, QNetworkAccessManager*>> m_proxied;
};

// One image fetched for the preview: only from the web, never from this machine or the local
// network, whatever its address says or its host name resolves to.
//
// Each address, the first and every redirect's, must be http or https and pass the address rules
// (ImageAddress.h). Where the desktop's proxy settings send it through a proxy, the proxy resolves
// its host. Otherwise the host name is resolved here, every address it resolves to must be public,
// and the connection goes to one of those very addresses, with the name in the Host header and,
// for https, as the name the certificate must be for (so no second lookup can answer otherwise).
// Redirects are followed here, up to maxRedirects, with the same checks at every hop. From the
// first request to the last byte, redirects included, the whole fetch has deadlineMs.
class ImageFetch : public QObject {
public:
    struct Rules {
        qint64 maxBytes;
        int maxRedirects;
        int deadlineMs;
        std::function<bool(const QHostAddress&)> isPublic;
    };
    // The bytes when ok; called once, never from start() itself.
    using Done = std::function<void(const QByteArray& bytes, bool ok)>;

    ImageFetch(ImageNetwork& network, const QUrl& address, Rules rules, Done done);
    ~ImageFetch() override;

    void start();

private:
    void request(const QUrl& address);
    void resolved(const QHostInfo& info);
    void send(QNetworkAccessManager* network, const QNetworkRequest& request);
    void arrived();
    void finish(bool ok);
    void stop();

    ImageNetwork& m_network;
    QUrl m_address;
    Rules m_rules;
    Done m_done;
    QTimer m_deadline;
    int m_lookup = -1;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_bytes;
    int m_redirects = 0;
};

// The proxy that Qt's HTTP access takes for the address from the desktop's settings, as it takes
// it from those QNetworkProxyFactory::systemProxyForQuery gives: NoProxy for none, DefaultProxy
// when none of them serves.
QNetworkProxy systemProxyFor(const QUrl& address);

} // namespace korvane
