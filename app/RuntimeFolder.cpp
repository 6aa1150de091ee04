#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>

namespace korvane {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

Q_LOGGING_CATEGORY(runtimeLog, "korvane.runtime", QtWarningMsg)

QStringList* collectedNotes = nullptr;

void collectNote(QtMsgType, const QMessageLogContext&, const QString& message)
{
    collectedNotes->append(message);
}

} // namespace

void settleRuntimeFolder()
{
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QStringList notes;
    collectedNotes = &notes;
    const QtMessageHandler previous = qInstallMessageHandler(collectNote);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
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
