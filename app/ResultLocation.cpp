#include "ResultLocation.h"

#include "banner/ResultFile.h"

#include <QDir>
#include <QStandardPaths>

#if !defined(Q_OS_WIN)
#include "banner/InstanceFolder.h"
#endif

namespace korvane {

#if defined(Q_OS_WIN)
ResultLocation::ResultLocation()
    : m_path(windowsResultFilePath)
{
}
#else
namespace {

std::string runtimeFolder()
{
    // $XDG_RUNTIME_DIR, or the private per-user folder Qt makes in its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // Qt found no folder it can trust; the user's own cache folder is private as well.
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(folder);
    }
    return QDir::toNativeSeparators(folder).toLocal8Bit().toStdString();
}

} // namespace

ResultLocation::ResultLocation()
    : m_folder(std::make_unique<InstanceFolder>(runtimeFolder() + "/" + std::string(instancesFolderName)))
    , m_path(resultFilePathIn(m_folder->path()))
{
}
#endif

ResultLocation::~ResultLocation() = default;

} // namespace korvane
