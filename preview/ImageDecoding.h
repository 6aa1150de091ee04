#pragma once

#include "PreviewLimits.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>

class QByteArray;

namespace korvane {

// What a decoded frame costs in memory: its pixels, its image's own data and the allocator's
// (ImageLimits::frameOverhead).
qint64 frameCost(const QImage& frame);
// The same for a frame of this size at 32 bits a pixel, as most of the readers decode.
qint64 frameCost(const QSize& size);

// What one load of the preview may still decode, in bytes (frameCost) and in frames of all its
// images, and whether the load is over. Shared by the decoding thread and the window.
struct DecodeBudget {
    explicit DecodeBudget(qint64 bytes, int frames = ImageLimits::maxDocumentFrames)
        : left(bytes)
        , framesLeft(frames)
    {
    }

    // Takes one frame of this cost if both are left.
    bool take(qint64 cost);
    void giveBack(qint64 cost)
    {
        left += cost;
        ++framesLeft;
    }

    std::atomic<qint64> left;
    std::atomic<int> framesLeft;
    std::atomic<bool> ended{false};
};

struct DecodedImage {
    // Empty when nothing could be decoded within the bounds. An animation whose frames do not all
    // fit in the budget keeps its first one, and stands still.
    QList<QImage> frames;
    // Milliseconds each frame is shown; how many times an animation plays after its first time
    // (-1: for ever).
    QList<int> delays;
    int loops = 0;
    // Why there are no frames, or why only the first of an animation's: for tests and debugging.
    QString refused;
};

// The scans of the JPEG image in the bytes up to its end marker, as a decoder meets them; 0 when
// the bytes are no JPEG.
int jpegScans(const QByteArray& bytes);

// The frames of an image, at most ImageLimits::maxImageFrames, each at most maxPixels as decoded, whatever its
// header says, and taken from the budget. Returns early, with nothing, once the budget's load has ended or the
// deadline has passed, also in the middle of an image.
DecodedImage decodeImage(const QByteArray& bytes, qint64 maxPixels, DecodeBudget& budget,
                         QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// Keeps any single decoded image within maxPixels at 32 bits while it is being decoded, for every
// image reader of the program (Qt's readers otherwise allow 128 MiB, or what QT_IMAGEIO_MAXALLOC says).
void limitImageAllocation(qint64 maxPixels);

} // namespace korvane
