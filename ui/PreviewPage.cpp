#include "PreviewPage.h"
#include "PreviewPane.h"

#include <QWebEngineNewWindowRequest>

namespace korvane {

PreviewPage::PreviewPage(QWebEngineProfile* profile, PreviewPane* pane)
    : QWebEnginePage(profile, pane)
    , m_pane(pane)
{
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { m_pane->openExternally(request.requestedUrl()); });
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked && isMainFrame) {
        m_pane->openExternally(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

} // namespace korvane
