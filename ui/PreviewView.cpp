#include "PreviewView.h"
#include "PreviewPage.h"

#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineProfile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace korvane {

PreviewView::PreviewView(QWidget* parent, const ExternalOpener& opener)
    : QWebEngineView(parent)
{
    m_page = new PreviewPage(QWebEngineProfile::defaultProfile(), opener, this);
    setPage(m_page);
}

QWidget* PreviewView::widget()
{
    return this;
}

void PreviewView::showPreview(const QString& path)
{
    m_page->showFile(QUrl::fromLocalFile(path));
}

QUrl PreviewView::url() const
{
    return QWebEngineView::url();
}

} // namespace korvane

extern "C" Q_DECL_EXPORT korvane::PreviewBrowser* korvane_make_preview_browser(QWidget* parent,
                                                                               const korvane::ExternalOpener& opener)
{
    static const bool prepared = [] {
        // Drawn in software, the view puts no OpenGL surface into the window, so Qt keeps the
        // shown window as it is instead of making it anew for the view, and the engine itself
        // draws in software too: no OpenGL library is loaded at all (on X11, where Qt would
        // otherwise probe GLX when the engine asks what the platform offers). A page of one line
        // and one image looks the same. Only counts before the first view exists.
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        // The engine reads the shared OpenGL context unchecked; this makes it, and without OpenGL
        // it stays an empty one.
        QtWebEngineQuick::initialize();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(prepared);
    return new korvane::PreviewView(parent, opener);
}
