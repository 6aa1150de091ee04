#pragma once

#include "PreviewBrowser.h"

#include <QUrl>
#include <QWebEnginePage>

namespace korvane {

class PreviewRequestFilter;

// The page inside the preview. It shows the result file and the images that file names, and
// nothing else happens in it: the file's text comes from the user's fields and may be hostile.
// The main frame goes only where showFile sends it; the banner is a link that opens in a new
// window, and such links, like any other followed link, go to the desktop's browser instead.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    // opener gets the addresses of followed links.
    PreviewPage(QWebEngineProfile* profile, ExternalOpener opener, QObject* parent);

    // One navigation to the local file, fetched anew with the images it names.
    void showFile(const QUrl& file);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    ExternalOpener m_opener;
    PreviewRequestFilter* m_filter;
    QUrl m_file;
    // Set by showFile until its navigation is under way: no other main-frame navigation is taken,
    // so a meta refresh cannot reload the page over and over.
    bool m_navigationExpected = false;
};

} // namespace korvane
