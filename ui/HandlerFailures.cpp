/*
 * Routes each reported failure either to the innermost living collector, which keeps just the
 * first, or to the error box.
 */
#include "HandlerFailures.h"

#include "ErrorBox.h"
#include "SystemText.h"

#include <QWidget>

#include <exception>

namespace korvane {
namespace {

FailureCollector* collector = nullptr;

} // namespace

void reportFailure(const QString& message)
{
    if (collector) {
        if (!collector->m_first)
            collector->m_first = message;
        return;
    }
    // A button pressed when the failure came would keep the mouse from the box.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    showErrorBox(message);
}

void reportCurrentException() noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        reportFailure(pathText(e.what()));
    } catch (...) {
        // Even this empty message fills a collector's slot, so later failures are dropped.
        reportFailure(QString());
    }
}

FailureCollector::FailureCollector()
    : m_outer(std::exchange(collector, this))
{
}

// Collectors must die in reverse order of creation; a failure not taken is lost, not handed to the
// outer one.
FailureCollector::~FailureCollector()
{
    collector = m_outer;
}

// Empties the slot, so the next failure counts as first again.
std::optional<QString> FailureCollector::take()
{
    return std::exchange(m_first, std::nullopt);
}

} // namespace korvane
