#pragma once

#include <QApplication>

#include <optional>
#include <QIcon>

namespace korvane {

inline constexpr char ApplicationTitle[] = "Korvaane by Quennick";
inline constexpr char DesktopFileId[] = "org.korvane.Korvane";

// The application object. It is the one place where a failure that escapes one of the program's
// event handlers is caught: Qt does not carry exceptions through its event loop, so every event
// passes through notify, which shows the failure in the error box and lets the loop go on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // While set, a failure is recorded here instead of being shown: start-up shows it itself,
    // as a failed start, once the window has been taken down.
    void setCollectingFailures(bool collecting);
    std::optional<QString> takeCollectedFailure();

private:
    void report(const QString& message);

    bool m_collecting = false;
    std::optional<QString> m_failure;  // the first one only
};

// The application icon: the installed theme icon, or else the images built into the program.
QIcon applicationIcon();

// The whole start-up: application, window, loop. Always returns 0.
int run(int& argc, char** argv);

} // namespace korvane
