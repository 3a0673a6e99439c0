/*
 * Posts the waiter's resumption to the application object's event queue, so it continues on that
 * object's thread.
 */
#include "foundation/next_turn.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelvaro {

void NextTurn::await_suspend(std::coroutine_handle<> waiter) const {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

}  // namespace kelvaro
