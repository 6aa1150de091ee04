#pragma once

// The benchmarks' view of their own process's memory, from /proc/self (Linux only).

#include <QByteArray>
#include <QFile>

namespace korvane::bench {

// A field of /proc/self/status in MiB, such as "VmRSS" (resident now) or "VmHWM" (the peak).
inline double memoryMib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// From here on VmHWM is the peak since now, not since the start.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace korvane::bench
