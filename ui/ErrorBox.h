#pragma once

#include <QString>

#include <functional>

class QMessageBox;

namespace korvane {

// The text the error box shows for a failure's message: one full stop is added when the last
// character sorts after the full stop ('.' itself, '!', ',', ')', blanks and quotes do not).
QString errorBoxText(const QString& message);

// The standard error box: the application name as caption, the critical icon, one OK button,
// modal for the whole application. Returns when the user has dismissed it.
void showErrorBox(const QString& message);

// For tests: answer the box in place of the user. The responder gets the box, fully set up,
// instead of it being run; pass an empty function to show the real box again.
void setErrorBoxResponder(std::function<void(QMessageBox&)> responder);

} // namespace korvane
