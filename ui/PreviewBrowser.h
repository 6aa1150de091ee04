#pragma once

#include <QUrl>

#include <functional>

class QString;
class QWidget;

namespace korvane {

// Where a click on the banner sends an address.
using ExternalOpener = std::function<void(const QUrl&)>;

// The browser inside the preview pane. It lives in the engine module, loaded after the window's
// first paint, so that the program itself links no browser engine; the pane reaches it through
// this interface alone.
class PreviewBrowser {
public:
    virtual ~PreviewBrowser() = default;

    // The browser's widget, a child of the widget it was made for, which owns it.
    virtual QWidget* widget() = 0;
    // Shows the local file anew, its images fetched again.
    virtual void showPreview(const QString& path) = 0;
    // The address shown; empty until the first showPreview.
    virtual QUrl url() const = 0;
};

// The one function the engine module exports, unmangled: makes the browser as a child of parent.
// opener gets every address that a click sends out of the preview.
using MakePreviewBrowser = PreviewBrowser* (*)(QWidget* parent, const ExternalOpener& opener);
inline constexpr char MakePreviewBrowserSymbol[] = "korvane_make_preview_browser";

} // namespace korvane
