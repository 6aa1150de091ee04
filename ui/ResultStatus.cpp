#include "ResultStatus.h"

#include "preview/PreviewImages.h"
#include "preview/PreviewPane.h"

#include <QAccessible>

namespace korvane {

ResultStatus::ResultStatus(PreviewPane* pane, QObject* parent)
    : QObject(parent)
    , m_pane(pane)
{
    setObjectName(QStringLiteral("ResultStatus"));
    connect(pane, &PreviewPane::shown, this, [this] { previewChanged(true); });
    if (const auto* images = pane->findChild<PreviewImages*>())
        connect(images, &PreviewImages::changed, this, [this] { previewChanged(false); });
}

QString ResultStatus::bannerText(Banner banner)
{
    switch (banner) {
    case Banner::Loading:
        return QStringLiteral("баннер ещё загружается");
    case Banner::Shown:
        return QStringLiteral("баннер показан");
    case Banner::Missing:
        break;
    }
    return QStringLiteral("баннер получить не удалось");
}

void ResultStatus::clearLines()
{
    m_lines.clear();
    compose();
}

void ResultStatus::addLine(const QString& line)
{
    m_lines << (line.size() > spokenLineLimit ? line.left(spokenLineLimit) + QChar(0x2026) : line);
    compose();
}

void ResultStatus::previewRequested()
{
    m_awaitingLoad = true;
}

ResultStatus::Banner ResultStatus::bannerNow() const
{
    const auto* images = m_pane->findChild<PreviewImages*>();
    const PreviewImages::Counts counts = images ? images->counts() : PreviewImages::Counts{};
    if (counts.loading > 0)
        return Banner::Loading;
    return counts.shown > 0 && counts.missing == 0 ? Banner::Shown : Banner::Missing;
}

void ResultStatus::previewChanged(bool loaded)
{
    if (loaded && m_awaitingLoad) {
        // A new file: its outcome is news even when it is the same as the last one's.
        m_awaitingLoad = false;
        m_banner = bannerNow();
    } else if (m_awaitingLoad || !m_banner || bannerNow() == *m_banner) {
        return;
    } else {
        m_banner = bannerNow();
    }
    compose();
    announce();
}

void ResultStatus::compose()
{
    QString text;
    if (m_banner)
        text = QStringLiteral("Пример: %1. ").arg(bannerText(*m_banner));
    if (!m_lines.isEmpty() || m_banner)
        text += QStringLiteral("Результат: ") + m_lines.join(u' ');
    if (text == m_text)
        return;
    m_text = text;
    // Screen readers keep names they have read; this one is read anew.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void ResultStatus::announce()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 and later ask screen readers to speak a text wherever the focus is (on AT-SPI an
    // object:announcement, which Orca speaks as it comes): the outcome is said once, in full.
    QAccessibleAnnouncementEvent said(this, m_text);
    QAccessible::updateAccessibility(&said);
#else
    // Qt 6.4 has no announcement. Orca speaks a notification that shows, wherever the focus is
    // (AT-SPI object:state-changed:showing on a notification).
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#ifdef Q_OS_WIN
    // Qt's UI Automation bridge passes that on to no one, but raises a value change that carries a
    // text as a UI Automation notification, which NVDA and Narrator speak.
    QAccessibleValueChangeEvent spoken(this, m_text);
    QAccessible::updateAccessibility(&spoken);
#endif
#endif
}

} // namespace korvane
