// The window as a Windows PC draws it: run under Wine, with Wine's own faces in the Windows Fonts
// folder, at the screen density that KORVANE_EXPECTED_DPI names (Wine's LogPixels). The form takes
// the described face as Windows provides it, keeps its 13-pixel text height, cuts no text of any
// control, and at another density grows, window and controls, by one ratio.
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <memory>
#include <windows.h>

using namespace korvane;

class FormLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void takesTheDescribedFaceAtItsTextHeight();
    void noTextIsCut_data();
    void noTextIsCut();
    void growsByOneRatio();
    void cleanupTestCase() { m_form.reset(); }

private:
    QWidget* control(const QString& name) const { return m_form->findChild<QWidget*>(name); }
    double expectedRatio() const { return qEnvironmentVariableIntValue("KORVANE_EXPECTED_DPI") / 96.0; }

    std::unique_ptr<TForm1> m_form;
};

void FormLookTest::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("KORVANE_EXPECTED_DPI"), "run by look.sh");
    m_form = std::make_unique<TForm1>(QDir::temp().filePath(QStringLiteral("korvane-look.html")).toStdString());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void FormLookTest::takesTheDescribedFaceAtItsTextHeight()
{
    const QFontInfo window(m_form->font());
    qInfo("window face: %s, %g pt, %d px high; headings: %s", qPrintable(window.family()), window.pointSizeF(),
          QFontMetrics(m_form->font(), m_form.get()).height(),
          qPrintable(QFontInfo(control(QStringLiteral("Label1"))->font()).family()));
    // A face of Windows' own, never one of the host's that Wine lends (Liberation Sans, DejaVu Sans).
    const QStringList windowsFaces{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                   QStringLiteral("Tahoma")};
    QVERIFY2(windowsFaces.contains(window.family()), qPrintable(window.family()));
    // At 96 pixels per inch, 8 points as Windows makes them, a character height of 11 pixels, and the
    // described text height of 13; at other densities Qt scales the whole window (growsByOneRatio).
    const bool at96 = expectedRatio() == 1.0;
    if (at96) {
        QCOMPARE(window.pixelSize(), 11);
        QCOMPARE(QFontMetrics(m_form->font(), m_form.get()).height(), 13);
    }

    for (const char* heading : {"Label1", "Label2"}) {
        const QFontInfo font(control(QLatin1String(heading))->font());
        QCOMPARE(font.family(), window.family());
        if (at96)
            QCOMPARE(font.pixelSize(), 19); // 14 points

        QVERIFY(font.bold());
    }
}

void FormLookTest::noTextIsCut_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Label1", "Label2", "Button1", "Edit1", "Edit2", "Edit3"})
        QTest::newRow(name) << QString::fromLatin1(name);
    for (int position = 1; position <= 9; ++position) {
        const QString name = QStringLiteral("RadioButton%1").arg(position);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void FormLookTest::noTextIsCut()
{
    QFETCH(QString, name);
    QWidget* widget = control(name);
    QVERIFY(widget);
    const QFontMetricsF metrics(widget->font(), widget);
    QString text;
    QRectF room;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
        room = label->contentsRect();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        text = edit->text();
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        // The field's own margin of 2 pixels each side, as QLineEdit lays its text out.
        room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).adjusted(2, 0, -2, 0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        const auto element = qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                 : QStyle::SE_PushButtonContents;
        room = button->style()->subElementRect(element, &option, button);
    }
    QVERIFY2(!text.isEmpty(), qPrintable(name));
    const QSizeF needed(metrics.horizontalAdvance(text), metrics.height());
    QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
             qPrintable(QStringLiteral("\"%1\" needs %2 x %3, has %4 x %5")
                            .arg(text)
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(room.width())
                            .arg(room.height())));
}

void FormLookTest::growsByOneRatio()
{
    const double ratio = expectedRatio();
    QCOMPARE(m_form->windowHandle()->devicePixelRatio(), ratio);
    // The client area in the screen's own pixels, as Windows measures it.
    RECT client{};
    QVERIFY(GetClientRect(reinterpret_cast<HWND>(m_form->winId()), &client));
    qInfo("client area at %d dpi: %ld x %ld", qEnvironmentVariableIntValue("KORVANE_EXPECTED_DPI"), client.right,
          client.bottom);
    QCOMPARE(int(client.right), int(std::lround(594 * ratio)));
    QCOMPARE(int(client.bottom), int(std::lround(392 * ratio)));
    // Every control keeps its place and size in the window's own pixels, so all grow by the ratio.
    QCOMPARE(m_form->size(), QSize(594, 392));
    QCOMPARE(control(QStringLiteral("Button1"))->geometry(), QRect(168, 352, 81, 25));
    QCOMPARE(control(QStringLiteral("RadioButton9"))->geometry().topLeft(), QPoint(416, 232));
    QCOMPARE(control(QStringLiteral("CppWebBrowser1"))->geometry(), QRect(8, 40, 193, 297));
}

QTEST_MAIN(FormLookTest)
#include "FormLookTest.moc"
