#pragma once

#include "PreviewBrowser.h"

#include <QWidget>

class QUrl;

namespace korvane {

// The embedded browser that shows the result file, and with it the live banner image that the
// monitoring service renders. The program only ever asks it to show a file; it reads nothing back,
// waits for nothing and is told of no load problem: those show inside the pane alone.
//
// The browser itself comes from the engine module, loaded right after the pane's first paint, so
// that neither loading the engine nor starting it is on the path to the window's first paint;
// until then the pane paints what the empty browser shows. Anything that needs the browser earlier
// makes it at once.
class PreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPane(QWidget* parent = nullptr);

    // Shows the local file as it is now, its banner image fetched anew; returns at once.
    void showPreview(const QString& path);

    // Where a click on the banner sends http and https addresses: the desktop's browser, unless
    // a test observes it instead.
    void setExternalOpener(ExternalOpener opener);
    void openExternally(const QUrl& url) const;

    // The browser, made now if it is not there yet; null when the engine module cannot be loaded,
    // which browserFailed has then reported.
    PreviewBrowser* browser();
    // The address shown; empty until the first showPreview.
    QUrl url() const;

signals:
    void browserReady();
    // Without its browser the window cannot work: the program ends with this message.
    void browserFailed(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ExternalOpener m_opener;
    PreviewBrowser* m_browser = nullptr; // owned as a child widget
    bool m_browserScheduled = false;
    bool m_failed = false;
};

} // namespace korvane

using korvane::PreviewPane;
