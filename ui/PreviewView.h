#pragma once

#include "PreviewBrowser.h"

#include <QWebEngineView>

namespace korvane {

class PreviewPage;

// The browser of the preview pane, in the engine module: a web view whose page shows local result
// files with their remote banner images and sends followed links to the desktop's browser.
class PreviewView : public QWebEngineView, public PreviewBrowser {
    Q_OBJECT

public:
    PreviewView(QWidget* parent, const ExternalOpener& opener);

    QWidget* widget() override;
    void showPreview(const QString& path) override;
    QUrl url() const override;

private:
    PreviewPage* m_page;
};

} // namespace korvane
