/*
 * Routes decoding failures to the collector in place on the current thread, or to the process's
 * reporter when there is none. Collectors nest like a stack: each guard saves the pointer it
 * replaces and puts it back when destroyed, so guards must end in reverse order, on the thread
 * that made them.
 */
#include "business_logic/external_models/events/decode_failures.h"

#include "foundation/report_to.h"

#include <utility>

namespace kelvaro {

namespace {
thread_local DecodeFailures* tDecodeFailuresInPlace = nullptr;
}  // namespace

void DecodeFailures::reportTo(ErrorReporter& reporter) noexcept {
    for (DecodeFailure& failure : _failures) {
        // Caught per failure, so a reporter that throws on one doesn't keep the rest from being
        // reported.
        try {
            reporter.reportException(failure.stackTrace, failure.storyName, std::move(failure.error), LogLevel::error);
        } catch (...) {
        }
    }
    _failures.clear();
}

CollectingDecodeFailures::CollectingDecodeFailures(DecodeFailures& into)
    : _previous(std::exchange(tDecodeFailuresInPlace, &into)) {}

CollectingDecodeFailures::~CollectingDecodeFailures() {
    tDecodeFailuresInPlace = _previous;
}

ReportedDecodeFailures::ReportedDecodeFailures(ErrorReporter& reporter) : _reporter(reporter) {
    _collecting.emplace(_failures);
}

ReportedDecodeFailures::~ReportedDecodeFailures() {
    // Collecting stops first: a failure noted during the report would otherwise be added to the
    // list that reportTo is walking.
    _collecting.reset();
    _failures.reportTo(_reporter);
}

void reportDecodeFailure(const QString& storyName, std::exception_ptr error, QString stackTrace) {
    if (tDecodeFailuresInPlace != nullptr) {
        tDecodeFailuresInPlace->add({storyName, std::move(error), std::move(stackTrace)});
        return;
    }
    // One per process: a decoder run with no device (a value's test, the fuzz replay, a bench)
    // reports to the reporter installed for the process.
    currentErrorReporter()->reportException(stackTrace, storyName, std::move(error), LogLevel::error);
}

void reportDecodeFailure(const QString& storyName, std::exception_ptr error) {
    // The trace is taken from the error before the next line moves it away.
    QString trace = stackTraceOrCurrent(error);
    reportDecodeFailure(storyName, std::move(error), std::move(trace));
}

}  // namespace kelvaro
