#pragma once
// Small helpers of the engine tests.

#include "business_logic/external_models/events/event_variant.h"
#include "foundation/exceptions/exceptions.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <string>

namespace kelvaro::testing {

// The class name of the task's failure ("" when it succeeded; "std: <text>" for other failures).
template <typename T>
std::string failureClass(QCoro::Task<T>&& task) {
    try {
        runTask(std::move(task));
    } catch (const KelvaroException& e) {
        return e.className();
    } catch (const std::exception& e) {
        return std::string("std: ") + e.what();
    }
    return "";
}

// Spins the event loop until the condition holds; false when it still does not after 30 s.
// Bounded by time, not by turns: a busy loop can spin thousands of turns before a worker
// thread (Argon2) hands its result back on a loaded machine.
template <typename F>
bool spinUntil(F condition) {
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

// A page's yes-or-no answer, given at once.
inline QCoro::Task<bool> answer(bool value) {
    co_return value;
}

inline KelvaroEvent accountCreation(const QString& id, const QString& password) {
    InternetAccountCreationEvent event;
    event.elId = id;
    event.name = QStringLiteral("Account ") + id;
    event.urls = QStringList{QStringLiteral("https://example.test")};
    event.login = QStringLiteral("me");
    event.pwd = password;
    event.parentID = QStringLiteral("0_0");
    event.date = DateTime::local(2026, 1, 15, 10, 0, 0);
    return event;
}

}  // namespace kelvaro::testing
