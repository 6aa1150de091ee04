#pragma once

#include <QClipboard>
#include <QLineEdit>

namespace korvane {

// An input field of the window: a line edit that holds at most lengthLimit characters (UTF-16
// units, as Qt counts them), however text comes in. Qt's line edit lays out its whole text at every
// change and draws all of it at every paint and cursor blink (0.2 s for 2 MiB), and keeps 20 bytes
// of undo history for every character a step puts in or takes out, for as long as it lives: an
// unbounded paste froze the window for seconds and took gigabytes. A paste or drop that brings
// more than fits puts in the start of it, as much as fits, never splitting a character, and says
// in a tool tip at the field how much was left out; so does a character typed into a full field.
// A large paste or drop (over largeEdit characters in or out) starts the undo history afresh: it
// is undone alone, and repeated ones do not pile up history. In a field of more than largeEdit
// characters the cursor stays lit while it has the focus, instead of blinking. What the field
// holds is what Создать uses, whole.
class InputField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InputField)

public:
    // 2 MiB: the longest address Chromium follows, so no longer link works in a browser. At this
    // length a paste, a change or a paint of the field still takes well under a second.
    static constexpr int lengthLimit = 2 * 1024 * 1024;

    // 64 Ki characters of undo history take 1.3 MB.
    static constexpr int largeEdit = 64 * 1024;

    explicit InputField(QWidget* parent = nullptr);
    ~InputField() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Pastes from the clipboard or selection, in place of the selection: by Qt's own paste where Qt
    // may take the text (it fits and is not large), else by insertOwn. Returns false for Qt's own.
    bool pasteOwn(QClipboard::Mode mode);
    bool qtMayTake(const QString& offered, qsizetype replaced) const;
    // Puts in, in place of the selection, as much of the text as fits, as one undo step, and says
    // how much did not fit.
    void insertOwn(const QString& offered);
    // Ends the current undo step, as Qt's own paste does before and after it.
    void endUndoStep();
    // Forgets every undo step so far; Qt keeps the memory they took for the next ones.
    void forgetUndo();
    void tell(const QString& notice);
    // Qt draws the whole text at every blink of the cursor, 0.2 s twice a second at 2 MiB; the
    // application's blinking stops while a long field has the focus (only the focused field blinks).
    void updateBlinking();

    bool m_inserting = false;
    // The application's cursor flash time while this field holds it at 0.
    int m_flashTime = -1;
};

} // namespace korvane
