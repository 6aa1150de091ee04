// What a screen reader says of each control the user reaches, read through Qt's accessibility
// interface, where the desktop's accessibility bus reads it too: name, role, description and the
// label tied to it; the window as a frame, the selectors as one group, and what it hears after
// Создать without the focus leaving the button.
#include "FormTest.h"
#include "RecordingProxy.h"

#include "banner/BannerCatalogue.h"
#include "banner/Snippet.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

// Only to turn accessibility on without a screen reader, as the desktop's bridge does for one.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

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

// An event as a screen reader would get it, with what it says: an announcement's message, otherwise
// the name of its object at that moment.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    QString text;
};

QList<Heard> heard;

void hear(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    QString text = iface ? iface->text(QAccessible::Name) : QString();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        text = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
    heard.append({event->type(), event->object(), text});
}

// How the outcome of Создать reaches a screen reader: Qt 6.8 and later announce it; Qt 6.4 has no
// announcement, and the notification shows instead, read by its name.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
constexpr QAccessible::Event announced = QAccessible::Announcement;
#else
constexpr QAccessible::Event announced = QAccessible::ObjectShow;
#endif

} // namespace

class AccessibilityTest : public FormTest {
    Q_OBJECT

public:
    explicit AccessibilityTest(RecordingProxy& proxy)
        : m_proxy(proxy)
    {
    }

private:
    RecordingProxy& m_proxy;

    QAccessibleInterface* window() const { return QAccessible::queryAccessibleInterface(m_form.get()); }

    // The window's accessible children by role, name or object name.
    QStringList windowChildren() const
    {
        QStringList children;
        for (int i = 0; i < window()->childCount(); ++i) {
            QAccessibleInterface* child = window()->child(i);
            children << (child->object() ? child->object()->objectName() : child->text(QAccessible::Name));
        }
        return children;
    }

    QAccessibleInterface* childWithRole(QAccessible::Role role) const
    {
        for (int i = 0; i < window()->childCount(); ++i)
            if (window()->child(i)->role() == role)
                return window()->child(i);
        return nullptr;
    }

    // The texts of the notification's events of one type heard so far.
    static QStringList statusEvents(QAccessible::Event type)
    {
        QStringList texts;
        for (const Heard& event : heard)
            if (event.type == type && event.object && event.object->objectName() == "ResultStatus")
                texts << event.text;
        return texts;
    }
    static QStringList announcements() { return statusEvents(announced); }

private slots:
    void initTestCase()
    {
        // As when a screen reader runs; the test hears what it would be told.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
        QAccessible::installUpdateHandler(hear);
    }

