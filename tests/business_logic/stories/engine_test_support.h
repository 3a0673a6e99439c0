#pragma once
// Small helpers of the engine tests.

#include "business_logic/external_models/events/kelvaro_event.h"
#include "foundation/exceptions/exceptions.h"
#include "support/run_task.h"

#include <QString>

#include <qcoro/qcorotask.h>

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
