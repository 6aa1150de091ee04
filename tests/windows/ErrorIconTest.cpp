// The icon the error box shows is Windows' own error icon, as the shell hands it to programs
// (SHGetStockIconInfo, SIID_ERROR), not a generic page or one drawn by Qt. Run under Wine, which draws
// the same stock icons as Windows does.
#include "ui/ErrorBox.h"

#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>

#include <windows.h>

using namespace korvane;

namespace {

// The system's icon ID (user32's, which every Windows and Wine has), drawn at the given size.
QImage systemIcon(LPCWSTR id, const QSize& size)
{
    const auto icon = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, size.width(), size.height(), LR_SHARED));
    if (!icon)
        return {};
    return QImage::fromHICON(icon)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The mean difference of two images of one size, per channel, 0 to 255.
double difference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q))
                   + qAbs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

} // namespace

class ErrorIconTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheSystemsErrorIcon()
    {
        QImage shown;
        setErrorBoxResponder([&](QMessageBox& box) {
            shown = box.iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        });
        showErrorBox(QStringLiteral("Cannot create file"));
        setErrorBoxResponder({});
        QVERIFY2(!shown.isNull(), "the error box shows no icon");

        const QImage error = systemIcon(IDI_ERROR, shown.size());
        const QImage page = systemIcon(IDI_APPLICATION, shown.size());
        QVERIFY2(!error.isNull(), "Windows gives no error icon");
        const double fromError = difference(shown, error);
        const double fromPage = page.isNull() ? 255 : difference(shown, page);
        qInfo("the box's %dx%d icon differs from the system's error icon by %.1f, from its application icon by %.1f",
              shown.width(), shown.height(), fromError, fromPage);
        // Scaled from the same image, a few steps at most; another icon differs by tens.
        QVERIFY2(fromError < 6, qPrintable(QStringLiteral("not the system's error icon (%1)").arg(fromError)));
        QVERIFY(fromError < fromPage);
    }
};

QTEST_MAIN(ErrorIconTest)
#include "ErrorIconTest.moc"
