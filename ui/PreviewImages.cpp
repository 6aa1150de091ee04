/*
 * Fetches a document's images and serves them to its text layout. load() makes one entry per image
 * name and starts the fetches; each reply gathers its bytes in its entry, and arrived() turns them
 * into a still picture or a running movie, or fail() marks the entry missing. The layout calls
 * intrinsicSize() and drawObject(), which look the entry up by the same name, and changed() tells
 * the owner when to lay out or paint again.
 */
#include "PreviewImages.h"
#include "ImageAddress.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageReader>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

namespace korvane {
namespace {

// The proxy the desktop is set up with (http_proxy, https_proxy, no_proxy and the like), as a
// browser would use it.
class SystemProxy : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// The names of the document's images, in its order, each once.
QStringList imageNames(const QTextDocument& document)
{
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && !names.contains(format.toImageFormat().name()))
                names << format.toImageFormat().name();
        }
    }
    return names;
}

// What a missing image is drawn as, when its size is not given: a browser's broken-image sign.
constexpr QSize missingSignSize(16, 16);

void drawMissing(QPainter* painter, const QRectF& rect)
{
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(QColor(0xa0, 0xa0, 0xa0));
    // Half a pixel in, the one-pixel pen stays wholly inside the clip.
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    // The sign keeps its size whatever the rectangle: 16 less 4 leaves a 12-pixel box, and the
    // cross inside it spans 6. In a smaller rectangle the clip cuts it off.
    const QRectF sign(rect.topLeft() + QPointF(2, 2), QSizeF(missingSignSize) - QSizeF(4, 4));
    painter->fillRect(sign, Qt::white);
    painter->drawRect(sign);
    painter->setPen(QPen(QColor(0xd0, 0x20, 0x20), 1.5));
    const QRectF cross = sign.adjusted(3, 3, -3, -3);
    painter->drawLine(cross.topLeft(), cross.bottomRight());
    painter->drawLine(cross.topRight(), cross.bottomLeft());
    painter->restore();
}

} // namespace

PreviewImages::PreviewImages(QObject* parent)
    : QObject(parent)
{
}

QNetworkAccessManager* PreviewImages::network()
{
    // Made at the first image, not with the window: nothing of the network is on the path to the
    // first paint.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // The manager takes ownership of the factory.
        m_network->setProxyFactory(new SystemProxy);
        // Nothing of a banner is kept: every Generate shows it live.
        m_network->setCache(nullptr);
        // Under this policy a reply waits at each redirect until redirectAllowed is emitted, which
        // the handler in fetch() does once it has checked the target.
        m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    return m_network;
}

PreviewImages::~PreviewImages()
{
    stopFetches();
}

