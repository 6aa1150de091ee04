// What a field takes, on every way text comes in: the start of a text that does not fit, as much
// as fits, the user told so at the field, and Создать writing the line for exactly what the field
// then holds. Run offscreen and, for the middle click, in an X server (field_bound_x11).
#include "FieldRoutes.h"
#include "FormTest.h"

#include "banner/BannerCatalogue.h"
#include "banner/Snippet.h"
#include "ui/InputField.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>

using namespace korvane;

namespace {

constexpr int bound = InputField::lengthLimit;

const QString limitNotice = QStringLiteral("В поле помещается не больше 2\u00A0097\u00A0152 знаков.");

// length characters of what the field takes: an address for the site, digits for the others.
QString textFor(const QString& field, qsizetype length)
{
    if (field == QLatin1String("Edit1")) {
        QString address = QStringLiteral("http://example.org/");
        address.append(QString(std::max<qsizetype>(0, length - address.size()), u'w'));
        address.truncate(length);
        return address;
    }
    QString digits = QStringLiteral("1234567890").repeated(length / 10 + 1);
    digits.truncate(length);
    return digits;
}

} // namespace

class FieldBoundTest : public FormTest {
    Q_OBJECT

private:
    // The tool tip on show, or "<none>".
    static QString shownTip() { return QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("<none>"); }

    QLineEdit* field(const QString& name) const { return control<QLineEdit>(name); }

    // Создать with every field as it is; the result file and box must then hold the line for
    // exactly what the fields hold, byte for byte.
    void generateAndCompare()
    {
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
        const SnippetInputs inputs{field(QStringLiteral("Edit1"))->text().toLocal8Bit().toStdString(),
                                   field(QStringLiteral("Edit2"))->text().toLocal8Bit().toStdString(),
                                   field(QStringLiteral("Edit3"))->text().toLocal8Bit().toStdString()};
        const std::string line = buildSnippet(BannerCatalogue::at(1), inputs);
        // Compared without QCOMPARE, which would print megabytes on a mismatch.
        QVERIFY(fileBytes(resultPath()) == QByteArray::fromStdString(line + "\r\n"));
        QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText() == QString::fromStdString(line));
        QVERIFY(m_boxes.isEmpty());
    }

