// How much decoding an image of the preview may cost: its scans, the document's pixel budget, its
// time, and the end of its load.
#include "RecordingProxy.h"

#include "preview/ImageDecoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTest>

using namespace korvane;

namespace {

// One flat colour at 64 x 48: the rows below depend on the size, from which the exact budgets are
// worked out, and not on what the picture shows.
QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xd0));
    return image;
}

// The buffer writes straight into the byte array and the temporary writer is gone at the end of
// its statement, so the bytes are whole when they are returned. With no option set the writer
// makes a baseline file, which the scan count below puts at one scan.
QByteArray baselineJpeg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(picture());
    return bytes;
}

// Forty scan markers, as bytes of a comment or after the end of the image, where a decoder never
// takes them for scans.
QByteArray scanMarkers()
{
    // The length of 10 has to be given: the bytes hold zeros, and without it the array would end
    // before the first of them, after two bytes. Repeated 40 times they make 400 bytes.
    return QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10).repeated(40);
}

QByteArray withComment(const QByteArray& jpeg, const QByteArray& text)
{
    // A JPEG segment's length counts its own two bytes, so the 400 bytes of markers give 402,
    // written high byte first as 0x01 0x92. A text of more than 65,533 bytes would not fit the
    // field.
    const qsizetype length = text.size() + 2;
    // The comment goes right behind the two bytes that open a JPEG, ahead of every other segment,
    // so a reader has to step over it by its length to reach the real scans.
    return jpeg.left(2) + "\xff\xfe" + char(length >> 8) + char(length & 0xff) + text + jpeg.mid(2);
}

} // namespace

