#include "BrowserEngine.h"
#include "Application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace korvane {

void prepareBrowserEngine()
{
    // The engine shares its OpenGL contexts with the widgets; Qt wants this before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

namespace {

QString helperProcessPath()
{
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

bool sandboxDisabled()
{
    return qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0
           || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

} // namespace

void checkBrowserEngine()
{
    const QString helper = helperProcessPath();
    if (!QFileInfo(helper).isExecutable()) {
        throw std::runtime_error(
            QStringLiteral("The embedded browser cannot start: its helper program %1 is missing. "
                           "Install the package qt6-webengine or libqt6webenginecore6-bin")
                .arg(helper)
                .toLocal8Bit()
                .toStdString());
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
