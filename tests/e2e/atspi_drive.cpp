// Drives a running program through the desktop's accessibility bus (AT-SPI) as a screen reader
// does: a control is found by the name a screen reader speaks, then its text is set or read, or
// one of its actions run. No keyboard or mouse is involved, so it works where there is none, as on
// a headless Wayland compositor. Waits up to 30 s for the program and the control to appear.
//
// Usage: atspi_drive screen-reader               starts the session's accessibility bus and says
//                                               that a screen reader runs, as one does at its start
//        atspi_drive APP set NAME TEXT          sets the text of the control named NAME
//        atspi_drive APP action NAME ACTION     runs its action ACTION (e.g. Press, Toggle)
//        atspi_drive APP text NAME              prints its text
//        atspi_drive APP list                   prints each control's role and name, a line each
//        atspi_drive APP hear SECONDS           asks to be told of objects that show and of
//                                               announcements, as a screen reader does, and prints
//                                               for SECONDS, a line each, the role and name of each
//                                               object of APP that shows, and "announcement", its
//                                               politeness and its text for each one APP makes
// APP is the application's accessible name.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

struct Node {
    QString service;
    QString path;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "atspi_drive: %s\n", qPrintable(message));
    std::exit(1);
}

QDBusMessage callSession(const QString& interface, const QString& method, const QVariantList& arguments = {})
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        fail(QStringLiteral("no session bus: %1").arg(session.lastError().message()));
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                                                          QStringLiteral("/org/a11y/bus"), interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = session.call(message);
    if (reply.type() != QDBusMessage::ReplyMessage)
        fail(QStringLiteral("the accessibility bus: %1").arg(reply.errorMessage()));
    return reply;
}

