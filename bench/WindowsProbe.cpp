// The bench probe of the Windows programs, compiled into the bench builds only: with
// KORVANE_BENCH_MODE=paint it prints the milliseconds from the process's creation (as Windows
// recorded it) to the window's first paint having been flushed to the screen, then quits. Both times
// come from the system clock of the one machine, so they need no common start outside the process.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <windows.h>

namespace {

long long fileTimeTicks(const FILETIME& time)
{
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

class WindowsProbe : public QObject {
public:
    WindowsProbe()
        : QObject(qApp)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow() && watched->objectName() == QLatin1String("TForm1")) {
            m_done = true;
            // Queued: the paint and its flush to the screen come first.
            QTimer::singleShot(0, this, [] {
                FILETIME created, exited, kernel, user, now;
                GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
                GetSystemTimePreciseAsFileTime(&now);
                std::printf("korvane-bench first_paint_ms %.1f\n", (fileTimeTicks(now) - fileTimeTicks(created)) / 1e4);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

void installProbe()
{
    if (qgetenv("KORVANE_BENCH_MODE") == "paint")
        new WindowsProbe;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
