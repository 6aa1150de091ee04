#include "InputField.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace korvane {
namespace {

QString number(qsizetype n)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(qlonglong(n));
}

// "не больше N знаков": the genitive after a number.
QString charactersGenitive(qsizetype n)
{
    return number(n) + (n % 10 == 1 && n % 100 != 11 ? QStringLiteral(" знака") : QStringLiteral(" знаков"));
}

QString limitNotice(qsizetype limit)
{
    return QStringLiteral("В поле помещается не больше %1.").arg(charactersGenitive(limit));
}

QString cutNotice(qsizetype limit, qsizetype offered, qsizetype kept)
{
    const QString what = kept > 0 ? QStringLiteral("Вставлено только начало текста")
                                  : QStringLiteral("Текст не вставлен");
    return QStringLiteral("%1: в поле помещается не больше %2.\nНе поместилось знаков: %3 из %4.")
        .arg(what, charactersGenitive(limit), number(offered - kept), number(offered));
}

// How much of the text goes in where room characters fit: whole characters only, so a surrogate
// pair or a letter with its accents is never split. A cluster is short, so the boundary is sought
// near the cut, not over the whole text.
qsizetype keptLength(const QString& text, qsizetype room)
{
    if (room >= text.size())
        return text.size();
    qsizetype from = std::max<qsizetype>(0, room - 256);
    if (from > 0 && text.at(from).isLowSurrogate())
        --from;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(from, room - from + 16));
    graphemes.setPosition(room - from);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return from + std::max<qsizetype>(0, graphemes.position());
}

} // namespace

InputField::InputField(QWidget* parent)
    : QLineEdit(parent)
{
    setMaxLength(lengthLimit);
    // Qt drops what does not fit on every other way in (a character typed into a full field, an
    // input method's text) and says nothing of it.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (!m_inserting && text().size() >= maxLength())
            tell(limitNotice(maxLength()));
    });
    // The note stays the field's hint until its text changes.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_inserting)
            setToolTip(QString());
        updateBlinking();
    });
}

InputField::~InputField()
{
    if (m_flashTime >= 0)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

void InputField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    updateBlinking();
}

void InputField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    updateBlinking();
}

void InputField::updateBlinking()
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool steady = hasFocus() && text().size() > largeEdit;
    if (steady && m_flashTime < 0) {
        m_flashTime = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (!steady && m_flashTime >= 0) {
        hints->setCursorFlashTime(m_flashTime);
        m_flashTime = -1;
    }
}

bool InputField::qtMayTake(const QString& offered, qsizetype replaced) const
{
    return offered.size() + replaced <= largeEdit && offered.size() <= maxLength() - (text().size() - replaced);
}

bool InputField::pasteOwn(QClipboard::Mode mode)
{
    const QString offered = QGuiApplication::clipboard()->text(mode);
    if (qtMayTake(offered, selectionLength()))
        return false;
    insertOwn(offered);
    return true;
}

void InputField::insertOwn(const QString& offered)
{
    const qsizetype room = std::max<qsizetype>(0, maxLength() - (text().size() - selectionLength()));
    const qsizetype kept = keptLength(offered, room);
    m_inserting = true;
    if (kept + selectionLength() > largeEdit)
        forgetUndo();
    else
        endUndoStep();
    // Only what fits goes to Qt: its line edit would cut a longer text itself, copying the rest
    // once for every character it keeps.
    insert(offered.left(kept));
    endUndoStep();
    m_inserting = false;
    if (kept < offered.size())
        tell(cutNotice(maxLength(), offered.size(), kept));
}

void InputField::forgetUndo()
{
    // Setting the text forgets the steps; the selection and cursor are put back.
    const int start = selectionStart();
    const int length = selectionLength();
    const bool cursorAtStart = length > 0 && cursorPosition() == start;
    const int cursor = cursorPosition();
    setText(text());
    if (length == 0)
        setCursorPosition(cursor);
    else if (cursorAtStart)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

void InputField::endUndoStep()
{
    // Qt's line edit ends an undo step when the cursor moves; removing a selection ends one too.
    if (hasSelectedText() || text().isEmpty())
        return;
    const int at = cursorPosition();
    setCursorPosition(at > 0 ? at - 1 : at + 1);
    setCursorPosition(at);
}

void InputField::tell(const QString& notice)
{
    setToolTip(notice);
    // Shown once the event that brought the text is done: a menu closing gives the focus back to
    // the field, which would hide a tip shown before.
    QTimer::singleShot(0, this, [this, notice] {
        if (toolTip() == notice)
            QToolTip::showText(mapToGlobal(QPoint(0, height())), notice, this);
    });
}

void InputField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        // As in Qt's line edit: Ctrl+Shift+Insert, a paste key only in KDE's scheme, pastes the selection.
        const bool selection = event->key() == Qt::Key_Insert
                               && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (pasteOwn(selection ? QClipboard::Selection : QClipboard::Clipboard)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void InputField::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click pastes the selection at the click, in place of nothing.
    if (event->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
        const QString offered = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (!qtMayTake(offered, 0)) {
            deselect();
            insertOwn(offered);
            event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void InputField::dropEvent(QDropEvent* event)
{
    // A drop goes in where it falls, beside the selection, not in place of it.
    const QString offered = event->mimeData()->text();
    if (offered.isNull() || isReadOnly() || qtMayTake(offered, 0)) {
        QLineEdit::dropEvent(event);
        return;
    }
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    event->acceptProposedAction();
    insertOwn(offered);
}

void InputField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's Paste takes the same way as the keys. Qt 6.4 connects it by name and names it not.
    for (QAction* action : menu->actions()) {
        if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste)
            || disconnect(action, SIGNAL(triggered()), this, SLOT(paste()))) {
            action->setObjectName(QStringLiteral("edit-paste"));
            connect(action, &QAction::triggered, this, [this] {
                if (!pasteOwn(QClipboard::Clipboard))
                    paste();
            });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace korvane
