#include "PreviewPane.h"

#include <QUrl>

namespace korvane {

PreviewPane::PreviewPane(QWidget* parent)
    : QWebEngineView(parent)
{
}

void PreviewPane::showPreview(const QString& path)
{
    load(QUrl::fromLocalFile(path));
    // The refresh makes a second command with the same path show the newly written file.
    reload();
}

} // namespace korvane
