#pragma once

#include <QWidget>

#include <functional>

class QUrl;
class QWebEnginePage;
class QWebEngineView;

namespace korvane {

// The embedded browser that shows the result file, and with it the live banner image that the
// monitoring service renders. The program only ever asks it to show a file; it reads nothing back,
// waits for nothing and is told of no load problem: those show inside the pane alone.
//
// The browser view inside is made right after the pane's first paint, so starting the browser
// engine is off the path to the window's first paint; until then the pane paints what the empty
// browser shows. Anything that needs the view makes it at once.
class PreviewPane : public QWidget {
    Q_OBJECT

public:
    using ExternalOpener = std::function<void(const QUrl&)>;

    explicit PreviewPane(QWidget* parent = nullptr);

    // Shows the local file as it is now, its banner image fetched anew; returns at once.
    void showPreview(const QString& path);

    // Where a click on the banner sends http and https addresses: the desktop's browser, unless
    // a test observes it instead.
    void setExternalOpener(ExternalOpener opener);
    void openExternally(const QUrl& url) const;

    QWebEngineView* view();
    QWebEnginePage* page();
    // The address shown; empty until the first showPreview.
    QUrl url() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ExternalOpener m_opener;
    QWidget* m_surfaceMarker = nullptr;
    QWebEngineView* m_view = nullptr;
    class PreviewPage* m_page = nullptr;
    bool m_viewScheduled = false;
};

} // namespace korvane

using korvane::PreviewPane;
