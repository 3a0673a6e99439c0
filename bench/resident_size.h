#pragma once
// The process's resident size and its peak, as the system counts them, for the benchmarks that
// weigh what an operation holds at its height.

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace kelvaro::bench {

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline double statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field) && line.size() > qsizetype(std::strlen(field)) &&
            line[qsizetype(std::strlen(field))] == ':')
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').front().toDouble() * 1024;
    return 0;
}

// The peak resident size starts again from what is resident now.
inline bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace kelvaro::bench
