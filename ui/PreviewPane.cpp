#include "PreviewPane.h"
#include "PreviewPage.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace korvane {
namespace {

// The result file declares no character set; its user texts are in the locale's encoding.
QString localeEncodingName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows-%1").arg(GetACP());
#else
    return QString::fromLatin1(nl_langinfo(CODESET));
#endif
}

} // namespace

PreviewPane::PreviewPane(QWidget* parent)
    : QWebEngineView(parent)
    , m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    auto* page = new PreviewPage(QWebEngineProfile::defaultProfile(), this);
    // The local result file must be allowed to load the remote banner image.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page->settings()->setDefaultTextEncoding(localeEncodingName());
    setPage(page);
}

void PreviewPane::showPreview(const QString& path)
{
    load(QUrl::fromLocalFile(path));
    // A plain reload would take a cacheable banner from the cache; the preview shows it live.
    triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
}

void PreviewPane::setExternalOpener(ExternalOpener opener)
{
    m_opener = std::move(opener);
}

void PreviewPane::openExternally(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        m_opener(url);
}

} // namespace korvane
