#pragma once

#include <QObject>

namespace korvane {

// On POSIX systems, turns SIGINT, SIGTERM and SIGHUP (Ctrl+C in the terminal, a logout, a service
// stop) into closing the windows, so the main window's close handler runs and removes the result
// file as at any other close. Elsewhere it does nothing.
class TerminationSignals final : public QObject {
    Q_DISABLE_COPY_MOVE(TerminationSignals)
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
};

} // namespace korvane
