#pragma once
// An application object that times every event it delivers, so that a benchmark can report the
// longest task of the UI thread, in wall time and in the thread's own time.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <ctime>

namespace kelvaro::bench {

class TimedApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = threadCpuNs();
        const qint64 aside = asideNs, asideCpu = asideCpuNs;
        const bool handled = QCoreApplication::notify(receiver, event);
        longestTaskNs = std::max(longestTaskNs, timer.nsecsElapsed() - (asideNs - aside));
        longestTaskCpuNs = std::max(longestTaskCpuNs, threadCpuNs() - cpu - (asideCpuNs - asideCpu));
        return handled;
    }
    // The UI thread's own time: on a shared machine the wall time of a task also counts the
    // time other processes held the core.
    static qint64 threadCpuNs() {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    qint64 longestTaskNs = 0;
    qint64 longestTaskCpuNs = 0;
    // Time the UI thread spent in work that stands for another machine (a fake server answering)
    // or that measures it: set aside from the task that ran it. A signal handler may add to it.
    std::atomic<qint64> asideNs = 0;
    std::atomic<qint64> asideCpuNs = 0;
};

inline TimedApplication* app() {
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

}  // namespace kelvaro::bench
