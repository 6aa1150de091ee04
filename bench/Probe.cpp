/*
 * Times a program from inside its own process. A start-up hook makes a Probe, which filters the
 * application's events until the form's first paint is flushed. In session mode it then moves on
 * by timers and signals: measure memory, fill in the form and click, wait for the results, measure
 * again and quit. While the click is handled, a helper thread watches the result folder through
 * inotify. Both threads read the same steady clock, so their times can be subtracted.
 */
#include "Probe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// On Linux the steady clock counts from a point shared by all processes, so a start time taken
// outside this process can be set against the printed value.
long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void report(const char* key, long long value)
{
    std::printf("korvane-bench %s %lld\n", key, value);
    // Output to a pipe is held back in a buffer; flushing lets a reader see each figure when it is
    // made.
    std::fflush(stdout);
}

// PSS in KiB and count of this process and all its descendants (the engine's helpers included).
std::pair<long long, int> treePss()
{
    std::map<int, int> parent;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may end between the listing and this read; it is then left out.
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...; comm may hold blanks, so read after the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        parent[std::stoi(name)] = ppid;
    }
    long long total = 0;
    int count = 0;
    const int self = getpid();
    for (const auto& [pid, ppid] : parent) {
        int p = pid;
        // Climbs from pid through its parents until it meets this process. With self 100 and the
        // chain 102, 101, 100, process 102 counts; self counts at once. Other chains stop at 1 or
        // 0. A parent not in the map gives 0, and count() is asked first because parent[p] alone
        // would add an entry. The limit of 64 hops ends the climb if changes during the scan left
        // a loop.
        for (int hops = 0; p > 1 && p != self && hops < 64; ++hops)
            p = parent.count(p) ? parent[p] : 0;
        if (p != self)
            continue;
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string key;
        long long kib = 0;
        while (rollup >> key) {
            if (key == "Pss:") {
                rollup >> kib;
                total += kib;
                // Counted only once its Pss has been read, so a process that has gone or cannot be
                // read adds to neither result.
                ++count;
                break;
            }
            rollup.ignore(1 << 12, '\n');
        }
    }
    return {total, count};
}

// The folder the result file goes to: Korvane's own folder for this instance under korvane/, or
// the runtime folder itself for the baseline.
std::string resultFolder()
{
    const std::filesystem::path runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    std::error_code error;
    // With the error code, a missing korvane folder gives an empty loop instead of an exception,
    // and the runtime folder is returned. Of several subfolders, the first one listed is taken.
    for (const auto& entry : std::filesystem::directory_iterator(runtime / "korvane", error)) {
        if (entry.is_directory())
            return entry.path().string();
    }
    return runtime.string();
}

// Waits in a thread for the new result file to be in place (written, closed and renamed to its
// name; or closed, for a program that writes it where it stands), and notes when.
class CloseWatcher {
public:
    explicit CloseWatcher(const std::string& folder)
    {
        m_fd = inotify_init1(IN_CLOEXEC);
        // The watch stands before the constructor returns. An event that comes before the thread
        // first polls waits in the descriptor's queue.
        inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        m_thread = std::thread([this] {
            alignas(inotify_event) char buffer[4096];
            pollfd pfd{m_fd, POLLIN, 0};
            // The 10 seconds start again after each batch of events. If they run out, the thread
            // ends with m_closedAt still -1.
            while (poll(&pfd, 1, 10000) > 0) {
                // Taken before the read, so reading and parsing the events do not add to the time.
                const long long at = now();
                const ssize_t size = read(m_fd, buffer, sizeof buffer);
                for (ssize_t offset = 0; offset < size;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                    if (event->len && std::string(event->name) == "result.html") {
                        m_closedAt = at;
                        return;
                    }
                    // Records vary in length: a fixed header, then len bytes of name with its
                    // padding.
                    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        });
    }
    ~CloseWatcher()
    {
        // closedAt() may have joined already. The descriptor is closed only after the thread has
        // ended, as the thread still uses it.
        if (m_thread.joinable())
            m_thread.join();
        close(m_fd);
    }
    long long closedAt()
    {
        // Blocks until the file is seen or the wait runs out. The join also puts the thread's
        // write of m_closedAt before this read, so no lock is needed. Call it once: a second join
        // would throw.
        m_thread.join();
        return m_closedAt;
    }

private:
    int m_fd = -1;
    std::thread m_thread;
    long long m_closedAt = -1;
};

// Two paths lead to firstPaintFlushed(): directly after a window system event handled in the
// filter, or queued after a paint that came some other way. m_painted lets the first one through
// and then turns the filter off. The application owns the object as its parent.
class Probe : public QObject {
    Q_OBJECT

public:
    Probe(bool session, int settleMs)
        : QObject(qApp)
        , m_session(session)
        , m_settleMs(settleMs)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_painted)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && isForm(watched)) {
            m_form = static_cast<QWidget*>(watched);
            // At depth 0 the paint did not come from an event handled below, so the report is
            // queued to run after it. At depth 1 the code below reports instead.
            if (m_depth == 0)
                QTimer::singleShot(0, this, [this] { firstPaintFlushed(); });
            return false;
        }
        // The window system events that paint and flush: handled here, so the time is taken after.
        const bool flushes = type == QEvent::Expose || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
        if (!flushes || m_depth > 0 || !(isForm(watched) || watched->isWindowType()))
            return false;
        // Delivers the event itself, so that painting and flushing are over when the call returns.
        // For an Expose, the depth goes to 1, the Paint inside it sets m_form, and the depth
        // returns to 0 before the report. Returning true then keeps Qt from delivering the event a
        // second time.
        ++m_depth;
        watched->event(event);
        --m_depth;
        // Stays null until the form has been painted; a flush before that leaves the probe
        // watching.
        if (m_form)
            firstPaintFlushed();
        return true;
    }

