#include "PreviewImages.h"
#include "ImageAddress.h"
#include "ImageDecoding.h"
#include "ImageFetch.h"
#include "PreviewDocument.h"
#include "WebAddress.h"

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <mutex>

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

// The program's one decoding thread: decoding is bounded in memory by one image at a time. It is
// never waited for, so it is never deleted: the process ends with whatever it still decodes.
QThreadPool& decodingThread()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

} // namespace

struct PreviewImages::Receiver {
    explicit Receiver(PreviewImages* to)
        : images(to)
    {
    }
    std::mutex lock;
    PreviewImages* images;
};

// Everything of one image lives here and goes with it: its fetch, its frames, its animation.
struct PreviewImages::Image {
    State state = State::Loading;
    // From the first request to the last frame decoded.
    QDeadlineTimer deadline;
    QTimer timeUp;
    std::unique_ptr<ImageFetch> fetch;
    QList<QImage> frames;
    QList<int> delays;
    qsizetype shown = 0;
    int loopsLeft = 0;
    QTimer animation;
    // Why its decoding gave no or not all frames.
    QString refused;
};

PreviewImages::PreviewImages(QObject* parent)
    : QObject(parent)
    , m_isPublic(isPublicHostAddress)
    , m_receiver(std::make_shared<Receiver>(this))
{
    limitImageAllocation(ImageLimits::maxPixels);
}

PreviewImages::~PreviewImages()
{
    {
        const std::lock_guard<std::mutex> hold(m_receiver->lock);
        m_receiver->images = nullptr;
    }
    stop();
}

ImageNetwork& PreviewImages::network()
{
    // Made at the first image, not with the window: nothing of the network is on the path to the
    // first paint.
    if (!m_network)
        m_network = std::make_unique<ImageNetwork>();
    return *m_network;
}

void PreviewImages::setAddressRule(std::function<bool(const HostAddress&)> isPublic)
{
    m_isPublic = std::move(isPublic);
}

void PreviewImages::stop()
{
    if (m_budget)
        m_budget->ended = true;
    m_images.clear();
}

void PreviewImages::load(const QTextDocument& document, const QStringList& unshown)
{
    stop();
    m_budget = std::make_shared<DecodeBudget>(ImageLimits::maxDocumentBytes);
    m_requested = 0;
    m_loading = 0;
    m_settleQueued = false;
    const ImageFetch::Rules rules{ImageLimits::maxBytes, ImageLimits::maxRedirects, m_deadlineMs, m_isPublic};
    QStringList names = imageNames(document);
    for (const QString& name : unshown) {
        if (!names.contains(name))
            names << name;
    }
    for (const QString& name : names) {
        // The name is the source as a browser reads it; a relative one, on the local result file,
        // names no web address. An address with user info is not asked for, as browsers ask for no
        // image so written.
        const std::optional<WebAddress> source = readAttributeAddress(name, document.baseUrl());
        const QUrl address = source && source->isHttp() && !source->hasCredentials() ? source->toQUrl() : QUrl();
        Image& image = *m_images.emplace(name, std::make_unique<Image>()).first->second;
        if (m_requested == ImageLimits::maxFetched || !isFetchableImageAddress(address)) {
            image.state = State::Missing;
            continue;
        }
        ++m_requested;
        ++m_loading;
        image.deadline.setRemainingTime(m_deadlineMs);
        image.fetch = std::make_unique<ImageFetch>(network(), source->href().toLatin1(), rules,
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
    // Decoded on the decoding thread, one image at a time, within what is left of the image's
    // time; it is missing once that is up, and what arrives later, or for a load that has
    // ended, is dropped.
    Image& image = *m_images.at(name);
    image.timeUp.setSingleShot(true);
    connect(&image.timeUp, &QTimer::timeout, this, [this, &image] {
        if (image.state != State::Loading)
            return;
        image.refused = QStringLiteral("not decoded by its deadline");
        fail(image);
    });
    image.timeUp.start(std::chrono::milliseconds(image.deadline.remainingTime()));
    const std::shared_ptr<DecodeBudget> budget = m_budget;
    decodingThread().start([receiver = m_receiver, name, bytes, budget, deadline = image.deadline] {
        const DecodedImage decoded = decodeImage(bytes, ImageLimits::maxPixels, *budget, deadline);
        const std::lock_guard<std::mutex> hold(receiver->lock);
        PreviewImages* const images = receiver->images;
        if (!images || budget->ended)
            return;
        QMetaObject::invokeMethod(
            images,
            [images, name, decoded, budget] {
                if (budget == images->m_budget)
                    images->decoded(*images->m_images.at(name), decoded);
            },
            Qt::QueuedConnection);
    });
}

void PreviewImages::decoded(Image& image, const DecodedImage& decoded)
{
    const bool late = image.state != State::Loading || image.deadline.hasExpired();
    if (late) {
        // Its frames are not shown, so the document may decode their pixels elsewhere.
        for (const QImage& frame : decoded.frames)
            m_budget->giveBack(frameCost(frame));
    }
    if (image.state != State::Loading)
        return;
    image.timeUp.stop();
    image.refused = late ? QStringLiteral("decoded after its deadline") : decoded.refused;
    if (late || decoded.frames.isEmpty())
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

QString PreviewImages::refusal(const QString& name) const
{
    const auto found = m_images.find(name);
    return found == m_images.end() ? QString() : found->second->refused;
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