private slots:
    void init() { openForm(); }
    void cleanup()
    {
        QToolTip::hideText();
        closeForm();
    }

    // Each field, each way in: what was there before, how much is offered, and what the user is told.
    void aTextBeyondTheBoundIsCutAndTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QString>("told");
        const QString cut = QStringLiteral(
            "Вставлено только начало текста: в поле помещается не больше 2\u00A0097\u00A0152 "
            "знаков.\nНе поместилось знаков: 1\u00A0000 из 2\u00A0098\u00A0152.");
        const QString nothing = QStringLiteral("Текст не вставлен: в поле помещается не больше 2\u00A0097\u00A0152 "
                                               "знаков.\nНе поместилось знаков: 10 из 10.");
        for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
            for (const QString& route : fieldRoutes::all) {
                // Ctrl+V does nothing in the numeric fields: their key filter drops it.
                if (route == QLatin1String("ctrl-v") && qstrcmp(name, "Edit1") != 0)
                    continue;
                const QByteArray tag = QByteArray(name) + ' ' + route.toLatin1();
                if (route == QLatin1String("typed")) {
                    QTest::newRow(tag + " into a full field") << name << route << bound << 1 << limitNotice;
                    continue;
                }
                QTest::newRow(tag) << name << route << 0 << bound + 1000 << cut;
                QTest::newRow(tag + " into a full field") << name << route << bound << 10 << nothing;
            }
        }
    }

    void aTextBeyondTheBoundIsCutAndTold()
    {
        QFETCH(QString, name);
        QFETCH(QString, route);
        QFETCH(int, before);
        QFETCH(int, offered);
        QFETCH(QString, told);
        if (!fieldRoutes::available(route))
            QSKIP("no selection to paste from on this platform; field_bound_x11 runs it");
        QLineEdit* edit = field(name);
        const QString old = textFor(name, before);
        edit->setText(old);
        // Typed keys and the menu's Paste go in at the end; the paste keys replace a selection,
        // of which there is none.
        edit->setCursorPosition(before);
        const QString text = textFor(name, offered);
        fieldRoutes::offer(route, text);
        QVERIFY(fieldRoutes::enter(edit, route, text));

        QCOMPARE(edit->text().size(), bound);
        QVERIFY(edit->text() == (old + text).left(bound));
        QTRY_COMPARE(shownTip(), told);
        // The note stays the field's hint until its text changes.
        QCOMPARE(edit->toolTip(), told);
        generateAndCompare();
    }

    // A text that fits is pasted by Qt's own paste, in place of the selection, and nothing is said.
    void aTextThatFitsIsPastedWhole()
    {
        QLineEdit* edit = field(QStringLiteral("Edit1"));
        edit->setText(QStringLiteral("abc"));
        edit->selectAll();
        const QString text = textFor(QStringLiteral("Edit1"), bound);
        fieldRoutes::offer(QStringLiteral("ctrl-v"), text);
        QVERIFY(fieldRoutes::enter(edit, QStringLiteral("ctrl-v"), text));
        QVERIFY(edit->text() == text);
        QCOMPARE(shownTip(), QStringLiteral("<none>"));
        QCOMPARE(edit->toolTip(), QString());
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        generateAndCompare();
    }

    // A cut paste is one undo step, as Qt's own paste is: what was typed before it stays. A large
    // one starts the history afresh, so what was typed before it is the oldest state undo reaches.
    void aCutPasteIsUndoneAlone_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("offered");
        // Whether the history before the paste is forgotten.
        QTest::addColumn<bool>("afresh");
        QTest::newRow("a large paste into a short text") << 0 << bound << true;
        QTest::newRow("a few characters into a nearly full field") << bound - 5 << 10 << false;
    }

    void aCutPasteIsUndoneAlone()
    {
        QFETCH(int, before);
        QFETCH(int, offered);
        QFETCH(bool, afresh);
        QLineEdit* edit = field(QStringLiteral("Edit1"));
        edit->setText(textFor(QStringLiteral("Edit1"), before));
        edit->setFocus(Qt::MouseFocusReason);
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("ab"));
        const QString typed = edit->text();
        const QString text = textFor(QStringLiteral("Edit1"), offered);
        fieldRoutes::offer(QStringLiteral("ctrl-v"), text);
        QVERIFY(fieldRoutes::enter(edit, QStringLiteral("ctrl-v"), text));
        QVERIFY(edit->text() == (typed + text).left(bound));
        QTest::keyClick(edit, 'd');
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(edit->text() == typed);
        // The text changed: the note is no longer the field's hint.
        QCOMPARE(edit->toolTip(), QString());
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(edit->text() == (afresh ? typed : typed.left(before)));
    }

    // Large pastes one over the other keep one step to undo, not one each.
    void largePastesKeepOneUndoStep()
    {
        QLineEdit* edit = field(QStringLiteral("Edit1"));
        edit->setFocus(Qt::MouseFocusReason);
        const QString first = textFor(QStringLiteral("Edit1"), bound);
        const QString second = QString(bound, u'x');
        for (const QString& text : {first, second}) {
            edit->selectAll();
            fieldRoutes::offer(QStringLiteral("ctrl-v"), text);
            QVERIFY(fieldRoutes::enter(edit, QStringLiteral("ctrl-v"), text));
        }
        QVERIFY(edit->text() == second);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(edit->text() == first);
        QVERIFY(!edit->isUndoAvailable());
    }

    // Qt draws a field's whole text for every blink of its cursor: in a long field the cursor
    // stays lit, and the field is not painted again while nothing changes.
    void aLongFieldIsNotRepaintedForTheCursor()
    {
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                count += event->type() == QEvent::Paint;
                return false;
            }
        } paints;
        QLineEdit* edit = field(QStringLiteral("Edit1"));
        const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
        QVERIFY(flashTime > 0);
        edit->setText(textFor(QStringLiteral("Edit1"), InputField::largeEdit + 1));
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QTest::qWait(100);
        edit->installEventFilter(&paints);
        QTest::qWait(2 * flashTime);
        QCOMPARE(paints.count, 0);
        // Elsewhere, and in a short field, the cursor blinks as usual.
        control(QStringLiteral("Button1"))->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), flashTime);
        edit->setText(QStringLiteral("index.html"));
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QTRY_VERIFY(paints.count >= 2);
    }

    // The cut falls between characters, never inside a surrogate pair or a letter and its accent.
    void theCutKeepsWholeCharacters_data()
    {
        QTest::addColumn<QString>("across");
        // How much of it goes in, the bound falling after its first UTF-16 unit.
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("a character outside the BMP")
            << QStringLiteral("\U0001F600") << 0 << "6 из 2\u00A0097\u00A0157.";
        QTest::newRow("a letter and its accent") << QStringLiteral("e\u0301") << 0 << "6 из 2\u00A0097\u00A0157.";
        QTest::newRow("two Cyrillic letters") << QStringLiteral("жж") << 1 << "5 из 2\u00A0097\u00A0157.";
    }

    void theCutKeepsWholeCharacters()
    {
        QFETCH(QString, across);
        QFETCH(int, kept);
        QFETCH(QString, told);
        QLineEdit* edit = field(QStringLiteral("Edit1"));
        edit->clear();
        const QString start = textFor(QStringLiteral("Edit1"), bound - 1);
        const QString text = start + across + QStringLiteral("tail");
        fieldRoutes::offer(QStringLiteral("shift-insert"), text);
        QVERIFY(fieldRoutes::enter(edit, QStringLiteral("shift-insert"), text));
        QVERIFY(edit->text() == start + across.left(kept));
        QTRY_VERIFY(shownTip().endsWith(told));
        generateAndCompare();
    }
};

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    FieldBoundTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FieldBoundTest.moc"
