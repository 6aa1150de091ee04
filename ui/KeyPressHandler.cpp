#include "KeyPressHandler.h"

#include "HandlerFailures.h"

#include <QKeyEvent>
#include <QWidget>

namespace korvane {

KeyPressHandler::KeyPressHandler(QWidget* widget, Handler handler)
    : QObject(widget)
    , m_handler(std::move(handler))
{
    // Typed characters must arrive as key presses; an input method would commit text around us.
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    widget->installEventFilter(this);
}

bool KeyPressHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);

    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const QString text = keyEvent->text();
    const bool focusKey = (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab)
                          && !(keyEvent->modifiers() & Qt::ControlModifier);
    // Delete reports "\x7f" here, but it is an editing key, not a typed character.
    if (text.isEmpty() || focusKey || keyEvent->key() == Qt::Key_Delete)
        return false;

    const QByteArray bytes = text.toLocal8Bit();
    // A character with no single-byte form cannot pass a filter of 8-bit codes.
    char key = bytes.size() == 1 ? bytes.front() : '\0';
    if (key != '\0') {
        bool handled = false;
        guarded([&] {
            m_handler(key);
            handled = true;
        });
        // A handler that failed has not let the keystroke through.
        if (!handled)
            key = '\0';
    }
    return key == '\0';
}

} // namespace korvane
