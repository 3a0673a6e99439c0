#pragma once
// The error-reporter interface that every layer calls. Production installs the real
// reporter at start-up; tests install a recording one. Until one is installed, calls
// are dropped.

#include <QString>

#include <exception>
#include <memory>

namespace kelvaro {

enum class LogLevel { debug, info, warning, error, fatal };

const char* toName(LogLevel level);

class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    // A breadcrumb line (every story logs its name through it first).
    virtual void addLog(const QString& message) = 0;
    // A line of the device's local log, as it is: no breadcrumb, nothing sent.
    virtual void writeLocalLog(const QString& line) = 0;
    // A failure with the name of the story in which it happened.
    virtual void reportException(const QString& stackTrace, const QString& storyName, std::exception_ptr error,
                                 LogLevel level = LogLevel::error) = 0;
};

// The installed reporter (never null: a silent one until set).
ErrorReporter& errorReporter();
void setErrorReporter(std::shared_ptr<ErrorReporter> reporter);
std::shared_ptr<ErrorReporter> currentErrorReporter();

// Convenience entry points on the installed reporter.
void addLog(const QString& message);
void reportException(const QString& storyName, std::exception_ptr error, LogLevel level = LogLevel::error);
// The current stack as text.
QString currentStackTrace();

// The diagnostic text of a failure: a KelvaroException's own text, what() of a standard
// exception, or a generic text.
QString describeError(const std::exception_ptr& error);
// The stack trace carried by a KelvaroException, else empty.
QString stackTraceOf(const std::exception_ptr& error);

}  // namespace kelvaro
