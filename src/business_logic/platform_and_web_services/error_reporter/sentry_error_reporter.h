#pragma once
// The process's error reporter. Every breadcrumb and failure is written to the local log; once
// the error-reporting client runs, breadcrumbs are also kept by it and the failures that say
// something about the program are sent to the service. Addresses in every line, breadcrumb and
// sent text lose their user-info and query. Nothing here ever fails its caller.

#include "foundation/error_reporting.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvaro {

class LocalLogger;
class SentryClient;
struct SentryException;

class SentryErrorReporter final : public ErrorReporter {
public:
    struct Options {
        // Writes one line to the local log.
        std::function<void(const QString& line)> writeLocalLine;
        // Only internal errors of this domain's servers are sent (see isHostInDomain).
        QString productDomain;
        // Whether the application is shown and active; reports are sent only then. The
        // application's state when none is given.
        std::function<bool()> isApplicationResumed;
    };

    explicit SentryErrorReporter(Options options);

    // The local log's writer for Options.
    static std::function<void(const QString&)> localLogWriter(std::shared_ptr<LocalLogger> logger);

    void addLog(const QString& message) override;
    // Straight to the local log, addresses shortened; never a breadcrumb.
    void writeLocalLog(const QString& line) override;
    void reportException(const QString& stackTrace, const QString& storyName, std::exception_ptr error,
                         LogLevel level = LogLevel::error) override;

    // The end of the client's start-up: from here on breadcrumbs are kept and failures sent.
    void start(std::shared_ptr<SentryClient> client);
    bool isInitialized() const { return _initialized.load(); }

    // The local line of a failure: "USER ERROR: ", "PROGRAMMING ERROR: " or "FRAMEWORK ERROR: ".
    static QString localLineOf(const QString& stackTrace, const std::exception_ptr& error);
    // Whether a failure is sent at all: never a user exception, an internal error of a server
    // outside the product's domain, or a failure of the network I/O layer.
    static bool isSendable(const std::exception_ptr& error, const QString& productDomain);
    // The failure as the service receives it, server bodies cut short.
    static SentryException sentExceptionOf(const QString& stackTrace, const std::exception_ptr& error);

private:
    void _writeLocal(const QString& line) noexcept;

    Options _options;
    std::shared_ptr<SentryClient> _client;
    std::atomic<bool> _initialized{false};
};

}  // namespace kelvaro
