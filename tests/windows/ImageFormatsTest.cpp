// The banner formats the preview shows, decoded by the program's own static Qt: its JPEG reader (built
// without the encoder), PNG and GIF. Run under Wine, where nothing else proves the readers are there.
#include "preview/ImageDecoding.h"

#include <QColor>
#include <QFile>
#include <QTest>

using namespace korvane;

class ImageFormatsTest : public QObject {
    Q_OBJECT

private slots:
    void bannersDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("frames");
        // The colour of the first frame's middle pixel; an invalid one for a drawing of several.
        QTest::addColumn<QColor>("colour");
        const QColor blue(0x20, 0x80, 0xd0);
        QTest::newRow("baseline JPEG") << "banner-baseline.jpg" << QSize(24, 16) << 1 << blue;
        QTest::newRow("progressive JPEG") << "banner-progressive.jpg" << QSize(24, 16) << 1 << blue;
        QTest::newRow("PNG") << "banner.png" << QSize(24, 16) << 1 << blue;
        QTest::newRow("animated GIF") << "two-frames.gif" << QSize(4, 4) << 2 << QColor();
    }

    void bannersDecode()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, frames);
        QFETCH(QColor, colour);
        QFile image(QStringLiteral(":/images/") + file);
        QVERIFY2(image.open(QIODevice::ReadOnly), qPrintable(image.errorString()));
        DecodeBudget budget(4096 * 4096);
        const DecodedImage decoded = decodeImage(image.readAll(), 4096 * 4096, budget);
        QVERIFY2(decoded.refused.isEmpty(), qPrintable(decoded.refused));
        QCOMPARE(decoded.frames.size(), frames);
        QCOMPARE(decoded.frames.first().size(), size);
        if (colour.isValid()) {
            // JPEG is lossy: a few steps either way.
            const QColor middle = decoded.frames.first().pixelColor(size.width() / 2, size.height() / 2);
            QVERIFY2(qAbs(middle.red() - colour.red()) <= 4 && qAbs(middle.green() - colour.green()) <= 4
                         && qAbs(middle.blue() - colour.blue()) <= 4,
                     qPrintable(middle.name()));
        }
    }
};

QTEST_GUILESS_MAIN(ImageFormatsTest)
#include "ImageFormatsTest.moc"