private:
    static bool isForm(QObject* object)
    {
        return object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()
               && object->objectName() == QLatin1String("TForm1");
    }

    void firstPaintFlushed()
    {
        if (m_painted)
            return;
        m_painted = true;
        report("first_paint_ns", now());
        if (!m_session) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        QTimer::singleShot(m_settleMs, this, [this] {
            const auto [pss, count] = treePss();
            report("idle_pss_kib", pss);
            report("idle_processes", count);
            generate();
        });
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return m_form->findChild<T*>(QString::fromLatin1(name));
    }

    void generate()
    {
        control<QLineEdit>("Edit1")->setText(QStringLiteral("http://example.org/"));
        control<QLineEdit>("Edit2")->setText(QStringLiteral("10.0.0.5"));
        control<QLineEdit>("Edit3")->setText(QStringLiteral("27015"));
        control<QRadioButton>("RadioButton1")->setChecked(true);
        // Made just before the click, so an earlier write of the file is not taken for this one.
        CloseWatcher watcher(resultFolder());
        const long long clicked = now();
        QTest::mouseClick(control("Button1"), Qt::LeftButton);
        // The click is delivered before mouseClick returns, so this covers the work done in its
        // handler.
        report("click_returned_ns", now() - clicked);
        // Holds up the window's own thread, so no events are handled until the watcher is done.
        const long long closed = watcher.closedAt();
        report("click_to_file_closed_ns", closed < 0 ? -1 : closed - clicked);
#if defined(KORVANE_BENCH_PREVIEW)
        // The preview's images, heard by class and signal names: the baseline has no preview.
        // The proxy always serves the banner, so the first change after the click is it shown.
        QObject* images = nullptr;
        for (QObject* object : m_form->findChildren<QObject*>()) {
            if (object->inherits("korvane::PreviewImages"))
                images = object;
        }
        if (!images) {
            report("click_to_banner_loaded_ns", -1);
            settleThenFinish();
            return;
        }
        m_clicked = clicked;
        connect(images, SIGNAL(changed(bool)), this, SLOT(pageLoaded()));
        QTimer::singleShot(20000, this, [this] {
            // The time-out and pageLoaded() share m_loaded: whichever comes first reports and
            // finishes, and the other does nothing.
            if (m_loaded)
                return;
            m_loaded = true;
            report("click_to_banner_loaded_ns", -1);
            settleThenFinish();
        });
#else
        settleThenFinish();
#endif
    }

    Q_SLOT void pageLoaded()
    {
        // The signal can come again, or after the time-out; only the first call counts.
        if (m_loaded)
            return;
        m_loaded = true;
        report("click_to_banner_loaded_ns", now() - m_clicked);
        settleThenFinish();
    }

    void settleThenFinish()
    {
        QTimer::singleShot(m_settleMs, this, [] {
            const auto [pss, count] = treePss();
            report("generated_pss_kib", pss);
            report("generated_processes", count);
            QCoreApplication::quit();
        });
    }

    bool m_session;
    int m_settleMs;
    int m_depth = 0;
    bool m_painted = false;
    bool m_loaded = false;
    long long m_clicked = 0;
    QWidget* m_form = nullptr;
};

void installProbe()
{
    const QByteArray mode = qgetenv("KORVANE_BENCH_MODE");
    // With any other value no probe is made and no event filter is installed.
    if (mode != "paint" && mode != "session")
        return;
    const int settle = qEnvironmentVariableIsSet("KORVANE_BENCH_SETTLE_MS")
                           ? qEnvironmentVariableIntValue("KORVANE_BENCH_SETTLE_MS")
                           : 3000;
    new Probe(mode == "session", settle);
}

} // namespace

// Qt calls installProbe while the application object is being built, when qApp can already serve
// as parent and filter target.
Q_COREAPP_STARTUP_FUNCTION(installProbe)

#include "Probe.moc"
