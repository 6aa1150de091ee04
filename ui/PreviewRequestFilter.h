#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace korvane {

// Lets through the result file itself and web images, the banner among them, and blocks every
// other request the page makes: other local files and folders, frames, scripts, style sheets,
// fonts, prefetches, pings and forms that hostile text in the file could ask for.
class PreviewRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setFile(const QUrl& file) { m_file = file; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QUrl m_file;
};

} // namespace korvane
