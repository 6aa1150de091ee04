#pragma once

#include "ImageDecoding.h"

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QTextObjectInterface>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

class QTextDocument;

namespace korvane {

class ImageNetwork;
struct HostAddress;

// The images of the document shown in the preview: fetched from the network when the document is
// loaded, decoded away from the window's thread, drawn when they arrive, animated when they are
// animated. It draws the document's image objects in place of Qt's own handler, which would read
// local files and data addresses that the document's text names. The window never waits for it.
//
// The document's text comes from the user's fields and may be hostile, so only http and https
// images from global addresses are fetched (see ImageFetch), within ImageLimits (PreviewLimits.h):
// at most maxFetched a document, each at most maxBytes and shown within deadlineMs from its first
// request to its last frame decoded. An image's frames are decoded only while each stays within
// maxPixels and all the document's frames together within maxDocumentBytes as they cost in memory
// (frameCost), at most maxImageFrames an image and maxDocumentFrames a document, whatever its
// header says, and a JPEG only with at most maxJpegScans scans. Anything else shows as a missing image. A new load ends
// everything of the one before: its fetches, decoding and animations. Decoding runs on a thread of its own that nobody
// waits for: neither a new load nor the end of this object or of the process.
class PreviewImages final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
    Q_DISABLE_COPY_MOVE(PreviewImages)

public:
    explicit PreviewImages(QObject* parent = nullptr);
    ~PreviewImages() override;

    // Forgets the images of the document shown before, ending their fetches, decoding and
    // animations, and fetches the ones that document names, in its order. Images are fetched anew
    // every time: a banner is live.
    // Also fetched, after them, are the images the document does not show but a browser would
    // ask for (PreviewContent::unshownImages).
    void load(const QTextDocument& document, const QStringList& unshown = {});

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
    // Why decoding gave the image of this name no frames, or not all of them; empty otherwise.
    QString refusal(const QString& name) const;

    // For tests, which cannot wait 30 s or serve from a public address: a shorter deadline, and
    // which addresses a host name may resolve to (public ones unless told otherwise).
    void setDeadline(int ms) { m_deadlineMs = ms; }
    void setAddressRule(std::function<bool(const HostAddress&)> isPublic);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

signals:
    // An image arrived, failed or moved on to its next frame; sizeChanged when the document's
    // layout has to make room for it.
    void changed(bool sizeChanged);
    // Every image of the document shown has arrived or is missing (also when it names none):
    // shown of them are on show, missing are not. Once a load; animations go on after it.
    void settled(int shown, int missing);

private:
    enum class State { Loading, Shown, Missing };
    struct Image;

    ImageNetwork& network();
    void fetched(const QString& name, const QByteArray& bytes);
    void decoded(Image& image, const DecodedImage& decoded);
    void nextFrame(Image& image);
    void fail(Image& image);
    void settle(Image& image, State state);
    void reportIfSettled();
    void stop();

    std::unique_ptr<ImageNetwork> m_network;
    std::function<bool(const HostAddress&)> m_isPublic;
    int m_deadlineMs = ImageLimits::deadlineMs;
    // By the image's name as the document gives it.
    std::map<QString, std::unique_ptr<Image>> m_images;
    int m_requested = 0;
    // Images still on their way; settled is told once when none is left.
    int m_loading = 0;
    bool m_settleQueued = false;
    // The current load's share of decoding; a new load gives up the old one's.
    std::shared_ptr<DecodeBudget> m_budget;
    // Where the decoding thread hands its results: to this object while it lives.
    struct Receiver;
    std::shared_ptr<Receiver> m_receiver;
};

} // namespace korvane
