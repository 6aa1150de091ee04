#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace korvane {
namespace {

std::function<void(QMessageBox&)>& responder()
{
    static std::function<void(QMessageBox&)> instance;
    return instance;
}

} // namespace

QString errorBoxText(const QString& message)
{
    // Compared as a code unit: any non-ASCII letter (and the low half of a surrogate pair) sorts
    // after '.', as its first byte does in an 8-bit string.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void setErrorBoxResponder(std::function<void(QMessageBox&)> newResponder)
{
    responder() = std::move(newResponder);
}

void showErrorBox(const QString& message)
{
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Over the window the user was in, and so on its monitor; without one, centred on the screen.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), errorBoxText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    if (responder())
        responder()(box);
    else
        box.exec();
    // Back to where the user was typing.
    if (focus) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace korvane
