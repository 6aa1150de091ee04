#include "ResultLocation.h"

#include "banner/ResultFile.h"

#include <QDir>
#include <QStandardPaths>

namespace korvane {

std::string resultFilePath()
{
#if defined(Q_OS_WIN)
    return std::string(windowsResultFilePath);
#else
    // $XDG_RUNTIME_DIR, or the private per-user folder Qt makes in its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // Qt found no folder it can trust; the user's own cache folder is private as well.
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(folder);
    }
    return resultFilePathIn(QDir::toNativeSeparators(folder).toLocal8Bit().toStdString());
#endif
}

} // namespace korvane
