#pragma once
// Reporting to a given reporter (a device's own) rather than the one installed for the process.

#include "foundation/error_reporting.h"

namespace kelvaro {

// The stack trace a failure carries, else the current one.
QString stackTraceOrCurrent(const std::exception_ptr& error);

// Reports a failure with the stack trace it carries, else the current one.
void reportTo(ErrorReporter& reporter, const QString& storyName, std::exception_ptr error,
              LogLevel level = LogLevel::error);

}  // namespace kelvaro
