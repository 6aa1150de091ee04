#pragma once

#include <QWebEnginePage>

namespace korvane {

class PreviewPane;

// The page inside the preview. The banner is a link that opens in a new window: such links, and
// any other followed link, go to the desktop's browser instead of replacing the preview.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    PreviewPage(QWebEngineProfile* profile, PreviewPane* pane);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    PreviewPane* m_pane;
};

} // namespace korvane
