#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace korvane {

// Gives a widget a key-press event in the classic form: every key press that delivers a typed
// character reaches the handler as one 8-bit code; a handler that sets it to the null character
// drops the keystroke before the widget sees it, as does a handler that fails (its failure goes to
// the error box). Keys that deliver no character (arrows, Delete, Home, End) and Tab, which moves
// the focus, never reach the handler.
class KeyPressHandler final : public QObject {
    Q_DISABLE_COPY_MOVE(KeyPressHandler)
public:
    using Handler = std::function<void(char& key)>;

    KeyPressHandler(QWidget* widget, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

} // namespace korvane
