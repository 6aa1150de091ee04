#pragma once

#include <QWebEngineView>

#include <functional>

class QUrl;

namespace korvane {

// The embedded browser that shows the result file, and with it the live banner image that the
// monitoring service renders. The program only ever asks it to show a file; it reads nothing back,
// waits for nothing and is told of no load problem: those show inside the pane alone.
class PreviewPane : public QWebEngineView {
    Q_OBJECT

public:
    using ExternalOpener = std::function<void(const QUrl&)>;

    explicit PreviewPane(QWidget* parent = nullptr);

    // Navigates to the local file, then refreshes at once so that a file written again under the
    // same name is shown anew, its banner image fetched again.
    void showPreview(const QString& path);

    // Where a click on the banner sends http and https addresses: the desktop's browser, unless
    // a test observes it instead.
    void setExternalOpener(ExternalOpener opener);
    void openExternally(const QUrl& url) const;

private:
    ExternalOpener m_opener;
};

} // namespace korvane

using korvane::PreviewPane;
