#pragma once

#include "PreviewDocument.h"

#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace korvane {

class PreviewImages;

// Where a click on the banner sends an address.
using ExternalOpener = std::function<void(const QUrl&)>;

// The embedded browser that shows the result file, and with it the live banner image that the
// monitoring service renders. The program only ever asks it to show a file; it reads nothing back,
// waits for nothing and is told of no load problem: those show inside the pane alone.
//
// It is Qt's own HTML view: the file's text comes from the user's fields and may be hostile, and
// this view runs no scripts, has no frames, style sheets from elsewhere or fonts to fetch, and goes
// nowhere of its own. It shows the result file alone; its images come from PreviewImages, and a
// followed link opens in the desktop's browser.
class PreviewPane final : public QTextBrowser {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewPane)

public:
    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Shows the local file as it is now, its images fetched anew: navigate, then refresh. Returns
    // at once; the file is read as soon as the loop runs on, its images arrive when they arrive.
    void showPreview(const QString& path);

    // Where a click on the banner sends http and https addresses: the desktop's browser, unless
    // a test observes it instead.
    void setExternalOpener(ExternalOpener opener);
    void openExternally(const QUrl& url) const;

    // The file shown; empty until the first showPreview.
    QUrl url() const { return m_url; }
    // What the document on show holds.
    PreviewContent content() const { return m_content; }

    // The document's own resources (style sheets, background images): nothing is read or fetched.
    // Without an answer here Qt would read local files and data addresses itself.
    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // The file has been read and put on show; its images may still be on their way.
    void shown();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void navigate(const QString& path);
    void refresh();
    void load();
    bool showHint(QEvent* event, bool onViewport);
    // What the tooltip says of the link at this point of the viewport; empty where there is none.
    QString linkHintAt(const QPoint& viewportPosition) const;

    ExternalOpener m_opener;
    PreviewImages* m_images;
    QUrl m_url;
    PreviewContent m_content;
    bool m_loadQueued = false;
};

} // namespace korvane
