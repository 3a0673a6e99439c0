#pragma once
// The reporter of a device that has none of its own: whatever reporter the process installed
// at the moment of the call.

#include "foundation/error_reporting.h"

namespace kelvaro {

class ForwardingErrorReporter final : public ErrorReporter {
public:
    void addLog(const QString& message) override { errorReporter().addLog(message); }
    void writeLocalLog(const QString& line) override { errorReporter().writeLocalLog(line); }
    void reportException(const QString& stackTrace, const QString& storyName, std::exception_ptr error,
                         LogLevel level) override {
        errorReporter().reportException(stackTrace, storyName, std::move(error), level);
    }
};

}  // namespace kelvaro
