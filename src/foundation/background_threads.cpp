#include "foundation/background_threads.h"

#include <QtGlobal>

#include <QThread>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kelvaro {

namespace {

// On Linux the nice value is a thread's own: a weight about a tenth of the UI thread's, so the
// work still proceeds at full speed on idle cores.
constexpr int kBackgroundNiceness = 10;

}  // namespace

void giveWayToTheUiThread() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
#ifdef Q_OS_LINUX
    // Best effort: a thread that cannot be lowered still does its work.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNiceness);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

QThreadPool& backgroundPool() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        // Kept once started: a vault unlocked again later does not start them on the UI thread.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

}  // namespace kelvaro
