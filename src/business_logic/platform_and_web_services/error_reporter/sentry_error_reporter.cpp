/*
 * Sorts each failure by its exception type, writes a line about it to the local log, and passes on
 * to the client those worth sending. Local lines go through one writer that redacts URLs and
 * swallows its own exceptions. Until start() has been given a client, breadcrumbs and failures
 * stay local; after that, a failure must also pass the type filter and find the application
 * active. A report held back by these checks is not queued for later.
 */
#include "business_logic/platform_and_web_services/error_reporter/sentry_error_reporter.h"

#include "business_logic/platform_and_web_services/error_reporter/error_reporting_settings.h"
#include "business_logic/platform_and_web_services/error_reporter/network_io_failure.h"
#include "business_logic/platform_and_web_services/error_reporter/sentry_client.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/redaction.h"

#include <QGuiApplication>
#include <QUrl>

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace kelvaro {

namespace {

// Without an application object qGuiApp is null, which counts as not active.
bool applicationIsActive() {
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace

SentryErrorReporter::SentryErrorReporter(Options options) : _options(std::move(options)) {
    // reportException() calls this function without testing it, and an empty std::function would
    // throw there.
    if (!_options.isApplicationResumed) _options.isApplicationResumed = applicationIsActive;
}

// The returned function shares ownership of the logger and so keeps it alive; with a null logger
// it does nothing.
std::function<void(const QString&)> SentryErrorReporter::localLogWriter(std::shared_ptr<LocalLogger> logger) {
    return [logger = std::move(logger)](const QString& line) {
        if (logger) logger->write(line);
    };
}

void SentryErrorReporter::_writeLocal(const QString& line) noexcept {
    try {
        if (_options.writeLocalLine) _options.writeLocalLine(redactUrlsIn(line));
    } catch (...) {
        // A log that cannot be written must not turn a breadcrumb or a report into a failure.
        qWarning("The local log could not be written");
    }
}

void SentryErrorReporter::start(std::shared_ptr<SentryClient> client) {
    // The client is stored before the flag is raised, because other methods use _client as soon as
    // they read true. A null client leaves the flag down.
    _client = std::move(client);
    _initialized = _client != nullptr;
}

void SentryErrorReporter::addLog(const QString& message) {
    _writeLocal(QStringLiteral("Log: ") + message);
    // _writeLocal() redacts only its own copy, so the breadcrumb is redacted again here.
    if (_initialized) _client->addBreadcrumb(redactUrlsIn(message));
}

void SentryErrorReporter::writeLocalLog(const QString& line) {
    _writeLocal(line);
}

QString SentryErrorReporter::localLineOf(const QString& stackTrace, const std::exception_ptr& error) {
    const QString text = describeError(error);
    // User errors are tested first and get no stack trace.
    if (isUserException(error)) return QStringLiteral("USER ERROR: ") + text;
    if (isKelvaroException(error)) return QStringLiteral("PROGRAMMING ERROR: ") + text + u'\n' + stackTrace;
    return QStringLiteral("FRAMEWORK ERROR: ") + text + u'\n' + stackTrace;
}

bool SentryErrorReporter::isSendable(const std::exception_ptr& error, const QString& productDomain) {
    if (!error || isUserException(error)) return false;
    try {
        // Rethrowing is how the stored exception's type is found; types not caught by name fall
        // through to true.
        std::rethrow_exception(error);
    } catch (const ServerInternalErrorException& e) {
        return isHostInDomain(QUrl(e.url).host(), productDomain);
    } catch (const NetworkIoFailure&) {
        return false;
    } catch (...) {
    }
    return true;
}

SentryException SentryErrorReporter::sentExceptionOf(const QString& stackTrace, const std::exception_ptr& error) {
    SentryException out{QStringLiteral("unknown"), redactUrlsIn(describeError(error)), stackTrace};
    // Rethrowing a null exception_ptr is undefined behaviour, so it leaves here with the type
    // "unknown".
    if (!error) return out;
    try {
        std::rethrow_exception(error);
    } catch (const ServerInternalErrorException& e) {
        out.type = QString::fromLatin1(e.className());
        out.value = e.toString();  // the body's shape only
    } catch (const KelvaroException& e) {
        out.type = QString::fromLatin1(e.className());
    } catch (const std::exception& e) {
        // typeid gives the dynamic type, so a std::runtime_error caught by this base reference is
        // still reported under its own name.
        out.type = QString::fromStdString(boost::core::demangle(typeid(e).name()));
    } catch (...) {
    }
    return out;
}

void SentryErrorReporter::reportException(const QString& stackTrace, const QString& storyName, std::exception_ptr error,
                                          LogLevel level) {
    // The local line is written whatever the application's state; only sending is gated.
    _writeLocal(localLineOf(stackTrace, error));
    if (!_initialized) return;
    if (!isSendable(error, _options.productDomain)) return;
    try {
        // Asked inside the try because the function can come from the caller and may throw.
        if (!_options.isApplicationResumed()) return;
        _client->captureException(sentExceptionOf(stackTrace, error), storyName, level);
    } catch (...) {
        qWarning("An error report could not be prepared");
    }
}

}  // namespace kelvaro
