#pragma once
// An error reporter that records what it is given; installed for the scope of a test.

#include "foundation/error_reporting.h"

#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kelvaro::testing {

class RecordingErrorReporter final : public ErrorReporter {
public:
    struct Report {
        QString stackTrace;
        QString storyName;
        std::exception_ptr error;
        LogLevel level;
        QString text;  // describeError(error)
    };

    void addLog(const QString& message) override { logs.append(message); }
    void writeLocalLog(const QString& line) override { localLines.append(line); }
    void reportException(const QString& stackTrace, const QString& storyName, std::exception_ptr error,
                         LogLevel level) override {
        reports.push_back({stackTrace, storyName, error, level, describeError(error)});
    }

    QStringList logs;
    QStringList localLines;  // lines of the local log written as they are
    std::vector<Report> reports;
};

// Installs a fresh RecordingErrorReporter and restores the previous one on destruction.
class ScopedRecordingReporter {
public:
    ScopedRecordingReporter() : _previous(currentErrorReporter()) { setErrorReporter(reporter); }
    ~ScopedRecordingReporter() { setErrorReporter(_previous); }
    RecordingErrorReporter* operator->() const { return reporter.get(); }

    // Records into a device's own recorder from now on, installed for the process too: what the
    // device reports through its environment and what goes through the process land in one list.
    void shareWith(const std::shared_ptr<ErrorReporter>& deviceReporter) {
        auto recording = std::dynamic_pointer_cast<RecordingErrorReporter>(deviceReporter);
        if (!recording) throw std::logic_error("the device does not record its reports");
        reporter = std::move(recording);
        setErrorReporter(reporter);
    }

    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();

private:
    std::shared_ptr<ErrorReporter> _previous;
};

}  // namespace kelvaro::testing
