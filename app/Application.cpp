#include "Application.h"

#include "BrowserEngine.h"
#include "EngineLogging.h"
#include "ResultLocation.h"
#include "RuntimeFolder.h"
#include "TerminationSignals.h"

#include "ui/ErrorBox.h"
#include "ui/HandlerFailures.h"
#include "ui/PreviewPane.h"
#include "ui/Unit1.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSize>
#include <QTranslator>

#include <memory>
#include <optional>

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

QIcon applicationIcon()
{
    // Built in as well, so the window and the taskbar show it also when the program is not installed.
    QIcon embedded;
    for (const int size : {16, 32, 48, 64, 128, 256})
        embedded.addFile(QStringLiteral(":/korvane/icons/korvane-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(DesktopFileId), embedded);
}

int run(int& argc, char** argv)
{
    quietEngineReport();
    settleRuntimeFolder();
    Application app(argc, argv);
    app.setApplicationName(QString::fromLocal8Bit(ApplicationTitle));
    // Not the display name: Qt would append it to the window caption.
    app.setDesktopFileName(QString::fromLatin1(DesktopFileId));
    const TerminationSignals terminationSignals;
    // Qt's own texts (the context menus, the OK of the error box) in the desktop's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    std::unique_ptr<ResultLocation> location;
    std::unique_ptr<TForm1> form;
    std::optional<QString> failure;
    {
        // Whatever fails while the window is built or first shown, thrown here or in a handler.
        FailureCollector collector;
        try {
            checkBrowserEngine();
            location = std::make_unique<ResultLocation>();
            form = std::make_unique<TForm1>(location->resultFilePath());
            // The browser is made right after the first paint, and the icon set then: reading
            // its images and looking up the theme's load every image format plugin and probe
            // hundreds of paths. A window without its browser cannot work: a failed start too.
            auto* pane = form->findChild<PreviewPane*>();
            QObject::connect(pane, &PreviewPane::browserReady, &app, [&app] { app.setWindowIcon(applicationIcon()); });
            QObject::connect(
                pane, &PreviewPane::browserFailed, &app,
                [&](const QString& message) {
                    failure = message;
                    app.exit();
                },
                Qt::QueuedConnection);
            form->show();
        } catch (...) {
            reportCurrentException();
        }
        failure = collector.take();
    }
    if (!failure)
        app.exec();
    if (failure) {
        // A failed start, before the first paint or when the browser then cannot be made: the box
        // alone, never the window.
        form.reset();
        showErrorBox(*failure);
    }
    return 0;
}

} // namespace korvane