// Hands images made in memory, and one animation from the test data, to decodeImage with a
// DecodeBudget, then compares the frames, the reason given and what the budget has left. A
// separate table checks jpegScans by itself, so a wrong count can be told from a wrong decision
// about it.
class ImageDecodingTest : public QObject {
    Q_OBJECT

private slots:
    void decodingIsBounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // What the document may still decode (frameCost), whether its load has ended, whether
        // the image's time is up.
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("late");
        QTest::addColumn<int>("frames");
        // A word of the reason given for no or not all frames; empty for none.
        QTest::addColumn<QString>("refused");
        const qint64 plenty = 4096 * 4096 * 4;
        const QImage image = picture();
        QTest::newRow("baseline JPEG") << baselineJpeg() << plenty << false << false << 1 << "";
        QTest::newRow("progressive JPEG, libjpeg's 10 scans")
            << RecordingProxy::progressiveJpegOf(image, 0) << plenty << false << false << 1 << "";
        QTest::newRow("progressive JPEG of as many scans as allowed")
            << RecordingProxy::progressiveJpegOf(image, ImageLimits::maxJpegScans) << plenty << false << false << 1
            << "";
        QTest::newRow("one scan more") << RecordingProxy::progressiveJpegOf(image, ImageLimits::maxJpegScans + 1)
                                       << plenty << false << false << 0 << "scans";
        QTest::newRow("118,895 scans") << RecordingProxy::progressiveJpegOf(image, 118895) << plenty << false << false
                                       << 0 << "scans";
        // The real scans already stand at the limit, so a counter that took even one of the 40
        // markers in the comment for a scan would refuse the image. The row after it does the same
        // with markers behind the end.
        QTest::newRow("scan markers in a comment")
            << withComment(RecordingProxy::progressiveJpegOf(image, ImageLimits::maxJpegScans), scanMarkers()) << plenty
            << false << false << 1 << "";
        QTest::newRow("scan markers after the end of the image")
            << RecordingProxy::progressiveJpegOf(image, ImageLimits::maxJpegScans) + scanMarkers() << plenty << false
            << false << 1 << "";
        // One unit less than the cost of a 64 x 48 frame refuses the image; the exact cost, in the
        // next row, lets it through. The bound is inclusive.
        QTest::newRow("header beyond what the document has left")
            << RecordingProxy::pngOf(image) << frameCost(image.size()) - 1 << false << false << 0 << "document";
        QTest::newRow("header just within it")
            << RecordingProxy::pngOf(image) << frameCost(image.size()) << false << false << 1 << "";
        QFile gif(QStringLiteral(KORVANE_TEST_DATA "/two-frames.gif"));
        QVERIFY(gif.open(QIODevice::ReadOnly));
        const QByteArray twoFrames = gif.readAll();
        QTest::newRow("animation within the budget")
            << twoFrames << 2 * frameCost(QSize(4, 4)) << false << false << 2 << "";
        // One unit short of two frames: the first frame is kept and the reason speaks of the
        // frames. What is left then is the cost of one frame less 1, too little for the second.
        QTest::newRow("animation whose header says its frames do not all fit")
            << twoFrames << 2 * frameCost(QSize(4, 4)) - 1 << false << false << 1 << "frames";
        // The same image decodes in the first row with the same budget, so here only the ended
        // load, and in the next row only the expired time, can stop it.
        QTest::newRow("its load has ended") << baselineJpeg() << plenty << true << false << 0 << "stopped";
        QTest::newRow("its time is up") << baselineJpeg() << plenty << false << true << 0 << "stopped";
    }

    void decodingIsBounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, budget);
        QFETCH(bool, ended);
        QFETCH(bool, late);
        QFETCH(int, frames);
        QFETCH(QString, refused);
        // The number of frames is left to its default, which the last comparison below expects to
        // be maxDocumentFrames.
        DecodeBudget left(budget);
        left.ended = ended;
        // A deadline of 0 has expired before the call begins. The other rows wait forever, so a
        // slow machine cannot fail them.
        const DecodedImage image = decodeImage(bytes, 4096 * 4096, left,
                                               late ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever));
        QCOMPARE(image.frames.size(), frames);
        if (refused.isEmpty())
            QCOMPARE(image.refused, QString());
        else
            QVERIFY2(image.refused.contains(refused), qPrintable(image.refused));
        // What was decoded, and only that, is taken from the budget.
        qint64 cost = 0;
        // Priced from the frames that came back: a refused image has none and must leave the
        // budget as it was, while two 4 x 4 frames within their exact budget must bring it to 0.
        for (const QImage& frame : image.frames)
            cost += frameCost(frame);
        QCOMPARE(left.left.load(), budget - cost);
        QCOMPARE(left.framesLeft.load(), ImageLimits::maxDocumentFrames - frames);
    }

    void framesAreBounded_data()
    {
        QTest::addColumn<int>("frames");
        // Frames the document may still decode.
        QTest::addColumn<int>("framesLeft");
        // Of them decoded: all, or the first alone, which then stands still.
        QTest::addColumn<int>("decoded");
        QTest::newRow("as many as an image may have")
            << ImageLimits::maxImageFrames << ImageLimits::maxDocumentFrames << ImageLimits::maxImageFrames;
        QTest::newRow("one more") << ImageLimits::maxImageFrames + 1 << ImageLimits::maxDocumentFrames << 1;
        // What an audit served, 4 MiB: each frame cost about 250 bytes, whatever its pixels.
        QTest::newRow("279,000 frames of 1 x 1") << 279000 << ImageLimits::maxDocumentFrames << 1;
        // An animation gets all its frames or stands still: with 99 left for 100 frames, one is
        // decoded and not 99. This row, where all 100 come out, needs maxImageFrames to be at
        // least 100.
        QTest::newRow("as many as the document has left") << 100 << 100 << 100;
        QTest::newRow("more than it has left") << 100 << 99 << 1;
        QTest::newRow("none left") << 2 << 0 << 0;
    }

    void framesAreBounded()
    {
        QFETCH(int, frames);
        QFETCH(int, framesLeft);
        QFETCH(int, decoded);
        const qint64 plenty = 4096 * 4096 * 4;
        DecodeBudget left(plenty, framesLeft);
        const DecodedImage image = decodeImage(RecordingProxy::gifOfFrames(frames), 4096 * 4096, left);
        QCOMPARE(image.frames.size(), decoded);
        QCOMPARE(left.framesLeft.load(), framesLeft - decoded);
        // Frames that were not decoded cost nothing: of 279,000 the budget pays for a single one
        // of 1 x 1.
        QCOMPARE(left.left.load(), plenty - decoded * frameCost(QSize(1, 1)));
        // More than one frame decoded means, in these rows, that all were, so there is nothing to
        // explain. One or none means that frames were held back, and the reason must not be empty.
        if (decoded > 1) {
            QCOMPARE(image.refused, QString());
            // Red and green by turns.
            QCOMPARE(image.frames[1].pixel(0, 0) & 0xffffff, 0x00ff00u);
        } else {
            QVERIFY(!image.refused.isEmpty());
        }
    }

    void scansAreCountedAsADecoderMeetsThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("scans");
        const QImage image = picture();
        QTest::newRow("not a JPEG") << RecordingProxy::pngOf(image) << 0;
        QTest::newRow("baseline") << baselineJpeg() << 1;
        QTest::newRow("progressive") << RecordingProxy::progressiveJpegOf(image, 0) << 10;
        QTest::newRow("progressive, 500 scans") << RecordingProxy::progressiveJpegOf(image, 500) << 500;
        QTest::newRow("markers in a comment") << withComment(baselineJpeg(), scanMarkers()) << 1;
        QTest::newRow("markers after the end") << baselineJpeg() + scanMarkers() << 1;
        // The three bytes kept are the start of the image and the 0xff of the next marker. With
        // 0xfe they end in a comment marker that has no length behind it, so the count must stop
        // there.
        QTest::newRow("cut off in a segment's length") << baselineJpeg().left(3) + "\xfe" << 0;
        // JPEG lets a marker be preceded by further 0xff bytes. Each scan marker gets two more
        // here, and the count must stay at 10.
        QTest::newRow("fill bytes before each marker")
            << RecordingProxy::progressiveJpegOf(image, 0).replace("\xff\xda", QByteArray("\xff\xff\xff\xda")) << 10;
    }

    void scansAreCountedAsADecoderMeetsThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, scans);
        QCOMPARE(jpegScans(bytes), scans);
    }
};

QTEST_GUILESS_MAIN(ImageDecodingTest)

#include "ImageDecodingTest.moc"
