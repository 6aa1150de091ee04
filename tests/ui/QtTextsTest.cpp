// Qt's own texts as the program shows them, those of the text boxes' context menus: in Russian when the user's language
// (KORVANE_EXPECTED_QT_TEXTS=ru) is Russian, in Qt's English otherwise (=en). Run with the language set from outside,
// as a user's desktop or Windows sets it: the program reads it as it starts.
#include "app/QtTexts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

class QtTextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textBoxMenu_data();
    void textBoxMenu();

private:
    bool russian() const { return qEnvironmentVariable("KORVANE_EXPECTED_QT_TEXTS") == QLatin1String("ru"); }
    bool m_installed = false;
};

void QtTextsTest::initTestCase()
{
    const QString expected = qEnvironmentVariable("KORVANE_EXPECTED_QT_TEXTS");
    QVERIFY2(expected == QLatin1String("ru") || expected == QLatin1String("en"),
             "set KORVANE_EXPECTED_QT_TEXTS to ru or en");
    m_installed = installQtTexts(*QCoreApplication::instance());
    // Qt has no English translation: English is its own text.
    QCOMPARE(m_installed, russian());
}

void QtTextsTest::textBoxMenu_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    // The entries of a line edit's menu, separators not counted.
    QTest::newRow("undo") << 0 << u"&Undo"_s << u"&Отменить действие"_s;
    QTest::newRow("redo") << 1 << u"&Redo"_s << u"&Повторить действие"_s;
    QTest::newRow("cut") << 2 << u"Cu&t"_s << u"&Вырезать"_s;
    QTest::newRow("copy") << 3 << u"&Copy"_s << u"&Копировать"_s;
    QTest::newRow("paste") << 4 << u"&Paste"_s << u"В&ставить"_s;
    QTest::newRow("delete") << 5 << u"Delete"_s << u"Удалить"_s;
    QTest::newRow("select all") << 6 << u"Select All"_s << u"Выделить всё"_s;
}

void QtTextsTest::textBoxMenu()
{
    QFETCH(int, index);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QLineEdit edit(QStringLiteral("text"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(index < texts.size(), qPrintable(texts.join(QLatin1String(" | "))));
    QCOMPARE(texts.at(index), this->russian() ? russian : english);
}

QTEST_MAIN(QtTextsTest)
#include "QtTextsTest.moc"
