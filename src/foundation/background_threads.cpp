#include "foundation/background_threads.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kelvaro {

namespace {

// On Linux the nice value is a thread's own. Ten steps below the main thread, which runs the
// UI, weigh about a tenth of it, so the work still proceeds at full speed on idle cores.
constexpr int kStepsBelow = 10;
constexpr int kLowestNiceness = 19;

}  // namespace

void giveWayToTheUiThread() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
#ifdef Q_OS_LINUX
    // Never the main thread, which runs the UI (its id is the process id). Best effort: a thread
    // that cannot be lowered still does its work.
    if (gettid() == getpid()) return;
    errno = 0;
    const int uiNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno == 0)
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                          std::min(kLowestNiceness, uiNiceness + kStepsBelow));
#else
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return;
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

QThreadPool* newBackgroundPool() {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    // Kept once started: a vault unlocked again later does not start them on the UI thread.
    pool->setExpiryTimeout(-1);
    return pool;
}

QThreadPool& backgroundPool() {
    static QThreadPool* const pool = newBackgroundPool();
    return *pool;
}

}  // namespace kelvaro
