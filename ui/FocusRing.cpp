#include "FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace korvane {

FocusRing::FocusRing(QWidget* control)
    : QFocusFrame(control)
    , m_control(control)
{
    control->installEventFilter(this);
    // Above the control's own parts (its scroll bars show when the content is wider), whichever
    // of them shows or comes to the top later.
    for (QWidget* part : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (part != this)
            part->installEventFilter(this);
    follow();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control && (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange)) {
        raise();
    } else if (watched == m_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
            follow();
            break;
        default:
            break;
        }
    }
    return QFocusFrame::eventFilter(watched, event);
}

void FocusRing::follow()
{
    const QRect area = m_control->rect();
    setGeometry(area);
    // Only the ring is ours: the control's own painting underneath is never covered or redone.
    setMask(QRegion(area).subtracted(QRegion(area.adjusted(width, width, -width, -width))));
    setVisible(m_control->hasFocus());
    raise();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = m_control->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect area = rect();
    painter.fillRect(area.left(), area.top(), area.width(), width, colour);
    painter.fillRect(area.left(), area.bottom() - width + 1, area.width(), width, colour);
    painter.fillRect(area.left(), area.top(), width, area.height(), colour);
    painter.fillRect(area.right() - width + 1, area.top(), width, area.height(), colour);
}

} // namespace korvane
