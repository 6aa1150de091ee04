#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace korvane {

// Where a failure of an event handler goes: a mouse grab that the handler's press left is
// released and the error box shows the message. While a FailureCollector exists, the first
// failure is kept for it instead.
void reportFailure(const QString& message);

// Reports the exception being handled: its message for a std::exception, an empty one for
// anything else. Only inside a catch block.
void reportCurrentException() noexcept;

// Runs the work of an event handler and hands its failure to the error box right there: nothing
// is thrown through Qt's own frames, which are not built to pass exceptions on.
template <typename Work>
void guarded(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        reportCurrentException();
    }
}

// Start-up shows a failure itself, once the window is gone: while one of these exists, failures
// are collected, not shown.
class FailureCollector {
public:
    FailureCollector();
    ~FailureCollector();
    FailureCollector(const FailureCollector&) = delete;
    FailureCollector& operator=(const FailureCollector&) = delete;

    // The first failure reported since this was made, if any.
    std::optional<QString> take();

private:
    FailureCollector* m_outer;
    std::optional<QString> m_first;

    friend void reportFailure(const QString& message);
};

} // namespace korvane
