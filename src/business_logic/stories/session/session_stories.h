#pragma once
// Stories behind single controls of the vault and settings screens: logout, forced
// synchronisation, the device lists' revocations and renaming, the secure-clipboard preference
// and the screen-capture protection. They never throw.

#include "business_logic/stories/story_scope.h"
#include "foundation/clock.h"
#include "foundation/observable.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;
class PersoDeviceState;
struct ProAuthorizedDevice;

struct LogoutCallbacks {
    std::function<void()> beforeLocking;
};
QCoro::Task<void> storyLogout(std::shared_ptr<DeviceEnvironment> environment, LogoutCallbacks cb);

struct ForceSyncCallbacks {
    StoryErrorCallback onError;
};
QCoro::Task<void> storyForceSync(std::shared_ptr<DeviceEnvironment> environment, ForceSyncCallbacks cb);

struct RevokePersoDeviceCallbacks {
    std::function<QCoro::Task<bool>()> confirm;
    std::function<void()> onSuccess;
    std::function<void(QString deviceName)> onError;
};
QCoro::Task<void> storyRevokePersoDevice(std::shared_ptr<DeviceEnvironment> environment,
                                         std::shared_ptr<const PersoDeviceState> device, RevokePersoDeviceCallbacks cb);

struct RevokeProDeviceCallbacks {
    std::function<QCoro::Task<bool>()> confirm;
    std::function<void()> onThisDeviceRevoked;
    std::function<void()> onSuccess;
    std::function<void(QString deviceName)> onError;
};
QCoro::Task<void> storyRevokeProDevice(std::shared_ptr<DeviceEnvironment> environment, ProAuthorizedDevice device,
                                       RevokeProDeviceCallbacks cb);

struct EditProDeviceNameCallbacks {
    std::function<void()> onSuccess;
    std::function<void()> onError;
};
QCoro::Task<void> storyEditProDeviceName(std::shared_ptr<DeviceEnvironment> environment, ProAuthorizedDevice device,
                                         QString newName, EditProDeviceNameCallbacks cb);

// The current vault's secure-clipboard preference (true until a vault says otherwise).
class SecureClipboardPreferenceStories {
public:
    explicit SecureClipboardPreferenceStories(std::shared_ptr<DeviceEnvironment> environment);
    Observable<bool>& shouldUseSecureClipboardState() { return _state; }
    QCoro::Task<void> changePref(bool value);
    // Loads the current vault's preference; the frame calls it whenever the current vault changes.
    QCoro::Task<void> useVaultClipboardPreference();

private:
    std::weak_ptr<DeviceEnvironment> _environment;
    Observable<bool> _state{true};
};

// The protection of the window against screen captures, through the native companion.
class ScreenCaptureStories {
public:
    struct Platform {
        std::function<QCoro::Task<void>()> protect;    // captures prevented
        std::function<QCoro::Task<void>()> unprotect;  // captures allowed
    };
    // The device's loader, indicator and reporter serve its stories.
    ScreenCaptureStories(StoryEnvironment device, Platform platform, std::shared_ptr<TimerFactory> timers);
    ~ScreenCaptureStories();

    Observable<bool>& preventScreenCaptureState() { return _state; }
    // prevent = true: protect now (cancelling a pending re-enable). prevent = false: allow for the
    // duration (none: the user cancelled the choice, nothing changes), then protect again.
    QCoro::Task<void> setPreventScreenCapture(bool prevent, std::optional<std::chrono::seconds> duration,
                                              std::function<void()> onAllowed, std::function<void()> onPrevented);
    // Before an unlock: protect again when the flag says so.
    QCoro::Task<void> maybeActivateScreenProtection();

private:
    // The timer's end of an allowed while.
    QCoro::Task<void> _protectAgain(std::function<void()> onPrevented);

    StoryEnvironment _device;
    Platform _platform;
    std::shared_ptr<TimerFactory> _timers;
    Observable<bool> _state{true};
    std::unique_ptr<TimerHandle> _reEnable;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
