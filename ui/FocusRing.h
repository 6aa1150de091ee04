#pragma once

#include <QFocusFrame>

namespace korvane {

// Shows that a frameless control has the focus: a ring in the palette's highlight colour along
// its edges while the focus is in it, as a focused field's frame turns to that colour; whatever
// the control draws inside stays as it is. It takes no input and is not reported to screen
// readers (they are told of the focus itself).
class FocusRing final : public QFocusFrame {
    Q_DISABLE_COPY_MOVE(FocusRing)
public:
    explicit FocusRing(QWidget* control);

    static constexpr int width = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QWidget* m_control;
};

} // namespace korvane
