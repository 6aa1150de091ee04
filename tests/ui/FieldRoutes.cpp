#include "FieldRoutes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace fieldRoutes {

bool available(const QString& route)
{
    return route != QLatin1String("middle-click") || QGuiApplication::clipboard()->supportsSelection();
}

void offer(const QString& route, const QString& text)
{
    if (route == QLatin1String("middle-click"))
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    else if (route != QLatin1String("drop") && route != QLatin1String("typed"))
        QGuiApplication::clipboard()->setText(text);
}

bool enter(QLineEdit* field, const QString& route, const QString& text)
{
    const QPoint centre = field->rect().center();
    field->setFocus(Qt::MouseFocusReason);
    if (route == QLatin1String("ctrl-v")) {
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else if (route == QLatin1String("shift-insert")) {
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (route == QLatin1String("middle-click")) {
        QTest::mouseClick(field, Qt::MiddleButton, {}, centre);
    } else if (route == QLatin1String("menu")) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, field->mapToGlobal(centre));
        QApplication::sendEvent(field, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* paste = menu ? menu->findChild<QAction*>(QStringLiteral("edit-paste")) : nullptr;
        if (!paste)
            return false;
        // As a menu does with the entry chosen: it closes, then runs it. The offscreen platform
        // gives the menu's window the focus late and keeps it there once the menu has gone; a
        // desktop gives it back to the window. A change of it would hide a tool tip shown
        // meanwhile, so the focus is where a desktop would put it before Paste runs.
        // (On X11 the menu never has it: the wait ends there after half a second.)
        static_cast<void>(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == menu->windowHandle(); }, 500));
        menu->hide();
        QWidget* window = field->window();
        window->activateWindow();
        if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }))
            return false;
        paste->trigger();
    } else if (route == QLatin1String("drop")) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enterEvent(centre, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(field, &enterEvent);
        QDragMoveEvent move(centre, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(field, &move);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(field, &drop);
        return drop.isAccepted();
    } else if (route == QLatin1String("typed")) {
        QTest::keyClicks(field, text);
    } else {
        return false;
    }
    return true;
}

} // namespace fieldRoutes
