#include "PreviewPane.h"
#include "PreviewPage.h"

#include <QDesktopServices>
#include <QPainter>
#include <QQuickWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace korvane {
namespace {

// The result file declares no character set; its user texts are in the locale's encoding.
QString localeEncodingName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows-%1").arg(GetACP());
#else
    return QString::fromLatin1(nl_langinfo(CODESET));
#endif
}

} // namespace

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
    auto* page = new PreviewPage(QWebEngineProfile::defaultProfile(), this);
    // The local result file must be allowed to load the remote banner image.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page->settings()->setDefaultTextEncoding(localeEncodingName());
    m_view->setPage(page);
    // Owned by the view, as a page the view made itself would be.
    page->setParent(m_view);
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
    view()->load(QUrl::fromLocalFile(path));
    // A plain reload would take a cacheable banner from the cache; the preview shows it live.
    m_view->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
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
