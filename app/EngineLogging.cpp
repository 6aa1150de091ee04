#include "EngineLogging.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace korvane {
namespace {

QString fileText(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

void quietEngineReport()
{
    // Rules set here outrank both qtlogging.ini files but yield to QT_LOGGING_CONF and
    // QT_LOGGING_RULES. So the files' rules are repeated after ours, in Qt's order, to keep
    // their word over ours; a section header before each keeps any text outside its [Rules]
    // section out, as Qt reads the file.
    const QString fileName = QStringLiteral("qtlogging.ini");
    QString rules = QStringLiteral("qt.webenginecontext.info=false\n");
    for (const QString& path :
         {QDir(QLibraryInfo::path(QLibraryInfo::DataPath)).absoluteFilePath(fileName),
          QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("QtProject/") + fileName)}) {
        const QString text = fileText(path);
        if (!text.isEmpty())
            rules += QStringLiteral("[Korvane]\n") + text + u'\n';
    }
    QLoggingCategory::setFilterRules(rules);
}

} // namespace korvane
