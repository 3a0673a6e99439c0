#pragma once
// Whether browser extensions may be set up in quick mode, vault by vault: a pro vault's
// administrator can force the safe (code) mode and each user can choose it. Pro vaults take both
// flags from their server; a device with personal vaults only keeps the user's choice locally
// under the key -1. The map is replaced whole at every change, so readers see a whole map.

#include "business_logic/external_models/browser_extension/browser_setup_preferences.h"
#include "foundation/observable.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class ErrorReporter;
class ProVaultOrchestrator;
class StoryScope;

using BrowserSetupPreferencesByVault = std::map<std::int64_t, BrowserSetupPreferences>;

// The entry of the personal vaults on a device without pro vault.
inline constexpr std::int64_t kPersoVaultsPreferenceKey = -1;

struct UnsafeBrowserSetupStatus {
    bool anyAdminForceSafeBrowserSetup = false;
    bool anyUserUseSafeBrowserSetup = false;

    bool quickModeAllowed() const { return !anyAdminForceSafeBrowserSetup && !anyUserUseSafeBrowserSetup; }
    bool operator==(const UnsafeBrowserSetupStatus&) const = default;
};

UnsafeBrowserSetupStatus aggregateBrowserSetupPreferences(const BrowserSetupPreferencesByVault& preferences);

class BrowserSetupPreferenceStories {
public:
    // What the device's pro vaults answer; the environment's by default.
    struct ProVaultPorts {
        std::function<bool()> hasProVaults;
        // None while no vault is open; else the open vault's index and whether it is a pro vault.
        std::function<std::optional<std::pair<std::int64_t, bool>>()> currentVault;
        std::function<bool(std::int64_t index)> isProVaultUnlocked;
        // "<bank name>" and "<e-mail>" of a pro vault of the list, none for another index.
        std::function<std::optional<std::pair<QString, QString>>(std::int64_t index)> bankAndEmail;
        std::function<QCoro::Task<void>(std::int64_t index, bool useSafeMode)> sendUserPreference;
    };

    struct UpdateCallbacks {
        std::function<void()> onError;
        std::function<void()> onNoUnlockedProVault;
        std::function<void(QString bankName, QString email)> onOtherVaultInSafeMode;
    };

    explicit BrowserSetupPreferenceStories(std::shared_ptr<DeviceEnvironment> environment);
    BrowserSetupPreferenceStories(std::shared_ptr<DeviceEnvironment> environment, ProVaultPorts ports);
    BrowserSetupPreferenceStories(const BrowserSetupPreferenceStories&) = delete;
    BrowserSetupPreferenceStories& operator=(const BrowserSetupPreferenceStories&) = delete;

    // Run when the user chooses the safe mode: every session revoked, the quick-mode cache gone.
    std::function<QCoro::Task<void>()> onSafeModeChosen;

    const Observable<BrowserSetupPreferencesByVault>& preferencesByVault() const {
        return _browserSetupPreferencesByVault;
    }
    // The aggregate, read once.
    UnsafeBrowserSetupStatus status() const {
        return aggregateBrowserSetupPreferences(_browserSetupPreferencesByVault.value());
    }
    Subscription listenToBrowserSetupPreferenceUpdates(std::function<void()> listener);
    // Where the device of these preferences reports.
    std::shared_ptr<ErrorReporter> reporter() const;
    // The device of these preferences.
    const std::shared_ptr<DeviceEnvironment>& environment() const { return _environment; }

    // Start-up: on a device without pro vault, the local choice under -1. Never fails.
    QCoro::Task<void> getPersoVaultsBrowserSetupPreferences();
    // After a pro vault's synchronisation or configuration refresh. A failed fetch keeps the
    // entry the vault had: a server that cannot be reached never turns a forced safe mode off.
    QCoro::Task<void> getProVaultBrowserSetupPreferences(std::shared_ptr<ProVaultOrchestrator> vault);

    // The user's choice from the statuses page.
    QCoro::Task<void> storyUpdateBrowserSetupUserPreference(bool useSafeMode, UpdateCallbacks callbacks);

protected:
    void _setBrowserSetupPreferencesForVault(std::int64_t vaultIndex, BrowserSetupPreferences preferences);
    // Forgets the local choice and the entry of the personal vaults.
    QCoro::Task<void> _cleanPersoBrowserSetupPreferences();

private:
    QCoro::Task<void> _updateBrowserSetupUserPreference(bool useSafeMode, UpdateCallbacks callbacks, StoryScope& scope);
    void _dropRemovedVaults();

    std::shared_ptr<DeviceEnvironment> _environment;
    ProVaultPorts _ports;
    Observable<BrowserSetupPreferencesByVault> _browserSetupPreferencesByVault;
    Subscription _followsVaultList;
};

}  // namespace kelvaro
