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

// Drops what the engine and Qt say, while the engine starts and when it first draws, about it being
// set up after the application object and without OpenGL: both are this module's whole point, and
// the module sets the engine up for them.
QtMessageHandler previousHandler = nullptr;

bool aboutLateSetUp(const QString& message)
{
    static const char* const known[] = {
        "Qt WebEngine seems to be initialized from a plugin",
        "QtWebEngineQuick::initialize() called with QCoreApplication",
        "Attribute Qt::AA_ShareOpenGLContexts must be set before",
        "QXcbIntegration: Cannot create platform OpenGL context",
        "No suitable graphics backend found",
    };
    for (const char* start : known) {
        if (message.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

void dropLateSetUpWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && aboutLateSetUp(message))
        return;
    previousHandler(type, context, message);
}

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
        cannotStart(
            QStringLiteral("The embedded browser cannot start: its module %1 is not Korvane's").arg(module.fileName()));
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
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(dropLateSetUpWarnings);
    make = loadPreviewModule();
    return make(parent, opener);
}

} // namespace korvane
