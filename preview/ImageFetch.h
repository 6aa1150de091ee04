#pragma once

#include "PreviewLimits.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace korvane {

struct HostAddress;

// The preview's connections: one libcurl multi handle, driven from the window's event loop (a
// socket notifier for each of its sockets and one timer), and the connections it keeps for the
// next image. Made at the first image, not with the window; it ends every fetch still in flight
// with it, at once, whatever is being resolved.
class ImageNetwork {
public:
    ImageNetwork();
    ~ImageNetwork();
    ImageNetwork(const ImageNetwork&) = delete;
    ImageNetwork& operator=(const ImageNetwork&) = delete;

    struct Private;
    Private& d() { return *m_d; }

private:
    std::unique_ptr<Private> m_d;
};

// One image fetched for the preview: only from the web, never from this machine or the local
// network, whatever its address says or its host name resolves to.
//
// Each address, the first and every redirect's, must be http or https and pass the address rules
// (ImageAddress.h). Where the desktop's proxy settings send it through a proxy (ImageProxy.h), the
// proxy resolves its host; otherwise libcurl resolves it and the address it is about to connect to
// must pass isPublic, so no second lookup can answer otherwise. Redirects are followed here, up to
// maxRedirects, each hop choosing its proxy and checked alike. libcurl holds the rest: http and
// https alone, HTTP/1.1 alone (ALPN offers nothing else), the response head at most ImageLimits::maxHeadBytes
// (interim responses included), the body at most maxBytes as decoded, no cookies, no credentials,
// and deadlineMs from the first request to the last byte, redirects included.
class ImageFetch final : public QObject {
    Q_DISABLE_COPY_MOVE(ImageFetch)
public:
    struct Rules {
        qint64 maxBytes;
        int maxRedirects;
        int deadlineMs;
        std::function<bool(const HostAddress&)> isPublic;
    };
    // The bytes when ok; called once, never from start() itself.
    using Done = std::function<void(const QByteArray& bytes, bool ok)>;

    // address: the image's address as a browser sends it, the URL Standard's serialization (ASCII);
    // it goes to the server byte for byte, as written (a "%" that starts no escape stays one).
    ImageFetch(ImageNetwork& network, QByteArray address, Rules rules, Done done);
    ~ImageFetch() override;

    void start();

    struct Private;

private:
    std::unique_ptr<Private> m_d;
};

} // namespace korvane
