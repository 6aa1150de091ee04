#include "PreviewPane.h"
#include "PreviewPage.h"

#include <QDesktopServices>
#include <QPainter>
#include <QQuickWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace korvane {

PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent)
    , m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    // A hidden widget of the kind the browser draws with, so that the window is made for it from
    // the start: otherwise Qt replaces the shown window's native window when the view arrives.
    m_surfaceMarker = new QQuickWidget(this);
    m_surfaceMarker->hide();
}

QWebEngineView* PreviewPane::view()
{
    if (m_view)
        return m_view;
    m_view = new QWebEngineView(this);
    m_page = new PreviewPage(QWebEngineProfile::defaultProfile(), this);
    m_view->setPage(m_page);
    // Owned by the view, as a page the view made itself would be.
    m_page->setParent(m_view);
    m_view->setGeometry(rect());
    const bool focused = hasFocus();
    setFocusProxy(m_view);
    if (focused)
        m_view->setFocus(Qt::OtherFocusReason);
    m_view->show();
    delete m_surfaceMarker;
    m_surfaceMarker = nullptr;
    return m_view;
}

QWebEnginePage* PreviewPane::page()
{
    return view()->page();
}

QUrl PreviewPane::url() const
{
    return m_view ? m_view->url() : QUrl();
}

void PreviewPane::showPreview(const QString& path)
{
    view();
    m_page->showFile(QUrl::fromLocalFile(path));
}

void PreviewPane::setExternalOpener(ExternalOpener opener)
{
    m_opener = std::move(opener);
}

void PreviewPane::openExternally(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        m_opener(url);
}

void PreviewPane::paintEvent(QPaintEvent*)
{
    // What the empty browser shows: its page's background.
    QPainter(this).fillRect(rect(), Qt::white);
    if (!m_view && !m_viewScheduled) {
        m_viewScheduled = true;
        // Runs once this paint has reached the screen.
        QTimer::singleShot(0, this, [this] { view(); });
    }
}

void PreviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

} // namespace korvane
