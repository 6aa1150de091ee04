#include "QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace korvane {

bool installQtTexts(QCoreApplication& app)
{
#if defined(Q_OS_WIN)
    // A static Qt looks for its translations in a folder beside the program, which no download has.
    const QString folder = QStringLiteral(":/korvane/translations");
#else
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
    auto* translator = new QTranslator(&app);
    // The system locale's uiLanguages(): on Windows the display languages the user chose, in order.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)
        && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace korvane
