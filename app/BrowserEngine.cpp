/*
 * Tests for what the embedded browser needs on disk and, on Unix, for a user it will run under,
 * and throws std::runtime_error at the first need that is not met. The small functions take each
 * path from the environment or else from Qt's own install folders, and checkBrowserEngine tests
 * them in turn: helper program, resources, then the rule about root and the sandbox.
 */
#include "BrowserEngine.h"

#include "ui/PreviewModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace korvane {

namespace {

QString helperProcessPath()
{
    // A non-empty variable wins and is taken as the full path of the program; an empty one counts
    // as unset.
    const QString configured = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!configured.isEmpty())
        return configured;
#if defined(Q_OS_WIN)
    const QString name = QStringLiteral("/QtWebEngineProcess.exe");
#else
    const QString name = QStringLiteral("/QtWebEngineProcess");
#endif
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name;
}

// The engine aborts the whole process when its resources are missing; find that out first.
QString resourcesPath()
{
    // This variable names the folder, not the file, so the file name is added to it just as to
    // Qt's default.
    const QString configured = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    const QString folder = configured.isEmpty()
                               ? QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources")
                               : configured;
    return folder + QStringLiteral("/qtwebengine_resources.pak");
}

[[noreturn]] void cannotStart(const QString& message)
{
    throw std::runtime_error(message.toLocal8Bit().toStdString());
}

bool sandboxDisabled()
{
    // The first variable counts only when it parses as a non-zero integer: 1 disables the sandbox,
    // while an absent or non-numeric value reads as 0.
    return qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0
           || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

} // namespace

void checkBrowserEngine()
{
    previewModulePath();
    const QString helper = helperProcessPath();
    if (!QFileInfo(helper).isExecutable()) {
        cannotStart(QStringLiteral("The embedded browser cannot start: its helper program %1 is missing. "
                                   "Install the package libqt6webenginecore6-bin")
                        .arg(helper));
    }
    const QString resources = resourcesPath();
    if (!QFileInfo(resources).isReadable()) {
        cannotStart(QStringLiteral("The embedded browser cannot start: its resources %1 are missing. "
                                   "Install the package libqt6webengine6-data")
                        .arg(resources));
    }
#if defined(Q_OS_UNIX)
    // Chromium refuses to run its sandbox as root, and its pages then never load.
    if (geteuid() == 0 && !sandboxDisabled()) {
        throw std::runtime_error(
            "The embedded browser cannot run as root with its sandbox on. Run Korvane as a normal user, "
            "or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without the sandbox");
    }
#endif
}

} // namespace korvane
