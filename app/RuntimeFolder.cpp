#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvane {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

Q_LOGGING_CATEGORY(runtimeLog, "korvane.runtime", QtWarningMsg)

QStringList* collectedNotes = nullptr;

void collectNote(QtMsgType, const QMessageLogContext&, const QString& message)
{
    collectedNotes->append(message);
}

// A folder of the user's own in the cache folder, private (0700), for when Qt trusts none: or "".
QString privateFallbackFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    QString folder = cache + QStringLiteral("/korvane-runtime");
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    // Made now or on an earlier run: used only as Qt would take it, else it would refuse it again.
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 07777) != 0700)
        return {};
    return folder;
}

} // namespace

void settleRuntimeFolder()
{
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QStringList notes;
    collectedNotes = &notes;
    const QtMessageHandler previous = qInstallMessageHandler(collectNote);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(previous);
    collectedNotes = nullptr;

    // An unset variable has a standard stand-in; a folder the user named and Qt refused is worth
    // fixing, and Qt's notes say why.
    const bool refused = folder.isEmpty() || (!named.isEmpty() && QDir::cleanPath(named) != QDir::cleanPath(folder));
    for (const QString& note : notes) {
        if (refused)
            qCWarning(runtimeLog).noquote() << note;
        else
            qCInfo(runtimeLog).noquote() << note;
    }
    // Qt trusts neither the named folder nor its stand-in (one another user owns, say): without a
    // folder handed on, each later lookup, Qt's own included, would check and warn again.
    if (folder.isEmpty())
        folder = privateFallbackFolder();
    if (folder.isEmpty())
        return;
    if (refused)
        qCWarning(runtimeLog).noquote()
            << QStringLiteral("Korvane uses %1 as its private runtime folder instead").arg(folder);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}
#else
void settleRuntimeFolder() {}
#endif

} // namespace korvane
