#pragma once

#include <QApplication>

#include <QIcon>

namespace korvane {

inline constexpr char ApplicationTitle[] = "Korvaane by Quennick";
inline constexpr char DesktopFileId[] = "org.korvane.Korvane";

// The application object. The program's event handlers hand their failures to the error box
// themselves (ui/HandlerFailures.h); notify is the last resort for a failure that escapes code
// that is not guarded, so that it too reaches the box and the loop goes on.
class Application final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

#if !defined(Q_OS_WIN)
// The application icon: the installed theme icon, or else the images built into the program. On
// Windows the windows take the program file's own icon.
QIcon applicationIcon();
#endif

// The whole start-up: application, window, loop. After the loop the process ends at once, with exit
// code 0; it returns, with 0, only from a failed start.
int run(int& argc, char** argv);

} // namespace korvane
