// The "copy as" entries of the result box's context menu, driven through the window.
#include "FormTest.h"

#include "app/Application.h"
#include "ui/ErrorBox.h"
#include "ui/ResultContextMenu.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <memory>

using namespace korvane;

namespace {

// Drives the result box's context menu and its copy entries through a real form window and
// compares the clipboard with what the box and the result file hold. A typical test fills the
// three address fields, clicks the generate button, then triggers a menu entry or a key and reads
// the clipboard back. The form is opened before and closed after every test function and data row,
// while the clipboard is shared by the whole run, so the helpers put a marker text on it before
// copying. The array holds the object names of the added entries in menu order, which the order
// checks rely on.
const char* const copyEntries[] = {copyAsBBCodeName, copyAsMarkdownName, copyImageAddressName};

} // namespace

class CopyAsTest : public FormTest {
    Q_OBJECT

private:
    // Kept as a member because the timer callback fills it while the test function is still
    // blocked inside sendEvent.
    QStringList m_popupEntries; // object names of the entries of the menu that popped up

    // Only sets the fields; the tests rely on the shown line and the copied forms staying as they
    // were until generate() is called.
    void fill(const QString& site, const QString& ip, const QString& port)
    {
        control<QLineEdit>(QStringLiteral("Edit1"))->setText(site);
        control<QLineEdit>(QStringLiteral("Edit2"))->setText(ip);
        control<QLineEdit>(QStringLiteral("Edit3"))->setText(port);
    }