    void init()
    {
        m_proxy.setAnswer(RecordingProxy::Answer::Image);
        openForm();
        heard.clear();
    }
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
        // Reached from the window, as the accessibility bus walks it; a selector through its group.
        QAccessibleInterface* parent = iface->parent();
        if (role == QAccessible::RadioButton) {
            QCOMPARE(parent->role(), QAccessible::Grouping);
            QVERIFY(parent->indexOfChild(iface) >= 0);
            parent = parent->parent();
        }
        QCOMPARE(parent->object(), m_form.get());
        QCOMPARE(
            parent->child(parent->indexOfChild(iface->role() == QAccessible::RadioButton ? iface->parent() : iface)),
            role == QAccessible::RadioButton ? iface->parent() : iface);
    }

    // A frame, as a main window is on the desktop, not an anonymous filler; its children in the
    // order of the form, the selectors as one group and the notification after the controls.
    void theWindowIsAFrame()
    {
        QCOMPARE(window()->role(), QAccessible::Window);
        QCOMPARE(window()->text(QAccessible::Name), QStringLiteral("Korvane by Quennick 1.0"));
        QCOMPARE(windowChildren(), (QStringList{"Label1", "Label2", "CppWebBrowser1", "Button1", "SelectorGroup",
                                                "Memo1", "Edit1", "Edit2", "Edit3", "ResultStatus"}));
    }

    // The nine selectors are one group of radio buttons, in catalogue order, so that a screen
    // reader can say "3 of 9"; choosing through it keeps them exclusive.
    void theSelectorsAreOneGroup()
    {
        QAccessibleInterface* group = childWithRole(QAccessible::Grouping);
        QVERIFY(group);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Вид баннера"));
        QCOMPARE(group->parent()->object(), m_form.get());
        QCOMPARE(group->childCount(), 9);
        QRect area;
        for (int i = 0; i < 9; ++i) {
            QAccessibleInterface* selector = group->child(i);
            QCOMPARE(selector->object()->objectName(), QStringLiteral("RadioButton%1").arg(i + 1));
            QCOMPARE(selector->role(), QAccessible::RadioButton);
            QCOMPARE(group->indexOfChild(selector), i);
            QCOMPARE(selector->parent(), group);
            QVERIFY(selector->state().checkable);
            QCOMPARE(bool(selector->state().checked), i == 0);
            area |= selector->rect();
        }
        QCOMPARE(group->rect(), area);
        QVERIFY(!group->state().invisible);

        QAccessibleInterface* third = group->child(2);
        QVERIFY(third->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        third->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(control<QRadioButton>(QStringLiteral("RadioButton3"))->isChecked());
        QVERIFY(!control<QRadioButton>(QStringLiteral("RadioButton1"))->isChecked());
        QVERIFY(third->state().checked);
        QVERIFY(!group->child(0)->state().checked);
        // Toggling the chosen one leaves it chosen, as a click on it does.
        third->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(control<QRadioButton>(QStringLiteral("RadioButton3"))->isChecked());

        control(QStringLiteral("RadioButton3"))->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(group->focusChild(), third);
    }

    // After Создать the focus stays on the button; a screen reader is told of the outcome by an
    // announcement (Qt 6.8 and later) or a notification that shows (Qt 6.4), naming the banner's state in the preview
    // and the line in the result box, and told again when the banner's state changes after.
    void generateIsAnnounced_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("state");
        QTest::newRow("banner shown") << int(RecordingProxy::Answer::Image) << "баннер показан";
        QTest::newRow("banner could not be had")
            << int(RecordingProxy::Answer::NotFound) << "баннер получить не удалось";
        QTest::newRow("still loading") << int(RecordingProxy::Answer::Stall) << "баннер ещё загружается";
    }

    void generateIsAnnounced()
    {
        QFETCH(int, answer);
        QFETCH(QString, state);
        m_proxy.setAnswer(RecordingProxy::Answer(answer));
        QAccessibleInterface* status = childWithRole(QAccessible::Notification);
        QVERIFY(status);
        QVERIFY(status->state().invisible);
        QCOMPARE(status->text(QAccessible::Name), QString());

        control<QLineEdit>(QStringLiteral("Edit1"))->setText(QStringLiteral("index.html"));
        control<QLineEdit>(QStringLiteral("Edit2"))->setText(QStringLiteral("10.0.0.5"));
        control<QLineEdit>(QStringLiteral("Edit3"))->setText(QStringLiteral("27015"));
        auto* button = control(QStringLiteral("Button1"));
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        const QString line = control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText();
        QVERIFY(line.startsWith(QStringLiteral("<a href=\"index.html\"")));
        const QString expected = QStringLiteral("Пример: %1. Результат: %2").arg(state, line);

        QTRY_VERIFY_WITH_TIMEOUT(!announcements().isEmpty() && announcements().last() == expected, 10000);
        // Nothing more to come: a stalled banner stays loading.
        QTest::qWait(RecordingProxy::Answer(answer) == RecordingProxy::Answer::Stall ? 1000 : 200);
        QCOMPARE(announcements().last(), expected);
        QCOMPARE(status->text(QAccessible::Name), expected);
        QVERIFY(!status->state().invisible);
        QVERIFY(announcements().size() <= 2);
        if (announcements().size() == 2)
            QCOMPARE(announcements().first(),
                     QStringLiteral("Пример: баннер ещё загружается. Результат: %1").arg(line));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Said once: the notification showing is not spoken besides the announcement.
        QCOMPARE(statusEvents(QAccessible::ObjectShow), QStringList());
#endif
        QVERIFY(button->hasFocus());
        QCOMPARE(window()->focusChild()->object(), button);

        // The same outcome again is news again.
        const qsizetype before = announcements().size();
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(announcements().size() > before);
        QTRY_COMPARE(announcements().last(), expected);
    }

    // A line too long to listen to is spoken up to a bound; the result box holds it whole.
    void aLongLineIsSpokenInPart()
    {
        const QString site = QStringLiteral("http://example.org/") + QString(2000, u'w');
        control<QLineEdit>(QStringLiteral("Edit1"))->setText(site);
        control(QStringLiteral("Button1"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control(QStringLiteral("Button1")), Qt::Key_Space);
        const QString line = control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText();
        QVERIFY(line.contains(site));
        QTRY_VERIFY_WITH_TIMEOUT(
            !announcements().isEmpty() && announcements().last().contains(QStringLiteral("показан")), 10000);
        QCOMPARE(announcements().last(),
                 QStringLiteral("Пример: баннер показан. Результат: ") + line.left(500) + QChar(0x2026));
    }

    // A control added later without a name would be read out as its content alone. The headings
    // are read out as the text they show.
    void everyControlButTheHeadingsHasAName()
    {
        int named = 0;
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < window()->childCount(); ++i)
            children << window()->child(i);
        while (!children.isEmpty()) {
            QAccessibleInterface* child = children.takeFirst();
            if (qobject_cast<QLabel*>(child->object()))
                continue;
            QVERIFY2(!child->text(QAccessible::Name).isEmpty() || child->role() == QAccessible::Notification,
                     qPrintable(child->object()->objectName()));
            // The group is named, and so is each selector in it. The notification has nothing to
            // say before the first Создать, and is not shown.
            if (child->role() == QAccessible::Grouping) {
                for (int i = 0; i < child->childCount(); ++i)
                    children << child->child(i);
            } else if (child->role() == QAccessible::Notification) {
                QVERIFY(child->state().invisible);
            } else {
                ++named;
            }
        }
        QCOMPARE(named, 15);
    }
};

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    RecordingProxy proxy;
    // The desktop's proxy setting, which the preview follows as a browser does.
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    qunsetenv("no_proxy");
    AccessibilityTest test(proxy);
    return QTest::qExec(&test, argc, argv);
}
#include "AccessibilityTest.moc"
