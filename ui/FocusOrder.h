#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace korvane {

// The window's keyboard navigation, in the stored tab order rather than Qt's chain:
// Tab and Shift+Tab visit the tab stops, where a radio button is a tab stop only while checked;
// the arrow keys on push buttons and radio buttons move to the next or previous control, tab stop
// or not. Both wrap at the ends. A radio button reached by an arrow becomes the checked one, as a
// radio button that takes the focus from the keyboard does on the desktop.
class FocusOrder final : public QObject {
    Q_DISABLE_COPY_MOVE(FocusOrder)
public:
    FocusOrder(QWidget* window, const QList<QWidget*>& controls);

    // Moves the focus one tab stop on; false when no control can take it.
    bool moveTab(bool forward);

    // The control of the order that holds the focus (or a child of it), or nullptr.
    QWidget* focusedControl() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isTabStop(QWidget* control) const;
    bool moveFrom(QWidget* from, bool forward, bool tabStopsOnly);

    QList<QPointer<QWidget>> m_controls;
};

} // namespace korvane
