#include "PreviewPane.h"
#include "PreviewModule.h"

#include <QDesktopServices>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace korvane {

PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent)
    , m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
}

PreviewBrowser* PreviewPane::browser()
{
    if (m_browser || m_failed)
        return m_browser;
    try {
        m_browser = makePreviewBrowser(this, [this](const QUrl& url) { openExternally(url); });
    } catch (const std::exception& e) {
        m_failed = true;
        emit browserFailed(QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
    QWidget* view = m_browser->widget();
    view->setGeometry(rect());
    const bool focused = hasFocus();
    setFocusProxy(view);
    if (focused)
        view->setFocus(Qt::OtherFocusReason);
    view->show();
    emit browserReady();
    return m_browser;
}

QUrl PreviewPane::url() const
{
    return m_browser ? m_browser->url() : QUrl();
}

void PreviewPane::showPreview(const QString& path)
{
    if (PreviewBrowser* shown = browser())
        shown->showPreview(path);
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
    if (!m_browser && !m_browserScheduled) {
        m_browserScheduled = true;
        // Runs once this paint has reached the screen.
        QTimer::singleShot(0, this, [this] { browser(); });
    }
}

void PreviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_browser)
        m_browser->widget()->setGeometry(rect());
}

} // namespace korvane
