#include "PreviewImages.h"
#include "ImageAddress.h"
#include "ImageDecoding.h"
#include "ImageFetch.h"
#include "PreviewDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QHostAddress>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace korvane {
namespace {

// The names of the document's images, in its order, each once.
QStringList imageNames(const QTextDocument& document)
{
    QStringList names;
    QSet<QString> seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (!seen.contains(name)) {
                seen.insert(name);
                names << name;
            }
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
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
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

// Everything of one image lives here and goes with it: its fetch, its frames, its animation.
struct PreviewImages::Image {
    State state = State::Loading;
    std::unique_ptr<ImageFetch> fetch;
    QList<QImage> frames;
    QList<int> delays;
    qsizetype shown = 0;
    int loopsLeft = 0;
    QTimer animation;
};

PreviewImages::PreviewImages(QObject* parent)
    : QObject(parent)
    , m_isPublic(isPublicHostAddress)
{
    limitImageAllocation(maxPixels);
    m_decoder.setMaxThreadCount(1);
}

PreviewImages::~PreviewImages()
{
    stop();
    m_decoder.clear();
    m_decoder.waitForDone();
}

ImageNetwork& PreviewImages::network()
{
    // Made at the first image, not with the window: nothing of the network is on the path to the
    // first paint.
    if (!m_network)
        m_network = std::make_unique<ImageNetwork>(this);
    return *m_network;
}

void PreviewImages::setAddressRule(std::function<bool(const QHostAddress&)> isPublic)
{
    m_isPublic = std::move(isPublic);
}

void PreviewImages::stop()
{
    if (m_budget)
        m_budget->ended = true;
    m_images.clear();
}

void PreviewImages::load(const QTextDocument& document)
{
    stop();
    m_budget = std::make_shared<DecodeBudget>(maxDocumentPixels);
    m_requested = 0;
    m_loading = 0;
    m_settleQueued = false;
    const ImageFetch::Rules rules{maxBytes, maxRedirects, m_deadlineMs, m_isPublic};
    for (const QString& name : imageNames(document)) {
        const QUrl address = document.baseUrl().resolved(QUrl(name));
        Image& image = *m_images.emplace(name, std::make_unique<Image>()).first->second;
        if (m_requested == maxImages || !isFetchableImageAddress(address)) {
            image.state = State::Missing;
            continue;
        }
        ++m_requested;
        ++m_loading;
        image.fetch = std::make_unique<ImageFetch>(network(), address, rules,
                                                   [this, name](const QByteArray& bytes, bool ok) {
                                                       if (ok)
                                                           fetched(name, bytes);
                                                       else
                                                           fail(*m_images.at(name));
                                                   });
        image.fetch->start();
    }
    reportIfSettled();
}

void PreviewImages::fetched(const QString& name, const QByteArray& bytes)
{
    // Decoded on the decoding thread, one image at a time; what arrives for a load that has
    // ended is dropped.
    const std::shared_ptr<DecodeBudget> budget = m_budget;
    m_decoder.start([this, name, bytes, budget] {
        const DecodedImage image = decodeImage(bytes, maxPixels, *budget);
        QMetaObject::invokeMethod(
            this,
            [this, name, image, budget] {
                if (budget == m_budget)
                    decoded(*m_images.at(name), image);
            },
            Qt::QueuedConnection);
    });
}

void PreviewImages::decoded(Image& image, const DecodedImage& decoded)
{
    if (image.state != State::Loading)
        return;
    if (decoded.frames.isEmpty())
        return fail(image);
    image.frames = decoded.frames;
    image.delays = decoded.delays;
    image.loopsLeft = decoded.loops;
    settle(image, State::Shown);
    emit changed(true);
    if (image.frames.size() > 1) {
        image.animation.setSingleShot(true);
        connect(&image.animation, &QTimer::timeout, this, [this, &image] { nextFrame(image); });
        image.animation.start(image.delays.first());
    }
}

void PreviewImages::nextFrame(Image& image)
{
    qsizetype next = (image.shown + 1) % image.frames.size();
    // At the end of the animation: once more, for ever, or no more, where it stays.
    if (next == 0 && image.loopsLeft == 0)
        return;
    if (next == 0 && image.loopsLeft > 0)
        --image.loopsLeft;
    const bool sizeChanged = image.frames[next].size() != image.frames[image.shown].size();
    image.shown = next;
    image.animation.start(image.delays[next]);
    emit changed(sizeChanged);
}

void PreviewImages::fail(Image& image)
{
    image.animation.stop();
    image.frames.clear();
    settle(image, State::Missing);
    emit changed(true);
}

void PreviewImages::settle(Image& image, State state)
{
    if (image.state == State::Loading)
        --m_loading;
    image.state = state;
    reportIfSettled();
}

void PreviewImages::reportIfSettled()
{
    if (m_loading > 0 || m_settleQueued)
        return;
    m_settleQueued = true;
    // Told once the loop runs on, never from within load().
    QMetaObject::invokeMethod(
        this,
        [this, budget = m_budget] {
            if (budget != m_budget)
                return;
            const Counts now = counts();
            emit settled(now.shown, now.missing);
        },
        Qt::QueuedConnection);
}

PreviewImages::Counts PreviewImages::counts() const
{
    Counts counts;
    for (const auto& [name, image] : m_images) {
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
    const auto found = m_images.find(name);
    if (found == m_images.end() || found->second->state != State::Shown)
        return {};
    return found->second->frames[found->second->shown];
}

QSizeF PreviewImages::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const QTextImageFormat imageFormat = format.toImageFormat();
    const auto found = m_images.find(imageFormat.name());
    const State state = found == m_images.end() ? State::Missing : found->second->state;
    QSizeF natural;
    if (state == State::Shown)
        natural = found->second->frames[found->second->shown].size();
    else if (state == State::Missing)
        natural = missingSignSize;

    QSizeF size = imageObjectSize(imageFormat, natural);
    // Sizes are in pixels at 96 dpi, as on the web.
    if (const QPaintDevice* device = document->documentLayout()->paintDevice())
        size *= device->logicalDpiY() / 96.0;
    return size;
}

void PreviewImages::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    const auto found = m_images.find(format.toImageFormat().name());
    const State state = found == m_images.end() ? State::Missing : found->second->state;
    if (state == State::Missing)
        drawMissing(painter, rect);
    else if (state == State::Shown)
        painter->drawImage(rect, found->second->frames[found->second->shown]);
}

} // namespace korvane
