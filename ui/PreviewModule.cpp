#include "PreviewModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <stdexcept>

namespace korvane {
namespace {

[[noreturn]] void cannotStart(const QString& message)
{
    throw std::runtime_error(message.toLocal8Bit().toStdString());
}

// Drops the engine's warnings that it was set up after the application object: that is this
// module's whole point, and the module then sets up what the engine needs itself.
QtMessageHandler previousHandler = nullptr;

void dropLateSetUpWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin"))
            || message.startsWith(QLatin1String("QtWebEngineQuick::initialize() called with QCoreApplication"))))
        return;
    previousHandler(type, context, message);
}

// While it lives, those warnings are dropped.
class LateSetUpWarningsDropped {
public:
    LateSetUpWarningsDropped() { previousHandler = qInstallMessageHandler(dropLateSetUpWarnings); }
    ~LateSetUpWarningsDropped() { qInstallMessageHandler(previousHandler); }
    LateSetUpWarningsDropped(const LateSetUpWarningsDropped&) = delete;
    LateSetUpWarningsDropped& operator=(const LateSetUpWarningsDropped&) = delete;
};

} // namespace

QString previewModulePath()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral(KORVANE_PREVIEW_MODULE_FILE);
    const QString candidates[] = {
        programFolder.filePath(name),
        programFolder.filePath(QStringLiteral(KORVANE_PREVIEW_MODULE_INSTALL_DIR "/") + name),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    cannotStart(QStringLiteral("The embedded browser cannot start: its module %1 is missing. Reinstall Korvane")
                    .arg(QDir::cleanPath(candidates[1])));
}

namespace {

MakePreviewBrowser loadPreviewModule()
{
    QLibrary module(previewModulePath());
    // The browser's code must stay mapped while any of its objects exists, up to the very end.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load()) {
        cannotStart(QStringLiteral("The embedded browser cannot start: its module cannot be loaded (%1)")
                        .arg(module.errorString()));
    }
    auto make = reinterpret_cast<MakePreviewBrowser>(module.resolve(MakePreviewBrowserSymbol));
    if (!make) {
        cannotStart(QStringLiteral("The embedded browser cannot start: its module %1 is not Korvane's")
                        .arg(module.fileName()));
    }
    return make;
}

} // namespace

PreviewBrowser* makePreviewBrowser(QWidget* parent, const ExternalOpener& opener)
{
    static MakePreviewBrowser make = nullptr;
    if (make)
        return make(parent, opener);
    // The first browser loads the engine and sets it up.
    const LateSetUpWarningsDropped quiet;
    make = loadPreviewModule();
    return make(parent, opener);
}

} // namespace korvane
