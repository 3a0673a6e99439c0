#pragma once
// Emergency messages: while the window is visible the personal server is asked, again after
// each interval it gives, whether a message is to be shown; the rules on publication dates,
// app version and platform decide, and the banner's state follows.

#include "business_logic/business_state/flags/emergency_message_banner_state.h"
#include "business_logic/external_models/server_records/emergency_message.h"
#include "foundation/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceIndicators;
class ErrorReporter;

class EmergencyMessageStories {
public:
    struct Dependencies {
        // The server's answer; a failure of the server call or of its answer is reported by the
        // fetcher and gives no message with a 60-minute interval.
        std::function<QCoro::Task<EmergencyMessageWithCheckInterval>()> emergencyMessageFetcher;
        std::shared_ptr<TimerFactory> timers;
        // The clock of the publication test (the device's: the system's in the program).
        std::shared_ptr<const Clock> dateTimeProvider;
        // The cached app version.
        QString appVersion;
        // The device's banner state (required).
        Observable<EmergencyMessageBannerState>* bannerState = nullptr;
        // The device's reporter (required).
        std::shared_ptr<ErrorReporter> reporter;
        // The device's loader and indicator (required), which these stories leave alone.
        std::shared_ptr<DeviceIndicators> indicators;
    };

    // std::invalid_argument without a banner state, a reporter or indicators.
    explicit EmergencyMessageStories(Dependencies dependencies);
    ~EmergencyMessageStories();
    EmergencyMessageStories(const EmergencyMessageStories&) = delete;
    EmergencyMessageStories& operator=(const EmergencyMessageStories&) = delete;

    // The production fetcher over a server call: failures are reported to the reporter as
    // "fetchEmergencyMessage" and answer no message, to be asked again in 60 minutes.
    static std::function<QCoro::Task<EmergencyMessageWithCheckInterval>()> httpEmergencyMessageFetcher(
        std::function<QCoro::Task<EmergencyMessageWithCheckInterval>()> serverCall,
        std::shared_ptr<ErrorReporter> reporter);

    // The delay before the next fetch, kept within 1 minute … 24 hours.
    static std::chrono::seconds fetchDelay(double intervalInMinutes);
    // Whether the message is to be shown now to this app version on this platform. Throws
    // VersionFormatError on a version bound that is not numeric.
    static bool isShowable(const EmergencyMessage& message, const DateTime& now, const QString& appVersion);

    // Starts the periodic fetch (a fetch at once); nothing when it is already active.
    QCoro::Task<void> launchEmergencyMessagePeriodicFetch();
    void pauseEmergencyMessagePeriodicFetch();
    void toggleEmergencyMessageBanner();

    bool isActive() const { return _active; }

private:
    QCoro::Task<void> _fetchCycle();

    Dependencies _d;
    bool _active = false;
    std::unique_ptr<TimerHandle> _timer;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
