/*
 * Sets up error reporting in two stages and then runs the application: a reporter that writes to
 * the local log is installed first, and the client is attached to it once the device identifier
 * has been read. The application starts whether or not that second stage succeeds.
 */
#include "business_logic/stories/setup_error_reporter.h"

#include "business_logic/platform_and_web_services/error_reporter/sentry_client.h"
#include "business_logic/platform_and_web_services/error_reporter/sentry_error_reporter.h"
#include "business_logic/platform_and_web_services/persistors/device_uuid_persistor.h"
#include "business_logic/platform_and_web_services/platform_channel/platform_name.h"
#include "foundation/report_to.h"

namespace kelvaro {

namespace {
const QString kFlavorName = QStringLiteral("prod");
}

QCoro::Task<void> initializeErrorReporter(ErrorReporterSetup setup, AppRunner appRunner) {
    auto reporter = std::make_shared<SentryErrorReporter>(
        SentryErrorReporter::Options{SentryErrorReporter::localLogWriter(setup.localLogger),
                                     setup.settings.productDomain, setup.isApplicationResumed});
    // From here on failures reach the local log.
    setErrorReporter(reporter);

    auto client = std::make_shared<SentryClient>(
        SentryClientOptions{setup.settings.dsn, releaseFromVersion(setup.appVersionWithBuild),
                            PlatformName::getCurrent() + u'-' + kFlavorName, 100});

    std::exception_ptr failure;
    try {
        // A missing persistor takes the same path as a failed read: the client is never started.
        if (!setup.deviceUuid) throw std::logic_error("No device identifier");
        auto deviceUuid = setup.deviceUuid;
        const QString uuid = co_await deviceUuid->get();
        // The user is set before the start, so the client never runs without one.
        client->setUser(uuid);
        reporter->start(client);
    } catch (...) {
        failure = std::current_exception();
    }
    // Without the device identifier reports stay local, but the application still runs.
    if (failure) reportTo(*reporter, QStringLiteral("initializeErrorReporter"), failure);

    // Outside the try block, so the runner's own failures reach the caller and are not reported as
    // a set-up failure.
    if (appRunner) co_await appRunner();
}

}  // namespace kelvaro