// Asks the session for its accessibility bus; the first asker starts it.
QString accessibilityBusAddress()
{
    return callSession(QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")).arguments().value(0).toString();
}

// Programs that start from now on offer their controls on the accessibility bus.
void announceScreenReader()
{
    accessibilityBusAddress();
    callSession(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                {QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled"),
                 QVariant::fromValue(QDBusVariant(true))});
}

// Hands each D-Bus signal it is connected to on to a function.
class Listener : public QObject {
    Q_OBJECT

public:
    explicit Listener(std::function<void(const QDBusMessage&)> handle)
        : m_handle(std::move(handle))
    {
    }

public slots:
    void receive(const QDBusMessage& message) { m_handle(message); }

private:
    std::function<void(const QDBusMessage&)> m_handle;
};

class Bus {
public:
    Bus()
        : m_connection(QDBusConnection::connectToBus(accessibilityBusAddress(), QStringLiteral("a11y")))
    {
        if (!m_connection.isConnected())
            fail(QStringLiteral("cannot connect to the accessibility bus: %1").arg(m_connection.lastError().message()));
    }

    QDBusMessage call(const Node& node, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        return m_connection.call(message, QDBus::Block, 5000);
    }

    QVariant property(const Node& node, const QString& interface, const QString& name)
    {
        const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {interface, name});
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant()
                                                          : QVariant();
    }

    QString name(const Node& node) { return property(node, accessibleInterface, QStringLiteral("Name")).toString(); }

    QString role(const Node& node)
    {
        return call(node, accessibleInterface, QStringLiteral("GetRoleName")).arguments().value(0).toString();
    }

    QList<Node> children(const Node& node)
    {
        const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetChildren"));
        QList<Node> nodes;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return nodes;
        const auto list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            nodes.append({service, path.path()});
        }
        list.endArray();
        return nodes;
    }

    // The nodes below node, depth first, with their depth; deep enough for a window's controls.
    void walk(const Node& node, const std::function<void(const Node&, int)>& visit, int depth = 0)
    {
        if (depth > 8)
            return;
        for (const Node& child : children(node)) {
            visit(child, depth);
            walk(child, visit, depth + 1);
        }
    }

    std::optional<Node> application(const QString& appName)
    {
        const Node desktop{QStringLiteral("org.a11y.atspi.Registry"),
                           QStringLiteral("/org/a11y/atspi/accessible/root")};
        for (const Node& app : children(desktop))
            if (name(app) == appName)
                return app;
        return std::nullopt;
    }

    // The one control of the application with the accessible name, once it is there.
    Node control(const QString& appName, const QString& controlName)
    {
        const QDeadlineTimer deadline(30000);
        QString problem = QStringLiteral("no application named '%1'").arg(appName);
        do {
            if (const std::optional<Node> app = application(appName)) {
                QList<Node> found;
                walk(*app, [&](const Node& node, int) {
                    if (name(node) == controlName)
                        found.append(node);
                });
                if (found.size() == 1)
                    return found.front();
                problem = QStringLiteral("%1 controls named '%2'").arg(found.size()).arg(controlName);
            }
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        fail(problem);
    }

    void run(const QString& appName, const QString& controlName, const QString& actionName)
    {
        const Node node = control(appName, controlName);
        const QString interface = QStringLiteral("org.a11y.atspi.Action");
        const int count = property(node, interface, QStringLiteral("NActions")).toInt();
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << call(node, interface, QStringLiteral("GetName"), {i}).arguments().value(0).toString();
            if (names.back() == actionName) {
                const QDBusMessage reply = call(node, interface, QStringLiteral("DoAction"), {i});
                if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
                    fail(QStringLiteral("'%1' refused %2 %3").arg(controlName, actionName, reply.errorMessage()));
                return;
            }
        }
        fail(QStringLiteral("'%1' has no action %2, only: %3").arg(controlName, actionName, names.join(u',')));
    }

    void setText(const QString& appName, const QString& controlName, const QString& text)
    {
        const QDBusMessage reply = call(control(appName, controlName), QStringLiteral("org.a11y.atspi.EditableText"),
                                        QStringLiteral("SetTextContents"), {text});
        if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
            fail(QStringLiteral("cannot set the text of '%1' %2").arg(controlName, reply.errorMessage()));
    }

    QString text(const QString& appName, const QString& controlName)
    {
        const Node node = control(appName, controlName);
        const QString interface = QStringLiteral("org.a11y.atspi.Text");
        const int count = property(node, interface, QStringLiteral("CharacterCount")).toInt();
        const QDBusMessage reply = call(node, interface, QStringLiteral("GetText"), {0, count});
        if (reply.type() != QDBusMessage::ReplyMessage)
            fail(QStringLiteral("cannot read the text of '%1': %2").arg(controlName, reply.errorMessage()));
        return reply.arguments().value(0).toString();
    }

    void list(const QString& appName)
    {
        const QDeadlineTimer deadline(30000);
        std::optional<Node> app;
        while (!(app = application(appName)) && !deadline.hasExpired())
            QThread::msleep(100);
        if (!app)
            fail(QStringLiteral("no application named '%1'").arg(appName));
        walk(*app, [this](const Node& node, int depth) {
            std::printf("%s%s\t%s\n", qPrintable(QString(depth * 2, u' ')), qPrintable(role(node)),
                        qPrintable(name(node)));
        });
    }

    // Registers for the events a screen reader needs to hear objects that show (notifications) and
    // announcements, then prints "ROLE<tab>NAME" of each object of the application that shows, and
    // "announcement<tab>POLITENESS<tab>TEXT" of each announcement it makes (AT-SPI 2.46 and later;
    // Qt 6.8 makes them).
    void hear(const QString& appName, int seconds)
    {
        const Node registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry")};
        for (const QString& event :
             {QStringLiteral("Object:StateChanged:Showing"), QStringLiteral("Object:Announcement")}) {
            const QDBusMessage reply = call(registry, QStringLiteral("org.a11y.atspi.Registry"),
                                            QStringLiteral("RegisterEvent"), {event, QStringList(), QString()});
            if (reply.type() != QDBusMessage::ReplyMessage)
                fail(QStringLiteral("cannot register for events: %1").arg(reply.errorMessage()));
        }
        Listener listener([this, appName](const QDBusMessage& event) {
            const QVariantList arguments = event.arguments();
            const std::optional<Node> app = application(appName);
            if (!app || event.service() != app->service)
                return;
            if (event.member() == QStringLiteral("Announcement")) {
                // Detail, politeness (AT-SPI's live setting: 1 polite, 2 assertive), 0, the text.
                const QString text = arguments.value(3).value<QDBusVariant>().variant().toString();
                std::printf("announcement\t%d\t%s\n", arguments.value(1).toInt(), qPrintable(text));
                std::fflush(stdout);
                return;
            }
            if (arguments.value(0).toString() != QStringLiteral("showing") || arguments.value(1).toInt() != 1)
                return;
            const Node source{event.service(), event.path()};
            std::printf("%s\t%s\n", qPrintable(role(source)), qPrintable(name(source)));
            std::fflush(stdout);
        });
        for (const QString& member : {QStringLiteral("StateChanged"), QStringLiteral("Announcement")})
            m_connection.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), member, &listener,
                                 SLOT(receive(QDBusMessage)));
        std::printf("listening\n");
        std::fflush(stdout);
        QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
        qApp->exec();
    }

private:
    QDBusConnection m_connection;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const auto usage = [] {
        fail(QStringLiteral("usage: atspi_drive screen-reader | APP set|action|text|list|hear ..."));
    };
    if (args.size() == 1 && args[0] == QStringLiteral("screen-reader")) {
        announceScreenReader();
        return 0;
    }
    if (args.size() < 2)
        usage();
    Bus bus;
    const QString& command = args[1];
    if (command == QStringLiteral("set") && args.size() == 4)
        bus.setText(args[0], args[2], args[3]);
    else if (command == QStringLiteral("action") && args.size() == 4)
        bus.run(args[0], args[2], args[3]);
    else if (command == QStringLiteral("text") && args.size() == 3)
        std::printf("%s\n", qPrintable(bus.text(args[0], args[2])));
    else if (command == QStringLiteral("list") && args.size() == 2)
        bus.list(args[0]);
    else if (command == QStringLiteral("hear") && args.size() == 3)
        bus.hear(args[0], args[2].toInt());
    else
        usage();
    return 0;
}

#include "atspi_drive.moc"
