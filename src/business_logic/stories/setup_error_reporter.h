#pragma once
// Start-up of error reporting: installs the process's reporter (local log only at first), then
// starts the error-reporting client, which sets the user and runs the application.

#include "business_logic/platform_and_web_services/error_reporter/error_reporting_settings.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kelvaro {

class DeviceUUIDPersistor;
class LocalLogger;

struct ErrorReporterSetup {
    std::shared_ptr<LocalLogger> localLogger;
    std::shared_ptr<DeviceUUIDPersistor> deviceUuid;
    // The installed version with its build number ("3.2.1+45").
    QString appVersionWithBuild;
    ErrorReportingSettings settings = ErrorReportingSettings::fromBuildAndEnvironment();
    // Whether the application is shown and active; the application's state when none is given.
    std::function<bool()> isApplicationResumed;
};

using AppRunner = std::function<QCoro::Task<void>()>;

// Called once, first thing at start-up. Failures of the app runner are the caller's.
QCoro::Task<void> initializeErrorReporter(ErrorReporterSetup setup, AppRunner appRunner);

}  // namespace kelvaro
