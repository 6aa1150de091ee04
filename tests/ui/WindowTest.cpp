// The main window driven as a user drives it: widgets found by name, keys and clicks sent to them.
#include "FormTest.h"

#include "app/Application.h"
#include "app/ResultLocation.h"
#include "banner/BannerCatalogue.h"
#include "banner/Snippet.h"
#include "ui/ErrorBox.h"
#include "ui/FocusRing.h"
#include "ui/HandlerFailures.h"
#include "ui/Unit1.h"
#include "ui/WindowPlacement.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>
#include <QtMath>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace korvane;

namespace {

// What the program builds when Generate is pressed in an untouched window: the first banner, with
// the three fields' prompt texts standing where the site, the address and the port go. A change to
// a prompt in the window must be made here as well.
const QString promptLine = QStringLiteral(
    "<a href=\"Введите адрес сайта\" target=\"_blank\"><img src=\"http://cache.gametracker.com/server_info/"
    "Введите IP:Введите порт/b_560_95_1.png\" border=\"0\" width=\"560\" height=\"95\" alt=\"\"/></a>");

} // namespace

// Each test function gets a window of its own from init and loses it in cleanup, so none depends
// on what another left behind. The tests act on the widgets and then look in up to three places:
// the widgets, the result file and m_boxes, where FormTest records the error boxes. A function
// ending in _data fills the table of rows for the function of the same name, which runs once per
// row, with a new window each time.
class WindowTest : public FormTest {
    Q_OBJECT

private:
    // The name of the window's control that holds the focus, or of a control inside it.
    QString focusedControl() const
    {
        // The focus may sit on a part inside a control, so the walk goes up the parents until it
        // meets a direct child of the window and gives that one's name. With no focus, or the
        // focus in another window, it runs out of parents and ends in the placeholder.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (w->parentWidget() == m_form.get())
                return w->objectName();
        }
        return QStringLiteral("<none>");
    }

    // Types at the cursor and removes nothing: a field still holding its prompt has to be cleared
    // first.
    void typeInto(const QString& name, const QString& keys)
    {
        QWidget* field = control(name);
        // A line edit selects its whole text when Tab brings the focus, and the first key would
        // then replace it; with the mouse reason it does not.
        field->setFocus(Qt::MouseFocusReason);
        for (QChar ch : keys) {
            // Non-ASCII letters arrive as text with no key code, as from a national layout.
            if (ch.unicode() < 0x80)
                QTest::keyClick(field, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

private slots:
    // openForm returns with the window active, or with the test marked as failed, in which case Qt
    // Test skips the body.
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void window()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Korvane by Quennick 1.0"));
        QCOMPARE(m_form->size(), QSize(594, 392));
        QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
        const Qt::WindowFlags flags = m_form->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Two labels, the preview, the button, the result box, three fields and nine selectors
        // make 17. Parts inside a control are not direct children and do not count.
        QCOMPARE(m_form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 17);
        // At another screen density the whole window, fonts included, scales by one ratio: the
        // layout stays as designed in device-independent pixels.
        const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(m_form->devicePixelRatio(), scale);
        QVERIFY(m_form->testAttribute(Qt::WA_WState_Visible));
    }

    void settings()
    {
        for (const char* name : {"Label1", "Label2"}) {
            const QFont font = control(QString::fromLatin1(name))->font();
            QCOMPARE(font.pointSize(), 14);
            QVERIFY(font.bold());
        }
        QCOMPARE(m_form->font().pointSize(), 8);
        // A bound well above any address; the fields' own tests show it on every way in.
        for (const char* name : {"Edit1", "Edit2", "Edit3"})
            QCOMPARE(control<QLineEdit>(QString::fromLatin1(name))->maxLength(), 2 * 1024 * 1024);
        // With both scroll bars off, wrapping at the widget's width is what keeps the end of a
        // long line from running out past the right edge.
        auto* memo = control<QPlainTextEdit>(QStringLiteral("Memo1"));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        for (QWidget* widget : m_form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            QCOMPARE(widget->toolTip(),
                     widget->objectName() == "CppWebBrowser1" ? QStringLiteral("Пример") : QString());
        QVERIFY(!control<QPushButton>(QStringLiteral("Button1"))->autoDefault());
        QVERIFY(!control<QPushButton>(QStringLiteral("Button1"))->isDefault());
    }

    // Qt's own title bar on Wayland offers to maximise whatever the window asks for, and a desktop
    // may make any window full screen: the window keeps its size and the normal state.
    void aMaximisedStateIsTakenBack_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximised") << Qt::WindowMaximized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }

    void aMaximisedStateIsTakenBack()
    {
        QFETCH(Qt::WindowState, state);
        // What the title bar's button does.
        m_form->windowHandle()->setWindowStates(state);
        // The window system answers in its own time, so the state is polled until it is back to
        // normal. The widget keeps a state of its own beside the window's, and a window put back
        // with the wrong size would pass the first two checks, hence the third.
        QTRY_COMPARE(m_form->windowHandle()->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(m_form->windowState(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(m_form->size(), QSize(594, 392));
    }

    void selectorsAreExclusive()
    {
        // Lists the checked selectors by name, so that a comparison with a list of one name shows
        // two things at once: that selector is on and the others are off.
        auto checked = [this] {
            QStringList names;
            for (auto* radio : m_form->findChildren<QRadioButton*>())
                if (radio->isChecked())
                    names << radio->objectName();
            return names;
        };
        QCOMPARE(checked(), QStringList{"RadioButton1"});
        QTest::mouseClick(control(QStringLiteral("RadioButton7")), Qt::LeftButton);
        QCOMPARE(checked(), QStringList{"RadioButton7"});
        // A second click on the chosen selector must not switch it off, or no banner would be
        // chosen.
        QTest::mouseClick(control(QStringLiteral("RadioButton7")), Qt::LeftButton);
        QCOMPARE(checked(), QStringList{"RadioButton7"});
    }

    // The window is centred as a whole, frame and title bar included, once the window manager has
    // said how large its frame is; without one there is no frame.
    void theWindowIsCentredFrameIncluded_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("origin");
        // Half of what is left over: (1280 - 594) / 2 = 343 and (800 - 392) / 2 = 204.
        QTest::newRow("no window manager") << QRect(0, 0, 1280, 800) << QMargins() << QPoint(343, 204);
        // The frame adds 1 + 1 to the width and 20 + 1 to the height, giving 596 x 413. That
        // leaves (1280 - 596) / 2 = 342, and (800 - 413) / 2 = 193.5, which is rounded down to
        // 193.
        QTest::newRow("title bar and borders") << QRect(0, 0, 1280, 800) << QMargins(1, 20, 1, 1) << QPoint(342, 193);
        // The outer size, 602 x 426, exceeds the desktop both ways. Centring would put the title
        // bar above the top edge, so the origin stops at the desktop's corner.
        QTest::newRow("a desktop smaller than the window")
            << QRect(0, 0, 500, 300) << QMargins(4, 30, 4, 4) << QPoint(0, 0);
        // The desktop begins at -1280, and the centring is counted from there: (2560 - 596) / 2 =
        // 982 gives x = -298. The height leaves 305.5, again rounded down.
        QTest::newRow("a screen left of the primary one")
            << QRect(-1280, 0, 2560, 1024) << QMargins(1, 20, 1, 1) << QPoint(-1280 + 982, 305);
    }

    void theWindowIsCentredFrameIncluded()
    {
        QFETCH(QRect, desktop);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, origin);
        // A plain calculation on numbers, so the cases with a frame are checked even where no
        // window manager runs.
        QCOMPARE(centredFrameOrigin(desktop, QSize(594, 392), frame), origin);
    }

    void theWindowOpensCentred()
    {
        const QRect desktop = m_form->screen()->virtualGeometry();
        const QRect outer = m_form->frameGeometry();
        QCOMPARE(outer.topLeft(), centredFrameOrigin(desktop, m_form->size(), m_form->windowHandle()->frameMargins()));
        // An odd remainder can't be split evenly: 413 pixels in 800 leave 193 above and 194 below,
        // so the two gaps may differ by one.
        QVERIFY(std::abs((outer.left() - desktop.left()) - (desktop.right() - outer.right())) <= 1);
        QVERIFY(std::abs((outer.top() - desktop.top()) - (desktop.bottom() - outer.bottom())) <= 1);
    }

    // As a desktop radio button, a selector is chosen by a click anywhere on its designed width,
    // also well right of its caption.
    void aSelectorTakesAClickAnywhereOnIt_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("on the circle") << QPoint(6, 8);
        QTest::newRow("on the caption") << QPoint(60, 8);
        QTest::newRow("right of the caption") << QPoint(150, 8);
        QTest::newRow("the far corner") << QPoint(160, 16);
        QTest::newRow("the near corner") << QPoint(0, 0);
    }

    void aSelectorTakesAClickAnywhereOnIt()
    {
        QFETCH(QPoint, at);
        auto* selector = control<QRadioButton>(QStringLiteral("RadioButton5"));
        QCOMPARE(selector->size(), QSize(161, 17));
        QTest::mouseClick(selector, Qt::LeftButton, {}, at);
        QVERIFY(selector->isChecked());
        QVERIFY(!control<QRadioButton>(QStringLiteral("RadioButton1"))->isChecked());
    }

    // The preview, frameless, shows the focus by a ring along its edges that stands out in a light
    // and in a dark palette; what it shows inside stays as it was.
    void thePreviewShowsItsFocus_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("generated");
        QTest::newRow("light") << QApplication::palette() << false;
        // The banner is wider than the pane: its scroll bar shows, under the ring.
        QTest::newRow("light, with the banner") << QApplication::palette() << true;
        // setColor without a colour group sets the role in the active, inactive and disabled
        // groups alike, so the Active highlight the test reads is the one given here.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        QTest::newRow("dark") << dark << false;
        QTest::newRow("dark, with the banner") << dark << true;
    }

    // Takes one picture of the pane with the focus and one without, then goes through them pixel
    // by pixel: on the ring the first must have the highlight colour and differ clearly from the
    // second, and further inside, with no banner on its way, the two must be equal.
    void thePreviewShowsItsFocus()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, generated);
        m_form->setPalette(palette);
        auto* pane = control<QAbstractScrollArea>(QStringLiteral("CppWebBrowser1"));
        auto* button = control<QPushButton>(QStringLiteral("Button1"));
        pane->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(pane->hasFocus());
        if (generated) {
            // Generated with the focus on the pane; the pane lays its scroll bars out anew as the
            // banner's state changes, which brings them to the top.
            button->click();
            QTRY_VERIFY(pane->horizontalScrollBar()->isVisible());
            QEvent relayout(QEvent::LayoutRequest);
            QApplication::sendEvent(pane, &relayout);
        }
        const QImage with = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!pane->hasFocus());
        const QImage without = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(with.size(), without.size());

        // The pictures are in device pixels and the pane's geometry is not. At a ratio of 2 the
        // picture's column 5 belongs to column 2 of the pane (5 / 2 rounded down).
        const qreal ratio = with.devicePixelRatio();
        const QRect inside = QRect(QPoint(), pane->size())
                                 .adjusted(FocusRing::width, FocusRing::width, -FocusRing::width, -FocusRing::width);
        const QRect ring = QRect(QPoint(), pane->size()).adjusted(0, 0, -1, -1);
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        // The sum of the differences in red, green and blue, from 0 to 765. The dark palette's
        // highlight against its Base gives 10 + 98 + 186 = 294, well over the 120 asked for below.
        const auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        };
        int ringPixels = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                const QPoint logical(qFloor(x / ratio), qFloor(y / ratio));
                const bool onRing = !inside.contains(logical)
                                    && (logical.x() <= ring.left() + FocusRing::width - 1
                                        || logical.x() >= ring.right() - FocusRing::width + 1
                                        || logical.y() <= ring.top() + FocusRing::width - 1
                                        || logical.y() >= ring.bottom() - FocusRing::width + 1);
                if (onRing) {
                    ++ringPixels;
                    QCOMPARE(QColor(with.pixel(x, y)), highlight);
                    QVERIFY2(distance(with.pixel(x, y), without.pixel(x, y)) > 120,
                             qPrintable(QStringLiteral("no contrast at %1,%2").arg(x).arg(y)));
                } else if (!generated && inside.adjusted(1, 1, -1, -1).contains(logical)) {
                    // (A banner on its way may change what the pane shows meanwhile.)
                    QCOMPARE(with.pixel(x, y), without.pixel(x, y));
                }
            }
        }
        // Without this a ring of no width would pass: the loop would find no pixel to check.
        QVERIFY(ringPixels > 0);

        if (!generated) {
            // Once more in and out, this time leaving for the result box: the ring must go without
            // a trace here as well.
            pane->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(pane->hasFocus());
            control(QStringLiteral("Memo1"))->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!pane->hasFocus());
            QCOMPARE(pane->grab().toImage().convertToFormat(QImage::Format_RGB32), without);
        }
    }

    // clang-format off
    void tabCycle_data()
    {
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QStringList>("cycle");
        // The first name stands at the end again, so the row says where Tab wraps. Among the
        // selectors just the checked one is a tab stop, and it takes its own place in the order:
        // the first comes before the result box, the sixth after the port field.
        QTest::newRow("at start") << "RadioButton1"
                                  << QStringList{"CppWebBrowser1", "Button1", "RadioButton1", "Memo1",
                                                 "Edit1", "Edit2", "Edit3", "CppWebBrowser1"};
        QTest::newRow("sixth kind") << "RadioButton6"
                                    << QStringList{"CppWebBrowser1", "Button1", "Memo1", "Edit1",
                                                   "Edit2", "Edit3", "RadioButton6", "CppWebBrowser1"};
    }
    // clang-format on

    void tabCycle()
    {
        QFETCH(QString, checked);
        QFETCH(QStringList, cycle);
        // The selector is set before the walk starts, since it decides which one of the nine Tab
        // stops at.
        control<QRadioButton>(checked)->setChecked(true);
        control(cycle.first())->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(focusedControl(), cycle.first());
        for (qsizetype i = 1; i < cycle.size(); ++i) {
            // The key goes to the widget that has the focus, which may be a part of the control
            // and not the control itself.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(focusedControl(), cycle[i]);
        }
        // Now at the last entry, so the way back starts with the one before it and ends at index
        // 0: with eight names, from 6 down to 0.
        for (qsizetype i = cycle.size() - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTRY_COMPARE(focusedControl(), cycle[i]);
        }
    }

    void initialFocusIsTheFirstTabStop() { QTRY_COMPARE(focusedControl(), QStringLiteral("CppWebBrowser1")); }

    // clang-format off
    void arrows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // The arrows follow one ring through the window's controls, not the group of selectors:
        // between the third and the fourth selector lie the result box and the three fields, so
        // Down and Up leave the group there.
        QTest::newRow("down from the third selector skips to the result box")
            << "RadioButton3" << int(Qt::Key_Down) << "Memo1";
        QTest::newRow("up from the fourth selector goes back to the port field")
            << "RadioButton4" << int(Qt::Key_Up) << "Edit3";
        QTest::newRow("down from the last selector wraps to the preview")
            << "RadioButton9" << int(Qt::Key_Down) << "CppWebBrowser1";
        QTest::newRow("right on the button goes to the first selector") << "Button1" << int(Qt::Key_Right) << "RadioButton1";
        QTest::newRow("left on the button goes to the preview") << "Button1" << int(Qt::Key_Left) << "CppWebBrowser1";
        QTest::newRow("down on the first selector reaches the second, not a tab stop")
            << "RadioButton1" << int(Qt::Key_Down) << "RadioButton2";
    }
    // clang-format on

    void arrows()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        if (auto* radio = qobject_cast<QRadioButton*>(control(from)))
            radio->setChecked(true);
        control(from)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control(from), Qt::Key(key));
        QTRY_COMPARE(focusedControl(), to);
        // A selector reached from the keyboard becomes the selected one.
        if (auto* radio = qobject_cast<QRadioButton*>(control(to)))
            QVERIFY(radio->isChecked());
    }

    // clang-format off
    void typing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ip: letters and colon dropped") << "Edit2" << "1a2.b:3" << "12.3";
        QTest::newRow("ip: full stops are not counted") << "Edit2" << "1..2" << "1..2";
        QTest::newRow("port: full stop goes in too") << "Edit3" << "27.015" << "27.015";
        // In ASCII the comma, the minus and the slash sit right beside the full stop and the
        // digits (0x2c, 0x2d, 0x2e for the full stop, 0x2f, 0x30 for 0), so a range test off by
        // one would let them in.
        QTest::newRow("port: blanks, signs, Cyrillic dropped") << "Edit3" << " -+,/ж27015я" << "27015";
        QTest::newRow("ip: big numbers are typed like any") << "Edit2" << "999.300.1.1" << "999.300.1.1";
    }
    // clang-format on

    void typing()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        auto* edit = control<QLineEdit>(field);
        // The prompt is set by the program, not typed, and would stand in front of the typed text.
        edit->clear();
        typeInto(field, typed);
        QCOMPARE(edit->text(), expected);
    }

    void editingKeysInTheNumericFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("ip") << "Edit2";
        QTest::newRow("port") << "Edit3";
    }

    void editingKeysInTheNumericFields()
    {
        QFETCH(QString, field);
        auto* edit = control<QLineEdit>(field);
        edit->setText(QStringLiteral("12345"));
        edit->setFocus(Qt::MouseFocusReason);
        // The cursor is after 12: Backspace takes the 2, leaving it after the 1, where Delete
        // takes the 3. Shift+Left from the end then selects the last digit, 5.
        edit->setCursorPosition(2);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("1345"));
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QStringLiteral("145"));
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("5"));

        // Clipboard and undo keys deliver control characters, which the field never sees.
        QApplication::clipboard()->setText(QStringLiteral("999"));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("145"));
        // A Cut that worked would have put 145 on the clipboard in place of 999.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("999"));
    }

    void siteFieldTakesAnyCharacter()
    {
        auto* edit = control<QLineEdit>(QStringLiteral("Edit1"));
        edit->clear();
        typeInto(QStringLiteral("Edit1"), QStringLiteral("сайт.рф/a b:1"));
        QCOMPARE(edit->text(), QStringLiteral("сайт.рф/a b:1"));
    }

    void tabSelectsTheWholeFieldAndAClickDoesNot()
    {
        auto* memo = control(QStringLiteral("Memo1"));
        memo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(memo, Qt::Key_Tab);
        auto* site = control<QLineEdit>(QStringLiteral("Edit1"));
        QTRY_VERIFY(site->hasFocus());
        // Tab selects the field's text, so that typing replaces the prompt; the next field shows
        // it: 10 is all that is there after two keys.
        QCOMPARE(site->selectedText(), site->text());
        QTest::keyClick(site, Qt::Key_Tab);
        auto* ip = control<QLineEdit>(QStringLiteral("Edit2"));
        QTRY_VERIFY(ip->hasFocus());
        QTest::keyClicks(ip, QStringLiteral("10"));
        QCOMPARE(ip->text(), QStringLiteral("10"));

        auto* port = control<QLineEdit>(QStringLiteral("Edit3"));
        // A click at the left edge puts the cursor there and must leave the prompt unselected.
        QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(4, port->height() / 2));
        QTRY_VERIFY(port->hasFocus());
        QVERIFY(!port->hasSelectedText());
    }

    // clang-format off
    void enterRunsGenerateOnlyOnTheButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("generates");
        QTest::newRow("enter on the button") << "Button1" << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("keypad enter on the button") << "Button1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("space on the button") << "Button1" << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("shift+enter on the button") << "Button1" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
        QTest::newRow("escape on the button") << "Button1" << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("enter in the site field") << "Edit1" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("enter in the ip field") << "Edit2" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("enter on a selector") << "RadioButton1" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("enter in the result box") << "Memo1" << int(Qt::Key_Return) << 0 << false;
    }
    // clang-format on

    void enterRunsGenerateOnlyOnTheButton()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, generates);
        control(focus)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control(focus), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The window is new and its file does not exist yet, so a file and a filled box can come
        // just from this key. Both must appear or both stay away.
        QCOMPARE(QFile::exists(resultPath()), generates);
        QCOMPARE(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText().isEmpty(), !generates);
    }

    void generateWithThePromptTexts()
    {
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
        QCOMPARE(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText(), promptLine);
        QCOMPARE(fileBytes(resultPath()), promptLine.toUtf8() + "\r\n");
        QVERIFY(m_boxes.isEmpty());
    }

    void generateWithTypedValues()
    {
        control<QLineEdit>(QStringLiteral("Edit1"))->setText(QStringLiteral("index.html"));
        control<QLineEdit>(QStringLiteral("Edit2"))->clear();
        typeInto(QStringLiteral("Edit2"), QStringLiteral("10.0.0.5"));
        control<QLineEdit>(QStringLiteral("Edit3"))->clear();
        typeInto(QStringLiteral("Edit3"), QStringLiteral("27015"));
        QTest::mouseClick(control(QStringLiteral("RadioButton5")), Qt::LeftButton);
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);

        // The fifth selector stands for the 350 x 19 banner, hence these sizes; the address and
        // the port are parts of the picture's path.
        const QString line = QStringLiteral(
            "<a href=\"index.html\" target=\"_blank\"><img src=\"http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg\" "
            "border=\"0\" width=\"350\" height=\"19\"  alt=\"\" /></a>");
        QCOMPARE(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText(), line);
        QCOMPARE(fileBytes(resultPath()), line.toUtf8() + "\r\n");

        // A change after the command shows only with the next one.
        QTest::mouseClick(control(QStringLiteral("RadioButton9")), Qt::LeftButton);
        QCOMPARE(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText(), line);
        QCOMPARE(fileBytes(resultPath()), line.toUtf8() + "\r\n");
    }

    void aLongLineWrapsOnScreenOnly()
    {
        control<QLineEdit>(QStringLiteral("Edit1"))->setText(QString(600, u'w'));
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
        auto* memo = control<QPlainTextEdit>(QStringLiteral("Memo1"));
        // One block is one line of text; the layout's line count is the number of rows it takes on
        // screen. The 600 letters need several rows, but the file must still get one line end.
        QCOMPARE(memo->document()->blockCount(), 1);
        QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 1);
        const QByteArray bytes = fileBytes(resultPath());
        QCOMPARE(bytes.count("\r\n"), 1);
        QVERIFY(bytes.endsWith("\r\n"));
    }

    // A site address of a million characters without a blank, pasted as a user would: the box,
    // the copy taken from it and the file hold the line as built.
    void aMegabyteAddressWithoutBlanks()
    {
        QString site = QStringLiteral("http://example.org/");
        // The start is 19 characters long, so 999,981 letters are added to make exactly a million,
        // which is under the fields' limit of 2 * 1024 * 1024 = 2,097,152.
        site.append(QString(1'000'000 - site.size(), u'w'));
        QApplication::clipboard()->setText(site);
        auto* edit = control<QLineEdit>(QStringLiteral("Edit1"));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), site);
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);

        // The first selector is checked when the window opens, hence banner 1; the other two
        // values are the untouched prompts.
        const std::string line = buildSnippet(BannerCatalogue::at(1),
                                              {site.toStdString(), "Введите IP", "Введите порт"});
        auto* memo = control<QPlainTextEdit>(QStringLiteral("Memo1"));
        QCOMPARE(memo->toPlainText(), QString::fromStdString(line));
        QCOMPARE(fileBytes(resultPath()), QByteArray::fromStdString(line + "\r\n"));
        QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 1);
        memo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        // The clipboard held the bare site until now, so a copy that did nothing would be noticed.
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(line));
        QVERIFY(m_boxes.isEmpty());
    }

    // On screen a line breaks where it may, between words; only a word longer than the box is
    // broken inside. The sites are generated in turn; the last one's lines are checked.
    // clang-format off
    void theResultBoxWrapsBetweenWords_data()
    {
        QTest::addColumn<QStringList>("sites");
        const QString page = QStringLiteral("http://example.org/index.html");
        QTest::newRow("an ordinary address") << QStringList{page};
        QTest::newRow("a long address of short parts") << QStringList{page + QStringLiteral("?q=") + QStringLiteral("part/").repeated(600)};
        // The first site makes the box break inside a word. The second must be wrapped between
        // words again, with nothing left over from the first.
        QTest::newRow("after an address without blanks") << QStringList{QString(20'000, u'w'), page};
    }
    // clang-format on

    void theResultBoxWrapsBetweenWords()
    {
        QFETCH(QStringList, sites);
        for (const QString& site : sites) {
            control<QLineEdit>(QStringLiteral("Edit1"))->setText(site);
            QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
        }
        const QTextBlock block = control<QPlainTextEdit>(QStringLiteral("Memo1"))->document()->firstBlock();
        // The first block must already be the line of the last site, or the breaks checked below
        // would be those of an earlier one.
        QVERIFY(block.text().contains(sites.last()));
        const QTextLayout* layout = block.layout();
        QVERIFY(layout->lineCount() > 2);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, block.text());
        QList<int> insideWords;
        // The last row is left out, as it ends where the text ends. For the others, start plus
        // length is where the next row begins: a row starting at 30 with 25 characters breaks at
        // 55, and 55 must be a place where a line may be broken.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const int end = layout->lineAt(i).textStart() + layout->lineAt(i).textLength();
            breaks.setPosition(end);
            if (!breaks.isAtBoundary())
                insideWords << end;
        }
        QCOMPARE(insideWords, QList<int>());
    }

    void theResultBoxCanBeCopiedButNotTyped()
    {
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
        auto* memo = control<QPlainTextEdit>(QStringLiteral("Memo1"));
        memo->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(memo, QStringLiteral("xyz"));
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->toPlainText(), promptLine);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), promptLine);
    }

    // The ways Generate runs: through Qt's event dispatch, and called straight, with no catch of
    // the application's between the handler and this test.
    void aFailedWriteShowsTheBoxAndTheNextGenerateWorks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse click") << "mouse";
        QTest::newRow("Enter on the button") << "enter";
        QTest::newRow("click() called directly") << "direct";
    }

    void aFailedWriteShowsTheBoxAndTheNextGenerateWorks()
    {
        QFETCH(QString, how);
        auto* button = control<QPushButton>(QStringLiteral("Button1"));
        const auto generate = [&] {
            if (how == "mouse") {
                QTest::mouseClick(button, Qt::LeftButton);
            } else if (how == "enter") {
                button->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(button, Qt::Key_Return);
            } else {
                button->click();
            }
        };
        // A folder can't be opened as a file for writing whoever runs the test; taking away
        // permissions would not stop an administrator.
        QVERIFY(QDir().mkdir(resultPath())); // a folder where the file belongs
        control<QLineEdit>(QStringLiteral("Edit2"))->setText(QStringLiteral("1.2.3.4"));
        generate();
        QCOMPARE(m_boxes, QStringList{"Cannot create file " + resultPath() + "."});
        QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText().contains("1.2.3.4"));
        QVERIFY(m_form->isVisible());
        // A button whose press was cut short could keep the mouse to itself, and the next click
        // would go astray.
        QVERIFY(QWidget::mouseGrabber() == nullptr);

        QVERIFY(QDir().rmdir(resultPath()));
        control<QLineEdit>(QStringLiteral("Edit2"))->setText(QStringLiteral("5.6.7.8"));
        generate();
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(fileBytes(resultPath()).contains("5.6.7.8"));
    }

    // Whatever the fields hold, the file holds the lines the core built, each with one CR LF:
    // nothing the result box makes of a separator comes back into the file.
    // clang-format off
    void theFileHoldsTheLinesAsBuilt_data()
    {
        QTest::addColumn<QString>("site");
        // A text document turns the two separators and U+FDD0 into line feeds when asked for its
        // plain text, so text read back from the result box would no longer be the line that was
        // built.
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b");
        QTest::newRow("noncharacter U+FDD0") << QStringLiteral("a\uFDD0b");
        QTest::newRow("CR") << QStringLiteral("a\rb");
        QTest::newRow("LF") << QStringLiteral("a\nb");
        QTest::newRow("all of them, twice")
            << QStringLiteral("\u2029\uFDD0\r\n\u2028x\u2029\uFDD0\r\n\u2028");
    }
    // clang-format on

    void theFileHoldsTheLinesAsBuilt()
    {
        QFETCH(QString, site);
        auto* edit = control<QLineEdit>(QStringLiteral("Edit1"));
        edit->setText(site);
        QCOMPARE(edit->text(), site); // the field keeps them all
        control<QRadioButton>(QStringLiteral("RadioButton4"))->setChecked(true);
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);

        // Read from the fields after the site was set, so the expected line holds what the window
        // itself sees, the two prompts included.
        const SnippetInputs inputs{edit->text().toLocal8Bit().toStdString(),
                                   control<QLineEdit>(QStringLiteral("Edit2"))->text().toLocal8Bit().toStdString(),
                                   control<QLineEdit>(QStringLiteral("Edit3"))->text().toLocal8Bit().toStdString()};
        // Banner numbers run with the selectors: 4 goes with the fourth.
        const std::string line = buildSnippet(BannerCatalogue::at(4), inputs);
        QCOMPARE(fileBytes(resultPath()), QByteArray::fromStdString(line + "\r\n"));
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText().isEmpty());
    }

    // Each window has a result file of its own; closing one leaves the other's.
    void twoWindowsEachKeepTheirOwnResultFile()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Both locations must be made while the variable points to the temporary folder; the
        // windows then need just the paths, so it is put back before they are made.
        auto firstLocation = std::make_unique<ResultLocation>();
        auto secondLocation = std::make_unique<ResultLocation>();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);

        auto first = std::make_unique<TForm1>(firstLocation->resultFilePath());
        auto second = std::make_unique<TForm1>(secondLocation->resultFilePath());
        const QString firstPath = QString::fromStdString(first->resultFilePath());
        const QString secondPath = QString::fromStdString(second->resultFilePath());
        QVERIFY(firstPath != secondPath);
        // Two levels up from the file: its own folder is in korvane, which is in the runtime
        // folder.
        QCOMPARE(QFileInfo(QFileInfo(firstPath).path()).path(), runtime.filePath(QStringLiteral("korvane")));
        for (auto* form : {first.get(), second.get()}) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
        }
        // control() looks in the window made by init, so these two are searched directly.
        first->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("first.ru"));
        second->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("second.ru"));
        first->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        second->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QVERIFY(fileBytes(firstPath).contains("first.ru"));
        QVERIFY(fileBytes(secondPath).contains("second.ru"));

        // The order is that of use: the window goes before the location that holds its folder. The
        // second window's file must still be there afterwards.
        QVERIFY(first->close());
        first.reset();
        firstLocation.reset();
        QVERIFY(!QFileInfo::exists(QFileInfo(firstPath).path()));
        QVERIFY(fileBytes(secondPath).contains("second.ru"));

        QVERIFY(second->close());
        second.reset();
        secondLocation.reset();
        QVERIFY(!QFileInfo::exists(runtime.filePath(QStringLiteral("korvane"))));
        QVERIFY(m_boxes.isEmpty());
    }

    void aFailureInAnyHandlerReachesTheBox_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("shown");
        // The message ends in a question mark, after which errorBoxText still adds a full stop.
        QTest::newRow("with a message") << true << "Out of memory?.";
        QTest::newRow("of no standard kind: an empty box") << false << "";
    }

    void aFailureInAnyHandlerReachesTheBox()
    {
        QFETCH(bool, standard);
        QFETCH(QString, shown);
        // A handler of the program's own that fails hands the failure to the box itself, so it never
        // unwinds through Qt's frames; the box shows it and the loop goes on.
        QObject::connect(control<QPushButton>(QStringLiteral("Button1")), &QPushButton::pressed, m_form.get(),
                         [standard] {
                             guarded([standard] {
                                 if (standard)
                                     throw std::runtime_error("Out of memory?");
                                 // An int carries no message, so there is nothing to show but the
                                 // box itself.
                                 throw 42;
                             });
                         });
        // pressed comes while the mouse button is still down, so the failure happens in the middle
        // of the click; the checks after it show the button was let go.
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
        QCOMPARE(m_boxes, QStringList{shown});
        QVERIFY(m_form->isVisible());
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void closingDeletesTheResultFile()
    {
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY(QFile::exists(resultPath()));
        QVERIFY(m_form->close());
        // The window object is still there after close, hidden, so its path can be asked for;
        // cleanup then finds no file to remove.
        QVERIFY(!QFile::exists(resultPath()));
        QVERIFY(m_boxes.isEmpty());
    }

    void closingWithNoFileSaysNothing()
    {
        QVERIFY(!QFile::exists(resultPath()));
        QVERIFY(m_form->close());
        QVERIFY(m_boxes.isEmpty());
    }

    // clang-format off
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A full stop is added after a letter, a digit, a question mark or a colon. It is not
        // added after a full stop, an exclamation mark, a closing parenthesis or a blank, nor to
        // an empty message.
        QTest::newRow("letter") << "Stream write error" << "Stream write error.";
        QTest::newRow("digit") << "OLE error 80004005" << "OLE error 80004005.";
        QTest::newRow("question mark") << "Really?" << "Really?.";
        QTest::newRow("colon") << "Path:" << "Path:.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
        QTest::newRow("closing parenthesis") << "(C:)" << "(C:)";
        QTest::newRow("blank") << "Cannot create file " << "Cannot create file ";
        QTest::newRow("empty") << "" << "";
        // A letter is a letter in Unicode's sense, not just from A to Z.
        QTest::newRow("Cyrillic letter") << "Ошибка" << "Ошибка.";
    }
    // clang-format on

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The namespace is needed: inside the class the plain name means this test function.
        QCOMPARE(korvane::errorBoxText(message), shown);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");

        // The row's name is the control's object name, by which the test looks it up; the
        // rectangle is in the window's coordinates.
        QTest::newRow("Label1") << "QLabel" << QRect(8, 8, 83, 24) << "Пример:";
        QTest::newRow("Label2") << "QLabel" << QRect(216, 8, 109, 24) << "Результат:";
        QTest::newRow("CppWebBrowser1") << "korvane::PreviewPane" << QRect(8, 40, 193, 297) << "";
        QTest::newRow("Button1") << "QPushButton" << QRect(168, 352, 81, 25) << "Создать";
        QTest::newRow("Memo1") << "korvane::ResultBox" << QRect(216, 40, 193, 297) << "";
        QTest::newRow("Edit1") << "korvane::InputField" << QRect(416, 256, 161, 21) << "Введите адрес сайта";
        QTest::newRow("Edit2") << "korvane::InputField" << QRect(416, 280, 161, 21) << "Введите IP";
        QTest::newRow("Edit3") << "korvane::InputField" << QRect(416, 304, 161, 21) << "Введите порт";
        const char* captions[] = {"GameTracker.com - 560x95", "GameTracker.com - 350x20", "GameTracker.com - 160x300",
                                  "MadFrager.ru - 576x128",   "MadFrager.ru - 350x19",    "MadFrager.ru - 160x300",
                                  "MadFrager.ru - 350x40",    "CS-Master.ru - 161x121",   "CS-Master.ru - 350x57"};
        // The selectors stand 24 pixels apart from y = 40: the ninth is at 40 + 24 * 8 = 232 and
        // ends at 249, above the site field at 256.
        for (int n = 1; n <= 9; ++n) {
            const QByteArray name = "RadioButton" + QByteArray::number(n);
            QTest::newRow(name) << "QRadioButton" << QRect(416, 40 + 24 * (n - 1), 161, 17) << captions[n - 1];
        }
    }

    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QWidget* widget = control(QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(widget->parentWidget(), m_form.get());
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        QCOMPARE(widget->geometry(), geometry);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            shown = edit->text();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            shown = memo->toPlainText();
        // A control of none of these kinds leaves shown empty, which is what the preview's row
        // expects.
        QCOMPARE(shown, text);
        // Every caption fits its control unclipped.
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            // The style says how much of the button is left for the caption beside the circle; it
            // differs from style to style, so it is asked and not assumed.
            const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            QVERIFY2(radio->fontMetrics().horizontalAdvance(text) <= contents.width(), qPrintable(text));
        }
    }
};

// The application object has to exist before a widget is made and to outlive the last one.
// Declared first, it is destroyed last. qExec returns the number of failed tests, so the process
// ends with 0 when they passed.
int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "WindowTest.moc"
