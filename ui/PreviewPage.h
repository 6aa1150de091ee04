#pragma once

#include "PreviewBrowser.h"

#include <QWebEnginePage>

namespace korvane {

// The page inside the preview. The banner is a link that opens in a new window: such links, and
// any other followed link, go to the desktop's browser instead of replacing the preview.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    PreviewPage(QWebEngineProfile* profile, ExternalOpener opener, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    ExternalOpener m_opener;
};

} // namespace korvane
