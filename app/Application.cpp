#include "Application.h"

#include "QtTexts.h"
#include "ResultLocation.h"
#include "RuntimeFolder.h"
#include "TerminationSignals.h"
#if !defined(Q_OS_WIN)
#include "PlatformStart.h"
#endif

#include "ui/ErrorBox.h"
#include "ui/HandlerFailures.h"
#include "ui/Unit1.h"

#include <QClipboard>
#include <QEvent>
#include <QIcon>
#include <QSize>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace korvane {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    return false;
}

#if !defined(Q_OS_WIN)
QIcon applicationIcon()
{
    // Built in as well, so the window and the taskbar show it also when the program is not installed.
    QIcon embedded;
    for (const int size : {16, 32, 48, 64, 128, 256})
        embedded.addFile(QStringLiteral(":/korvane/icons/korvane-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(DesktopFileId), embedded);
}

namespace {

// Sets the application's icon once the window's first paint is on its way to the screen: reading
// its images and looking up the theme load every image format plugin and probe hundreds of paths.
class IconAfterFirstPaint final : public QObject {
    Q_DISABLE_COPY_MOVE(IconAfterFirstPaint)
public:
    explicit IconAfterFirstPaint(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(applicationIcon()); });
        }
        return false;
    }
};

} // namespace
#endif

namespace {

[[noreturn]] void endNow()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

// After the loop: the instance's folder goes first (its result file went when the window closed),
// then the process ends at once, whatever it still has in flight: an image's fetch, a host name
// lookup (Qt waits for its lookup threads at exit), a decoding (never waited for). Only a copy
// the user left on the clipboard is worth waiting for, as Qt hands it to the desktop's clipboard
// keeper while the application object goes; the watchdog bounds even that.
[[noreturn]] void endProcess(std::unique_ptr<Application> app, std::unique_ptr<ResultLocation> location,
                             std::unique_ptr<TForm1> form)
{
    location.reset();
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        endNow();
    }).detach();
    form.reset();
    if (QGuiApplication::clipboard()->ownsClipboard())
        app.reset();
    endNow();
}

} // namespace

#if defined(Q_OS_WIN)
namespace {

// The arguments with Windows' GDI font database chosen, unless the user chose a platform. Qt 6.8 looks
// faces up through DirectWrite by default, which lists no bitmap face and, under Wine, few faces at
// all; GDI resolves the form's MS Sans Serif to its TrueType forms, as Qt 6.4 did. QApplication
// keeps what it is given: the list lives as long as the process.
char** withGdiFonts(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return argv;
    static std::vector<char*> arguments;
    static char platform[] = "-platform";
    static char gdi[] = "windows:fontengine=gdi";
    arguments.assign(argv, argv + argc);
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), {platform, gdi});
    arguments.push_back(nullptr);
    argc = int(arguments.size()) - 1;
    return arguments.data();
}

} // namespace
#endif

int run(int& argc, char** argv)
{
    settleRuntimeFolder();
#if defined(Q_OS_WIN)
    argv = withGdiFonts(argc, argv);
    auto app = std::make_unique<Application>(argc, argv);
#else
    std::unique_ptr<Application> app;
    {
        const PlatformStartGuard noDisplayEndsCleanly;
        app = std::make_unique<Application>(argc, argv);
    }
#endif
    app->setApplicationName(QString::fromLocal8Bit(ApplicationTitle));
    // Not the display name: Qt would append it to the window caption.
    app->setDesktopFileName(QString::fromLatin1(DesktopFileId));
    const TerminationSignals terminationSignals;
    installQtTexts(*app);

    std::unique_ptr<ResultLocation> location;
    std::unique_ptr<TForm1> form;
    std::optional<QString> failure;
    {
        // Whatever fails while the window is built or first shown, thrown here or in a handler.
        FailureCollector collector;
        try {
            location = std::make_unique<ResultLocation>();
            form = std::make_unique<TForm1>(location->resultFilePath());
#if !defined(Q_OS_WIN)
            new IconAfterFirstPaint(form.get());
#endif
            form->show();
        } catch (...) {
            reportCurrentException();
        }
        failure = collector.take();
    }
    if (failure) {
        // A failed start: the box alone, never the window.
        form.reset();
        showErrorBox(*failure);
        return 0;
    }
    app->exec();
    endProcess(std::move(app), std::move(location), std::move(form));
}

} // namespace korvane
