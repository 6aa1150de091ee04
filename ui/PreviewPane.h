#pragma once

#include <QWebEngineView>

namespace korvane {

// The embedded browser that shows the result file, and with it the live banner image that the
// monitoring service renders. The program only ever asks it to show a file; it reads nothing back.
class PreviewPane : public QWebEngineView {
    Q_OBJECT

public:
    explicit PreviewPane(QWidget* parent = nullptr);

    // Navigates to the local file and refreshes at once; neither waits for the page to load.
    void showPreview(const QString& path);
};

} // namespace korvane

using korvane::PreviewPane;