void PreviewImages::stopFetches()
{
    // The order matters: abort() emits finished, which would run arrived() for an entry about to
    // be dropped, so the reply is disconnected first. That also cuts off the handler that would
    // have deleted it, hence the deleteLater() here.
    for (QNetworkReply* reply : std::exchange(m_replies, {})) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PreviewImages::load(const QTextDocument& document)
{
    stopFetches();
    m_images.clear();
    m_requested = 0;
    for (const QString& name : imageNames(document)) {
        // A relative name is resolved against the document's base address, but the entry stays
        // under the name as written, since that is what the layout asks for.
        const QUrl address = document.baseUrl().resolved(QUrl(name));
        auto image = std::make_shared<Image>();
        m_images.insert(name, image);
        // The limit counts fetches, not names: of 20 names with 3 refused addresses, the first 16
        // of the other 17 are fetched and the last is missing.
        if (m_requested < maxImages && isFetchableImageAddress(address)) {
            ++m_requested;
            fetch(name, address);
        } else {
            image->state = State::Missing;
        }
    }
}

void PreviewImages::fetch(const QString& name, const QUrl& address)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Accept", "image/png,image/gif,image/jpeg,image/*;q=0.8");
    QNetworkReply* reply = network()->get(request);
    m_replies << reply;
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        // The same rule as for the document's own addresses: no redirect into the local network.
        if (isFetchableImageAddress(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The size is checked as data comes in, so an oversized image stops early; abort() then leads
    // through finished to arrived(), which sees the error. The entry is found because load()
    // disconnects old replies before it clears the map.
    connect(reply, &QNetworkReply::readyRead, this, [this, name, reply] {
        const std::shared_ptr<Image> image = m_images.value(name);
        image->bytes += reply->readAll();
        if (image->bytes.size() > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, name, reply] {
        // Off the list first, so that stopFetches() cannot touch a deleted reply. deleteLater()
        // leaves it alive for arrived() to read.
        m_replies.removeOne(reply);
        reply->deleteLater();
        arrived(name, reply);
    });
}

void PreviewImages::arrived(const QString& name, QNetworkReply* reply)
{
    const std::shared_ptr<Image> image = m_images.value(name);
    // An aborted reply is already closed; otherwise this picks up what no readyRead has delivered.
    if (reply->isOpen())
        image->bytes += reply->readAll();
    // Moves the encoded bytes out, so the entry does not keep them beside the decoded picture.
    const QByteArray bytes = std::exchange(image->bytes, {});
    if (reply->error() != QNetworkReply::NoError || bytes.size() > maxBytes)
        return fail(name);

    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    QImageReader reader(buffer.get());
    // The dimensions are checked before any pixels are decoded, so a small file cannot claim a
    // huge picture. 8192 by 2048 is 16777216, just allowed; 20000 by 1000 is refused. The 64-bit
    // product keeps large dimensions from overflowing.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return fail(name);
    // An animated format holding a single image is treated as a still. A count of 0, meaning
    // unknown, goes to the movie.
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        buffer->seek(0);
        image->movie = std::make_unique<QMovie>();
        image->movie->setDevice(buffer.get());
        // The movie reads from the buffer as it plays, so the buffer becomes its child and lives
        // as long as it does.
        buffer.release()->setParent(image->movie.get());
        if (!image->movie->isValid())
            return fail(name);
        QMovie* movie = image->movie.get();
        // The entry stays Loading until the first frame comes. That frame, or one of another size,
        // asks for a new layout; the others need only a repaint.
        connect(movie, &QMovie::frameChanged, this, [this, image, movie] {
            const bool sizeChanged = image->state != State::Shown
                                     || image->frame.size() != movie->currentImage().size();
            image->frame = movie->currentImage();
            image->state = State::Shown;
            emit changed(sizeChanged);
        });
        // Started after connecting, so that the first frame is not missed.
        movie->start();
        return;
    }
    image->frame = reader.read();
    if (image->frame.isNull())
        return fail(name);
    image->state = State::Shown;
    emit changed(true);
}

void PreviewImages::fail(const QString& name)
{
    const std::shared_ptr<Image> image = m_images.value(name);
    image->movie.reset();
    image->frame = QImage();
    image->state = State::Missing;
    // The missing sign may take another size than the image had, so the layout is asked to run
    // again.
    emit changed(true);
}

PreviewImages::Counts PreviewImages::counts() const
{
    Counts counts;
    for (const std::shared_ptr<Image>& image : m_images) {
        if (image->state == State::Loading)
            ++counts.loading;
        else if (image->state == State::Shown)
            ++counts.shown;
        else
            ++counts.missing;
    }
    return counts;
}

QImage PreviewImages::frame(const QString& name) const
{
    const std::shared_ptr<Image> image = m_images.value(name);
    return image && image->state == State::Shown ? image->frame : QImage();
}

QSizeF PreviewImages::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const QTextImageFormat imageFormat = format.toImageFormat();
    const std::shared_ptr<Image> image = m_images.value(imageFormat.name());
    // Stays invalid while the image is loading; a side worked out from it below is then 0 until
    // the image arrives.
    QSizeF natural;
    if (image && image->state == State::Shown)
        natural = image->frame.size();
    else if (!image || image->state == State::Missing)
        natural = missingSignSize;

    // As a browser sizes an image: the width and height given, the other one in proportion.
    const bool hasWidth = imageFormat.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = imageFormat.hasProperty(QTextFormat::ImageHeight);
    QSizeF size(imageFormat.width(), imageFormat.height());
    // A 468 by 60 banner with only a width of 234 given gets a height of 234 * 60 / 468 = 30; on a
    // 120 dpi device that becomes 292.5 by 37.5.
    if (!hasWidth && !hasHeight)
        size = natural;
    else if (!hasWidth)
        size.setWidth(natural.height() > 0 ? size.height() * natural.width() / natural.height() : 0);
    else if (!hasHeight)
        size.setHeight(natural.width() > 0 ? size.width() * natural.height() / natural.width() : 0);

    // Sizes are in pixels at 96 dpi, as on the web.
    if (const QPaintDevice* device = document->documentLayout()->paintDevice())
        size *= device->logicalDpiY() / 96.0;
    return size;
}

void PreviewImages::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    // A loading image draws nothing, so its place stays blank. A shown frame is stretched to the
    // rectangle, whatever its own proportions.
    const std::shared_ptr<Image> image = m_images.value(format.toImageFormat().name());
    if (!image || image->state == State::Missing)
        drawMissing(painter, rect);
    else if (image->state == State::Shown)
        painter->drawImage(rect, image->frame);
}

} // namespace korvane