    // QTest delivers the click synchronously, so the result box can be read as soon as this
    // returns.
    void generate() { QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton); }

    // What the entry puts on the clipboard, through a menu built as a right click builds it.
    QString copied(const char* entry)
    {
        // The test owns the returned menu and deletes it on leaving the helper, so every call
        // examines a newly built one.
        const std::unique_ptr<QMenu> menu(m_form->createMemo1ContextMenu());
        auto* action = menu->findChild<QAction*>(QString::fromLatin1(entry));
        // QVERIFY and QCOMPARE return without a value and so cannot be used in a function
        // returning QString; qFatal stops the run instead.
        if (!action)
            qFatal("no entry %s", entry);
        // Triggering a disabled action does nothing, so this case gets its own marker, and the
        // clipboard is left alone.
        if (!action->isEnabled())
            return QStringLiteral("<disabled>");
        // If the entry copies nothing, this marker comes back instead of text left by an earlier
        // copy, which could pass for a correct result.
        QApplication::clipboard()->setText(QStringLiteral("<untouched>"));
        action->trigger();
        return QApplication::clipboard()->text();
    }

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void theMenuKeepsTheStandardEntriesAndAddsThreeAfterThem()
    {
        // With this policy Qt emits customContextMenuRequested instead of opening the box's
        // built-in menu.
        QCOMPARE(control(QStringLiteral("Memo1"))->contextMenuPolicy(), Qt::CustomContextMenu);
        const std::unique_ptr<QMenu> menu(m_form->createMemo1ContextMenu());
        // The standard entries are looked up by object name, which does not depend on the language
        // of their texts.
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("edit-copy")));
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("select-all")));
        const QList<QAction*> actions = menu->actions();
        // More than three actions means that something precedes the added ones, and it keeps the
        // index below in range.
        QVERIFY(actions.size() > 3);
        const QStringList texts{QStringLiteral("Копировать как BBCode"), QStringLiteral("Копировать как Markdown"),
                                QStringLiteral("Копировать адрес картинки")};
        for (int i = 0; i < 3; ++i) {
            // Counts from the end: in a menu of ten actions the loop looks at 7, 8 and 9.
            QAction* action = actions[actions.size() - 3 + i];
            QCOMPARE(action->objectName(), QString::fromLatin1(copyEntries[i]));
            QCOMPARE(action->text(), texts[i]);
        }
    }

    void aContextMenuEventOnTheBoxPopsUpThatMenu()
    {
        m_popupEntries.clear();
        // Runs inside the menu's own loop: note its entries, then close it as Escape would.
        QTimer::singleShot(0, this, [this] {
            // The timer is queued before the event is sent because the menu's loop blocks
            // sendEvent until the menu closes. If no menu is up, the list stays empty and the
            // check for edit-copy fails.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    m_popupEntries << action->objectName();
                menu->close();
            }
        });
        // A scroll area gets its mouse and context menu events through the viewport, so the event
        // goes there, with the same point given in local and in global coordinates.
        QWidget* viewport = control<QPlainTextEdit>(QStringLiteral("Memo1"))->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        QVERIFY(m_popupEntries.contains(QStringLiteral("edit-copy")));
        QCOMPARE(m_popupEntries.mid(m_popupEntries.size() - 3),
                 (QStringList{copyAsBBCodeName, copyAsMarkdownName, copyImageAddressName}));
    }

    // Copy (Ctrl+C, or Copy in the menu) offers the selection as plain text alone, exactly as the
    // result file holds it: no HTML flavour with the code escaped, no Markdown one broken into lines.
    // A selection is given by its start and length in the line, or -1 for the whole line.
    // clang-format off
    void copyGivesTheSelectionAsTheFileHoldsIt_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("how");
        const QString longAddress = QStringLiteral("http://example.org/") + QStringLiteral("very/long/path/").repeated(40);
        const QString hostile = QStringLiteral("<b>\"Жук\" & 'co'</b> &amp; <script>alert(1)</script>");
        // Each case runs once per way of copying, giving tags such as "part of it by menu"; both
        // ways must put the same thing on the clipboard.
        for (const QString& how : {QStringLiteral("Ctrl+C"), QStringLiteral("menu")}) {
            const QByteArray by = " by " + how.toLatin1();
            QTest::newRow("whole line" + by) << "index.html" << 0 << -1 << how;
            // The text <a href=" takes nine characters, so position 9 is the first of the address,
            // and 20 characters from there give index.html" target=" with the quotes included.
            QTest::newRow("part of it" + by) << "index.html" << 9 << 20 << how;
            QTest::newRow("hostile text" + by) << hostile << 0 << -1 << how;
            QTest::newRow("part of the hostile text" + by) << hostile << 9 << 30 << how;
            QTest::newRow("Cyrillic" + by) << QStringLiteral("сайт.рф/страница") << 0 << -1 << how;
            QTest::newRow("a long address" + by) << longAddress << 0 << -1 << how;
            QTest::newRow("LF in the address" + by) << QStringLiteral("a\nb") << 0 << -1 << how;
            QTest::newRow("CR LF in the address" + by) << QStringLiteral("a\r\nb") << 0 << -1 << how;
            QTest::newRow("CR in the address" + by) << QStringLiteral("a\rb") << 0 << -1 << how;
            // Qt's text document uses the first three characters as breaks of its own, and its
            // plain text export changes them and the no-break space. The row shows whether a copy
            // still matches the file.
            QTest::newRow("separators in the address" + by) << QStringLiteral("a\u2029b\u2028c\uFDD0d\u00A0e") << 0 << -1 << how;
            // With the address starting at 9, position 10 is the b, so three characters take in b,
            // the LF and c.
            QTest::newRow("across an LF" + by) << QStringLiteral("ab\ncd") << 10 << 3 << how;
        }
    }
    // clang-format on

    void copyGivesTheSelectionAsTheFileHoldsIt()
    {
        QFETCH(QString, site);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, how);
        fill(site, QStringLiteral("10.0.0.5"), QStringLiteral("27015"));
        generate();
        const QByteArray file = fileBytes(resultPath());
        QVERIFY(file.endsWith("\r\n"));
        // Only the closing CR LF is cut off; breaks that belong to the address stay in the
        // expected text.
        const QString line = QString::fromUtf8(file.chopped(2));
        const QString expected = length < 0 ? line : line.mid(start, length);

        auto* memo = control<QPlainTextEdit>(QStringLiteral("Memo1"));
        memo->setFocus(Qt::OtherFocusReason);
        if (length < 0) {
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        } else {
            // The box shows each break inside the line as the start of a new line, one position.
            QTextCursor cursor(memo->document());
            cursor.setPosition(start);
            // The first call sets the anchor, and this one moves only the cursor's end: start 9
            // and length 20 select positions 9 to 29. The same numbers cut the expected text out
            // of the file's line.
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        }
        QApplication::clipboard()->setText(QStringLiteral("<untouched>"));
        if (how == "Ctrl+C") {
            QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        } else {
            const std::unique_ptr<QMenu> menu(m_form->createMemo1ContextMenu());
            menu->findChild<QAction*>(QStringLiteral("edit-copy"))->trigger();
        }
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied);
        // The list must match exactly, so an additional HTML or Markdown format fails the test
        // even when the plain text is right.
        QCOMPARE(copied->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(copied->data(QStringLiteral("text/plain")), expected.toUtf8());
        QCOMPARE(copied->text(), expected);
        // Copying must not rewrite the result file.
        QCOMPARE(fileBytes(resultPath()), file);
    }

    void theEntriesAreDisabledBeforeAnyGenerate()
    {
        // The fields are filled to show that valid input alone does not enable the entries; a
        // generated line is needed.
        fill(QStringLiteral("index.html"), QStringLiteral("10.0.0.5"), QStringLiteral("27015"));
        for (const char* entry : copyEntries)
            QCOMPARE(copied(entry), QStringLiteral("<disabled>"));
    }

    void eachEntryCopiesTheFormOfTheShownLine_data()
    {
        // Counted from 1, as in the RadioButton object names.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("bbcode");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("image");
        QTest::newRow("GameTracker 560x95")
            << 1
            << "[url=index.html][img]http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png[/img][/url]"
            << "[![GameTracker.com - 560x95](http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png)](index.html)"
            << "http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png";
        // Here the port follows a slash, whereas the other two rows join it to the IP with a
        // colon.
        QTest::newRow("MadFrager 350x19")
            << 5 << "[url=index.html][img]http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg[/img][/url]"
            << "[![MadFrager.ru - 350x19](http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg)](index.html)"
            << "http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg";
        QTest::newRow("CS-Master 161x121")
            << 8 << "[url=index.html][img]http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif[/img][/url]"
            << "[![CS-Master.ru - 161x121](http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif)](index.html)"
            << "http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif";
    }

    void eachEntryCopiesTheFormOfTheShownLine()
    {
        QFETCH(int, position);
        QFETCH(QString, bbcode);
        QFETCH(QString, markdown);
        QFETCH(QString, image);
        control<QRadioButton>(QStringLiteral("RadioButton%1").arg(position))->setChecked(true);
        fill(QStringLiteral("index.html"), QStringLiteral("10.0.0.5"), QStringLiteral("27015"));
        generate();
        QCOMPARE(copied(copyAsBBCodeName), bbcode);
        QCOMPARE(copied(copyAsMarkdownName), markdown);
        QCOMPARE(copied(copyImageAddressName), image);
    }

    void addressesAreEncodedInTheFormsButNotInTheLine()
    {
        // A bare ] would end the BBCode tag early, and a bare ) the Markdown link. In the copied
        // form the space becomes %20, [ becomes %5B and ( becomes %28, each Cyrillic letter
        // becomes two UTF-8 bytes, and the slash stays.
        fill(QStringLiteral("мой сайт/[1](2)"), QStringLiteral("10.0.0.5"), QStringLiteral("27015"));
        generate();
        QCOMPARE(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText(),
                 QStringLiteral("<a href=\"мой сайт/[1](2)\" target=\"_blank\"><img src=\"http://cache.gametracker.com/"
                                "server_info/10.0.0.5:27015/b_560_95_1.png\" border=\"0\" width=\"560\" height=\"95\" "
                                "alt=\"\"/></a>"));
        QCOMPARE(copied(copyAsBBCodeName),
                 QStringLiteral("[url=%D0%BC%D0%BE%D0%B9%20%D1%81%D0%B0%D0%B9%D1%82/%5B1%5D%282%29][img]"
                                "http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png[/img][/url]"));
    }

    void theEntriesChangeNothingButTheClipboard()
    {
        fill(QStringLiteral("index.html"), QStringLiteral("10.0.0.5"), QStringLiteral("27015"));
        generate();
        auto* memo = control<QPlainTextEdit>(QStringLiteral("Memo1"));
        // Box and file are recorded before the entries run, so that any side effect shows up in
        // the comparisons below.
        const QString shown = memo->toPlainText();
        const QByteArray file = fileBytes(resultPath());
        for (const char* entry : copyEntries)
            QVERIFY(copied(entry) != QStringLiteral("<untouched>"));
        QCOMPARE(memo->toPlainText(), shown);
        QCOMPARE(fileBytes(resultPath()), file);
        QCOMPARE(control<QLineEdit>(QStringLiteral("Edit1"))->text(), QStringLiteral("index.html"));
        QVERIFY(control<QRadioButton>(QStringLiteral("RadioButton1"))->isChecked());
    }

    void editingAfterGenerateDoesNotChangeWhatIsCopied()
    {
        fill(QStringLiteral("index.html"), QStringLiteral("10.0.0.5"), QStringLiteral("27015"));
        generate();
        QStringList before;
        for (const char* entry : copyEntries)
            before << copied(entry);

        // Every input and the banner kind change here, but without a click on the button, so the
        // copies must still describe the earlier line.
        fill(QStringLiteral("other.html"), QStringLiteral("192.168.1.1"), QStringLiteral("1"));
        control<QRadioButton>(QStringLiteral("RadioButton9"))->setChecked(true);
        QStringList after;
        for (const char* entry : copyEntries)
            after << copied(entry);
        QCOMPARE(after, before);
        QVERIFY(after[0].contains(QStringLiteral("index.html")));

        // The next Generate takes the new inputs and kind.
        generate();
        QCOMPARE(copied(copyImageAddressName), QStringLiteral("http://cs-master.ru/userbar/192.168.1.1:1:cs16.gif"));
    }

    void aFailedWriteStillCopiesWhatTheBoxShows()
    {
        fill(QStringLiteral("index.html"), QStringLiteral("10.0.0.5"), QStringLiteral("27015"));
        generate();
        // Removal succeeds only if the first generate really wrote the file. The folder then takes
        // its path, and a folder cannot be opened for writing as a file.
        QVERIFY(QFile::remove(resultPath()));
        QVERIFY(QDir().mkdir(resultPath())); // a folder where the file belongs

        // A different address and port tell the new line from the one the box already showed.
        fill(QStringLiteral("index.html"), QStringLiteral("1.2.3.4"), QStringLiteral("27016"));
        generate();
        // The failed write must be reported in exactly one message box.
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText().contains("1.2.3.4:27016"));
        QCOMPARE(copied(copyImageAddressName),
                 QStringLiteral("http://cache.gametracker.com/server_info/1.2.3.4:27016/b_560_95_1.png"));
        // rmdir removes only an empty folder, so this also checks that nothing was written inside
        // it, and it frees the path again.
        QVERIFY(QDir().rmdir(resultPath()));
    }
};

int main(int argc, char** argv)
{
    // Widgets and the clipboard need the application object, so it is created first and destroyed
    // last.
    TestApplication app(argc, argv);
    CopyAsTest test;
    // qExec returns zero when all tests pass, which becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}
#include "CopyAsTest.moc"
