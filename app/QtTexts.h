#pragma once

class QCoreApplication;

namespace korvane {

// Qt's own texts (the text boxes' context menus, the buttons of the error box) in the user's language
// where Qt has them: on Linux the system's translations of the Qt the program runs with; on Windows
// the Russian ones built into the program, taken when Windows' display language is Russian. Returns
// whether a translation was installed; the translator belongs to app.
bool installQtTexts(QCoreApplication& app);

} // namespace korvane
