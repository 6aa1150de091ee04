#include "ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace korvane {
namespace {

qint64 pixelsOf(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

// As browsers show the frames of animations that ask for no or almost no delay.
int frameDelay(int delay)
{
    return delay <= 10 ? 100 : delay;
}

// The image's bytes, which run dry once its load has ended or its time is up: a reader stops
// there, as at the end of a cut-off file, also in the middle of an image.
class StoppableBuffer final : public QBuffer {
    Q_DISABLE_COPY_MOVE(StoppableBuffer)
public:
    StoppableBuffer(const QByteArray& bytes, const DecodeBudget& budget, QDeadlineTimer deadline)
        : m_budget(budget)
        , m_deadline(deadline)
    {
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool stopped() const { return m_budget.ended || m_deadline.hasExpired(); }

protected:
    qint64 readData(char* data, qint64 size) override { return stopped() ? -1 : QBuffer::readData(data, size); }

private:
    const DecodeBudget& m_budget;
    QDeadlineTimer m_deadline;
};

} // namespace

qint64 frameCost(const QImage& frame)
{
    return frame.sizeInBytes() + ImageLimits::frameOverhead;
}

qint64 frameCost(const QSize& size)
{
    return pixelsOf(size) * 4 + ImageLimits::frameOverhead;
}

bool DecodeBudget::take(qint64 cost)
{
    int frames = framesLeft.load();
    do {
        if (frames < 1)
            return false;
    } while (!framesLeft.compare_exchange_weak(frames, frames - 1));
    qint64 now = left.load();
    do {
        if (now < cost) {
            ++framesLeft;
            return false;
        }
    } while (!left.compare_exchange_weak(now, now - cost));
    return true;
}

int jpegScans(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 3 || data[0] != 0xff || data[1] != 0xd8)
        return 0;
    // As libjpeg reads: from marker to marker, skipping a segment by its length and anything
    // else (entropy-coded data, stuffed and fill bytes, restart markers) up to the next marker.
    int scans = 0;
    qsizetype at = 2;
    while (at + 1 < size) {
        if (data[at] != 0xff) {
            ++at;
            continue;
        }
        const uchar marker = data[at + 1];
        if (marker == 0xff) {
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (marker == 0xd9)
            break;
        if (marker == 0xda)
            ++scans;
        if (at + 1 >= size)
            break;
        at += (qsizetype(data[at]) << 8) | data[at + 1];
    }
    return scans;
}

DecodedImage decodeImage(const QByteArray& bytes, qint64 maxPixels, DecodeBudget& budget, QDeadlineTimer deadline)
{
    const auto refuse = [](const char* why) {
        DecodedImage none;
        none.refused = QString::fromLatin1(why);
        return none;
    };
    if (const int scans = jpegScans(bytes); scans > ImageLimits::maxJpegScans)
        return refuse("more JPEG scans than a banner has");
    StoppableBuffer buffer(bytes, budget, deadline);
    if (buffer.stopped())
        return refuse("stopped before decoding");
    QImageReader reader(&buffer);
    // What the header says is checked first, as it costs nothing; what is decoded is checked
    // again, as a header may say anything.
    const qint64 headerPixels = pixelsOf(reader.size());
    if (headerPixels > maxPixels)
        return refuse("larger than an image may be");
    const qint64 headerCost = frameCost(reader.size());
    if (headerCost > budget.left || budget.framesLeft < 1)
        return refuse("beyond what the document may still decode");
    const int count = reader.supportsAnimation() ? std::max(reader.imageCount(), 1) : 1;
    // An animation whose frames, as its header tells, are too many or do not all fit shows its
    // first alone.
    const bool allFit = count <= ImageLimits::maxImageFrames && count <= budget.framesLeft
                        && (headerPixels == 0 || headerCost * count <= budget.left);
    const int wanted = allFit ? count : 1;
    DecodedImage image;
    while (image.frames.size() < wanted && !buffer.stopped()) {
        QImage frame = reader.read();
        const qint64 cost = frameCost(frame);
        if (frame.isNull() || pixelsOf(frame.size()) > maxPixels || !budget.take(cost))
            break;
        image.frames << std::move(frame);
        image.delays << frameDelay(reader.nextImageDelay());
    }
    if (buffer.stopped() || image.frames.isEmpty()) {
        for (const QImage& frame : image.frames)
            budget.giveBack(frameCost(frame));
        return refuse(buffer.stopped() ? "stopped while decoding" : "nothing decoded within the bounds");
    }
    if (image.frames.size() < count) {
        // Not all frames fit: the first stands for them.
        for (qsizetype i = 1; i < image.frames.size(); ++i)
            budget.giveBack(frameCost(image.frames[i]));
        image.frames.resize(1);
        image.delays.resize(1);
        image.refused = QStringLiteral("frames beyond what an image or the document may decode");
        return image;
    }
    image.loops = image.frames.size() > 1 ? reader.loopCount() : 0;
    return image;
}

void limitImageAllocation(qint64 maxPixels)
{
    const int megabytes = int(maxPixels * 4 / (qint64{1024} * 1024));
    const int now = QImageReader::allocationLimit();
    if (now == 0 || now > megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

} // namespace korvane
