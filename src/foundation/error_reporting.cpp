/*
 * Keeps the one installed error reporter of the process behind a mutex and turns caught failures
 * into text for it. The free functions take their own shared copy of the reporter and then call it
 * outside the lock. A reported failure first gets a stack trace, its own if it carries one and
 * otherwise that of the reporting call. The texts come from rethrowing the stored exception and
 * catching it by type.
 */
#include "foundation/error_reporting.h"

#include "foundation/exceptions/kelvaro_exception.h"
#include "foundation/report_to.h"

#include <boost/stacktrace.hpp>

#include <mutex>
#include <sstream>

namespace kelvaro {

namespace {
class SilentReporter final : public ErrorReporter {
public:
    void addLog(const QString&) override {}
    void writeLocalLog(const QString&) override {}
    void reportException(const QString&, const QString&, std::exception_ptr, LogLevel) override {}
};

// Guards slot() only while the pointer is copied or replaced. A reporter's methods run without it,
// so they may log in turn, and may be entered by several threads at once.
std::mutex gMutex;
// A function-local static is built on first use, so logging works even from another file's static
// initialisation. Callers hold gMutex.
std::shared_ptr<ErrorReporter>& slot() {
    static std::shared_ptr<ErrorReporter> s = std::make_shared<SilentReporter>();
    return s;
}
}  // namespace

const char* toName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::warning:
            return "warning";
        case LogLevel::error:
            return "error";
        case LogLevel::fatal:
            return "fatal";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "error";
}

std::shared_ptr<ErrorReporter> currentErrorReporter() {
    std::lock_guard lock(gMutex);
    return slot();
}

ErrorReporter& errorReporter() {
    return *currentErrorReporter();
}

void setErrorReporter(std::shared_ptr<ErrorReporter> reporter) {
    std::lock_guard lock(gMutex);
    // Null puts the silent reporter back, which keeps the slot from ever being empty.
    slot() = reporter ? std::move(reporter) : std::make_shared<SilentReporter>();
}

void addLog(const QString& message) {
    currentErrorReporter()->addLog(message);
}

QString stackTraceOrCurrent(const std::exception_ptr& error) {
    QString trace = stackTraceOf(error);
    return trace.isEmpty() ? currentStackTrace() : trace;
}

void reportTo(ErrorReporter& reporter, const QString& storyName, std::exception_ptr error, LogLevel level) {
    // Taken before the call below: argument order is unspecified, so error could already be moved
    // from when the trace is read.
    QString trace = stackTraceOrCurrent(error);
    reporter.reportException(trace, storyName, std::move(error), level);
}

void reportException(const QString& storyName, std::exception_ptr error, LogLevel level) {
    reportTo(*currentErrorReporter(), storyName, std::move(error), level);
}

QString currentStackTrace() {
    std::ostringstream out;
    // Skips the innermost frame and keeps at most 64.
    out << boost::stacktrace::stacktrace(1, 64);
    return QString::fromStdString(out.str());
}

QString describeError(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined, hence the early return.
    if (!error) return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const KelvaroException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString stackTraceOf(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const KelvaroException& e) {
        return e.stackTrace().value_or(QString());
    } catch (...) {
        return {};
    }
}

}  // namespace kelvaro
