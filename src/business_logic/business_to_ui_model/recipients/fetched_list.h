#pragma once
// The screen-local state shared by the recipient hooks: data, loading and error flags, and a
// revision that changes with them so that the screen rebuilds.

#include "foundation/exceptions/kelvaro_exception.h"
#include "foundation/observable.h"
#include "foundation/report_to.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kelvaro::detail {

template <typename T>
struct FetchedList {
    // The device's reporter is required.
    FetchedList(bool initiallyLoading, QString reportTag, std::shared_ptr<ErrorReporter> deviceReporter)
        : loading(initiallyLoading), tag(std::move(reportTag)), reporter(std::move(deviceReporter)) {
        if (!reporter) throw std::invalid_argument("FetchedList: no reporter");
    }

    T data{};
    bool loading;
    bool error = false;
    // The failure shown, when it is one of the program's own (the screen then says why).
    std::shared_ptr<const KelvaroException> failure;
    QString tag;
    std::shared_ptr<ErrorReporter> reporter;
    // Only the latest fetch writes: an older answer arriving late must not replace a newer one.
    std::uint64_t latestFetch = 0;
    Observable<std::uint64_t> revision{0};

    void changed() { revision.setValue(revision.value() + 1); }

    // Clears the error, shows loading, then the data; a failure is reported and shown as the
    // error case. Holds the state alive while the fetch runs.
    static QCoro::Task<void> run(std::shared_ptr<FetchedList> self, std::function<QCoro::Task<T>()> fetch) {
        const auto fetchId = ++self->latestFetch;
        self->error = false;
        self->failure = nullptr;
        self->loading = true;
        self->changed();
        std::exception_ptr failure;
        try {
            T data = co_await fetch();
            if (fetchId == self->latestFetch) {
                self->data = std::move(data);
                self->loading = false;
                self->changed();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) co_return;
        if (fetchId == self->latestFetch) {
            self->loading = false;
            self->error = true;
            self->failure = asKelvaroException(failure);
            self->changed();
        }
        reportTo(*self->reporter, self->tag, failure);
    }
};

}  // namespace kelvaro::detail
