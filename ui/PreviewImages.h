#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QTextObjectInterface>
#include <QUrl>

#include <memory>

class QMovie;
class QNetworkAccessManager;
class QNetworkReply;
class QTextDocument;

namespace korvane {

// The images of the document shown in the preview: fetched from the network when the document is
// loaded, drawn when they arrive, animated when they are animated. It draws the document's image
// objects in place of Qt's own handler, which would read local files and data addresses that the
// document's text names. The window never waits for it.
//
// The document's text comes from the user's fields and may be hostile, so only http and https
// images from public addresses are fetched (redirects too), at most maxImages a document, each at
// most maxBytes and given up after timeoutMs. Anything else shows as a missing image.
class PreviewImages : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int maxImages = 16;
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;
    static constexpr int maxPixels = 4096 * 4096;
    static constexpr int timeoutMs = 30000;
    static constexpr int maxRedirects = 5;

    explicit PreviewImages(QObject* parent = nullptr);
    ~PreviewImages() override;

    // Forgets the images of the document shown before, stopping their fetches, and fetches the
    // ones that document names, in its order. Images are fetched anew every time: a banner is live.
    void load(const QTextDocument& document);

    // How many images of the current document have been asked for on the network.
    int requested() const { return m_requested; }
    // How the current document's images stand: on their way, on show, missing.
    struct Counts {
        int loading = 0;
        int shown = 0;
        int missing = 0;
    };
    Counts counts() const;
    // What the image of this name shows now: its current frame, or a null image while it is on
    // its way or missing.
    QImage frame(const QString& name) const;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

signals:
    // An image arrived, failed or moved on to its next frame; sizeChanged when the document's
    // layout has to make room for it.
    void changed(bool sizeChanged);

private:
    enum class State { Loading, Shown, Missing };
    struct Image {
        State state = State::Loading;
        QImage frame;
        std::unique_ptr<QMovie> movie;
        QByteArray bytes;
    };

    QNetworkAccessManager* network();
    void fetch(const QString& name, const QUrl& address);
    void arrived(const QString& name, QNetworkReply* reply);
    void fail(const QString& name);
    void stopFetches();

    QNetworkAccessManager* m_network = nullptr;
    // By the image's name as the document gives it.
    QHash<QString, std::shared_ptr<Image>> m_images;
    QList<QNetworkReply*> m_replies;
    int m_requested = 0;
};

} // namespace korvane
