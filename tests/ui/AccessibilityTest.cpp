// What a screen reader says of each control the user reaches, read through Qt's accessibility
// interface, where the desktop's accessibility bus reads it too: name, role, description and the
// label tied to it.
#include "FormTest.h"

#include "banner/BannerCatalogue.h"
#include "banner/Snippet.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

using namespace korvane;

namespace {

// The object names of the controls that label the one behind iface.
QStringList labelNames(QAccessibleInterface* iface)
{
    QStringList names;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        names << label->object()->objectName();
    return names;
}

} // namespace

class AccessibilityTest : public FormTest {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("label");

        // clang-format off
        QTest::newRow("CppWebBrowser1") << "Пример" << QAccessible::StaticText << "Как баннер будет выглядеть на сайте" << "Label1";
        QTest::newRow("Button1") << "Создать" << QAccessible::Button << "" << "";
        QTest::newRow("Memo1") << "Результат" << QAccessible::EditableText << "HTML-код баннера для копирования" << "Label2";
        QTest::newRow("Edit1") << "Адрес сайта" << QAccessible::EditableText << "Адрес сайта, на который ведёт баннер" << "";
        QTest::newRow("Edit2") << "IP сервера" << QAccessible::EditableText << "IP-адрес игрового сервера: цифры и точки" << "";
        QTest::newRow("Edit3") << "Порт сервера" << QAccessible::EditableText << "Порт игрового сервера: цифры" << "";
        // clang-format on
        // A selector is heard by the caption it shows.
        for (const BannerKind& kind : BannerCatalogue::all())
            QTest::newRow(qPrintable(QStringLiteral("RadioButton%1").arg(kind.position)))
                << QString::fromLocal8Bit(bannerCaption(kind)) << QAccessible::RadioButton << ""
                << "";
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, description);
        QFETCH(QString, label);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(QTest::currentDataTag()));
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Description), description);
        QCOMPARE(labelNames(iface), label.isEmpty() ? QStringList() : QStringList{label});
        // Reached from the window, as the accessibility bus walks it.
        QCOMPARE(iface->parent()->object(), m_form.get());
    }

    // A control added later without a name would be read out as its content alone. The headings
    // are read out as the text they show.
    void everyControlButTheHeadingsHasAName()
    {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_form.get());
        int named = 0;
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface* child = window->child(i);
            if (qobject_cast<QLabel*>(child->object()))
                continue;
            ++named;
            QVERIFY2(!child->text(QAccessible::Name).isEmpty(), qPrintable(child->object()->objectName()));
        }
        QCOMPARE(named, 15);
    }
};

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "AccessibilityTest.moc"
