/*
 * Steps through a stored list of controls and focuses the next one that can take it. moveTab()
 * starts from the control that has the focus now, the event filter from the button an arrow key
 * was pressed on; both end in moveFrom(), whose last flag tells the two kinds of move apart.
 */
#include "FocusOrder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>

namespace korvane {

FocusOrder::FocusOrder(QWidget* window, const QList<QWidget*>& controls)
    : QObject(window)
{
    // Only buttons are filtered, so a text field keeps its arrow keys for the caret.
    for (QWidget* control : controls) {
        m_controls.append(control);
        if (qobject_cast<QAbstractButton*>(control))
            control->installEventFilter(this);
    }
}

QWidget* FocusOrder::focusedControl() const
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        for (const auto& control : m_controls) {
            if (control == w)
                return w;
        }
    }
    return nullptr;
}

bool FocusOrder::isTabStop(QWidget* control) const
{
    if (auto* radio = qobject_cast<QRadioButton*>(control); radio && !radio->isChecked())
        return false;
    return true;
}

bool FocusOrder::moveTab(bool forward)
{
    return moveFrom(focusedControl(), forward, true);
}

bool FocusOrder::moveFrom(QWidget* from, bool forward, bool tabStopsOnly)
{
    const qsizetype count = m_controls.size();
    // With no starting control the index begins just outside the list, so the first step lands on
    // the first or the last entry.
    qsizetype index = from ? m_controls.indexOf(from) : (forward ? -1 : count);
    for (qsizetype step = 0; step < count; ++step) {
        // Adding count keeps the remainder from going negative: back from 0 among 5 controls is
        // (-1 + 5) % 5 = 4.
        index = ((forward ? index + 1 : index - 1) + count) % count;
        QWidget* candidate = m_controls[index];
        // A control destroyed meanwhile reads as null.
        if (!candidate || !candidate->isEnabled() || !candidate->isVisible())
            continue;
        if (tabStopsOnly && !isTabStop(candidate))
            continue;
        candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (auto* radio = qobject_cast<QRadioButton*>(candidate); radio && !tabStopsOnly)
            radio->setChecked(true);
        return true;
    }
    return false;
}

bool FocusOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, so it does not count as one.
        if ((keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (keyEvent->key()) {
            case Qt::Key_Right:
            case Qt::Key_Down:
                return moveFrom(static_cast<QWidget*>(watched), true, false);
            case Qt::Key_Left:
            case Qt::Key_Up:
                return moveFrom(static_cast<QWidget*>(watched), false, false);
            default:
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane
