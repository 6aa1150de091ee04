#include "PreviewPage.h"
#include "PreviewRequestFilter.h"

#include <QWebEngineNewWindowRequest>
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

PreviewPage::PreviewPage(QWebEngineProfile* profile, ExternalOpener opener, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_opener(std::move(opener))
    , m_filter(new PreviewRequestFilter(this))
{
    QWebEngineSettings* const s = settings();
    // Field text is data: nothing in the file runs, opens windows or reads other local files.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // The local result file must be allowed to load the remote banner image.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setDefaultTextEncoding(localeEncodingName());
    setUrlRequestInterceptor(m_filter);

    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // A click on the banner; a window the page asks for on its own is refused.
        if (request.isUserInitiated())
            m_opener(request.requestedUrl());
    });
}

void PreviewPage::showFile(const QUrl& file)
{
    m_file = file;
    m_filter->setFile(file);
    m_navigationExpected = true;
    // Already there: a reload is the one navigation, and it bypasses the cache so that the
    // banner is fetched live even when its host marks it cacheable. Otherwise nothing of this
    // file has been loaded yet.
    if (url() == file)
        triggerAction(ReloadAndBypassCache);
    else
        load(file);
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Frames are the file's hostile text, never the banner.
    if (!isMainFrame)
        return false;
    if (type == NavigationTypeLinkClicked) {
        m_opener(url);
        return false;
    }
    const bool ours = m_navigationExpected && url == m_file
                      && (type == NavigationTypeTyped || type == NavigationTypeReload);
    if (ours)
        m_navigationExpected = false;
    return ours;
}

} // namespace korvane
