#include "ResultLocation.h"

#include "banner/InstanceFolder.h"
#include "banner/ResultFile.h"

#include <QDir>
#include <QStandardPaths>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace korvane {
namespace {

#if defined(Q_OS_WIN)
// The user's own temporary folder: a standard user may create files there, where the root of the
// system drive lets only elevated programs do so. Its name may hold any character, hence UTF-8.
std::string userFolder()
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    QString path = length > 0 && length <= MAX_PATH ? QString::fromWCharArray(folder, int(length)) : QDir::tempPath();
    path = QDir::toNativeSeparators(path);
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path.toUtf8().toStdString();
}
#else
std::string userFolder()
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
#endif

} // namespace

ResultLocation::ResultLocation()
    : m_folder(std::make_unique<InstanceFolder>(userFolder() + std::string(1, QDir::separator().toLatin1())
                                                + std::string(instancesFolderName)))
    , m_path(resultFilePathIn(m_folder->path()))
{
}

ResultLocation::~ResultLocation() = default;

} // namespace korvane
