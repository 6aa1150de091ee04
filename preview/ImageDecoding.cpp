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

} // namespace

bool DecodeBudget::take(qint64 pixels)
{
    qint64 now = left.load();
    do {
        if (now < pixels)
            return false;
    } while (!left.compare_exchange_weak(now, now - pixels));
    return true;
}

DecodedImage decodeImage(const QByteArray& bytes, qint64 maxPixels, DecodeBudget& budget)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // What the header says is checked first, as it costs nothing; what is decoded is checked
    // again, as a header may say anything.
    if (pixelsOf(reader.size()) > maxPixels)
        return {};
    const int count = reader.supportsAnimation() ? reader.imageCount() : 1;
    DecodedImage image;
    qint64 taken = 0;
    while (image.frames.size() < std::max(count, 1) && !budget.ended) {
        QImage frame = reader.read();
        const qint64 pixels = pixelsOf(frame.size());
        if (frame.isNull() || pixels > maxPixels || !budget.take(pixels))
            break;
        taken += pixels;
        image.frames << std::move(frame);
        image.delays << frameDelay(reader.nextImageDelay());
    }
    if (budget.ended || image.frames.isEmpty()) {
        budget.giveBack(taken);
        return {};
    }
    if (image.frames.size() < count) {
        // Not all frames fit: the first stands for them.
        for (qsizetype i = 1; i < image.frames.size(); ++i)
            budget.giveBack(pixelsOf(image.frames[i].size()));
        image.frames.resize(1);
        image.delays.resize(1);
        return image;
    }
    image.loops = image.frames.size() > 1 ? reader.loopCount() : 0;
    return image;
}

void limitImageAllocation(qint64 maxPixels)
{
    const int megabytes = int(maxPixels * 4 / (1024 * 1024));
    const int now = QImageReader::allocationLimit();
    if (now == 0 || now > megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

} // namespace korvane
