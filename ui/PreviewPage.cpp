#include "PreviewPage.h"

#include <QWebEngineNewWindowRequest>

namespace korvane {

PreviewPage::PreviewPage(QWebEngineProfile* profile, ExternalOpener opener, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_opener(std::move(opener))
{
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { m_opener(request.requestedUrl()); });
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked && isMainFrame) {
        m_opener(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

} // namespace korvane
