/*
 * Gives the whole process one lock, built on first use.
 */
#include "foundation/sync_lock.h"

namespace kelvaro {

SyncLock& syncLock() {
    static SyncLock lock;
    return lock;
}

}  // namespace kelvaro
