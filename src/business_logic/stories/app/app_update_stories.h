#pragma once
// The update check: the personal server says which versions are current; when the installed
// one is behind, the screens are asked to offer the update (blocking below the minimum the
// server still allows). On this platform there is no store and no installer: updating opens the
// download page in the browser.

#include "business_logic/external_models/server_records/app_version_informations_dto.h"
#include "foundation/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceIndicators;
class ErrorReporter;
class UrlLauncher;

// A server's interval in minutes as a timer period, kept within 1 minute … 24 hours (a zero,
// negative, non-finite or absurd interval would stop the checks or flood the server).
std::chrono::seconds serverIntervalPeriod(double intervalInMinutes);

struct AppUpdateDialogRequest {
    QString currentVersion;
    QString expectedVersion;
    bool isBlocking = false;
    bool operator==(const AppUpdateDialogRequest&) const = default;
};

class AppUpdateStories {
public:
    // This platform's entry in the server's map of most recent versions.
    inline static const QString kPlatform = QStringLiteral("linux");

    struct Dependencies {
        // The personal server's answer.
        std::function<QCoro::Task<AppVersionInformationsDto>()> appVersionInformationsFetcher;
        std::shared_ptr<TimerFactory> timers;
        // The cached app version (a build suffix is cut off).
        QString appVersion;
        // True when a pro vault's configuration asks for no update pop-up.
        std::function<bool()> updatePopupPrevented;
        std::shared_ptr<UrlLauncher> urlLauncher;
        QString downloadPageUrl;
        // The device's reporter (required): the stories' names and failures go there.
        std::shared_ptr<ErrorReporter> reporter;
        // The device's loader and indicator (required), which these stories leave alone.
        std::shared_ptr<DeviceIndicators> indicators;
    };

    // std::invalid_argument without a reporter or indicators.
    explicit AppUpdateStories(Dependencies dependencies);
    ~AppUpdateStories();
    AppUpdateStories(const AppUpdateStories&) = delete;
    AppUpdateStories& operator=(const AppUpdateStories&) = delete;

    // The answer used when the server's cannot be had.
    static AppVersionInformationsDto defaultAnswer();
    // The check period for the server's interval in minutes, kept within 1 minute … 24 hours
    // (a zero, negative or absurd interval would stop the checks or flood the server).
    static std::chrono::seconds checkPeriod(double intervalInMinutes);

    // onShowAppUpdateDialog: filled by the frame.
    std::function<void(AppUpdateDialogRequest)> onShowAppUpdateDialog;

    // Fetches the answer, re-arms the periodic check and asks for the dialog when behind.
    // Never throws: failures are reported as "checkForAppUpdates".
    QCoro::Task<void> checkForAppUpdates();
    // The dialog's "UPDATE": opens the download page. Never throws: failures are reported as
    // "doUpdate".
    QCoro::Task<void> doUpdate();

    bool checkTimerActive() const;

private:
    Dependencies _d;
    std::unique_ptr<TimerHandle> _checkTimer;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
