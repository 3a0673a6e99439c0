/*
 * Keeps the browser setup preferences by vault index, with one reserved key for the personal
 * vaults together, and folds them into flags telling whether any entry asks for the safe setup.
 * Each change edits a copy of the map and sets it back as one value, which is what listeners
 * follow. Without pro vaults the user's choice is stored in the device settings; with them it is
 * sent through the current pro vault, which must be unlocked. Entries of vaults that leave the
 * list are dropped through a subscription.
 */
#include "business_logic/stories/browser_extension/browser_setup_preference_stories.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/error_reporting.h"
#include "foundation/report_to.h"

#include <set>

namespace kelvaro {

namespace {

const QString kFetchTag = QStringLiteral("getBrowserSetupPreferences");

// The ports hold the environment weakly, so keeping them does not keep the device alive. Each port
// locks it per call and needs an answer for a device that is gone: false, nothing, or for the
// sending port an exception.
BrowserSetupPreferenceStories::ProVaultPorts portsOf(const std::shared_ptr<DeviceEnvironment>& environment) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    BrowserSetupPreferenceStories::ProVaultPorts ports;
    ports.hasProVaults = [weak] {
        const auto env = weak.lock();
        return env && !env->vaultListOrchestrator->rawVaultList().proVaultList.empty();
    };
    // The pair is the vault's index and whether it is a pro vault.
    ports.currentVault = [weak]() -> std::optional<std::pair<std::int64_t, bool>> {
        const auto env = weak.lock();
        if (!env) return std::nullopt;
        const auto& current = env->roots->currentVault.value();
        if (!current) return std::nullopt;
        return std::pair{current->index, current->isPro};
    };
    ports.isProVaultUnlocked = [weak](std::int64_t index) {
        const auto env = weak.lock();
        // A vault that is missing or of another type casts to null and so counts as not unlocked.
        const auto vault =
            env ? std::dynamic_pointer_cast<ProVaultOrchestrator>(env->vaultListOrchestrator->proVault(index)) : nullptr;
        return vault && vault->unlockedState() != nullptr;
    };
    ports.bankAndEmail = [weak](std::int64_t index) -> std::optional<std::pair<QString, QString>> {
        const auto env = weak.lock();
        if (!env) return std::nullopt;
        for (const auto& description : env->vaultListOrchestrator->rawVaultList().proVaultList)
            if (description.index == index) return std::pair{description.config.bankName, description.email};
        return std::nullopt;
    };
    // This lambda is a coroutine, and its capture lives in the closure, not in the coroutine's
    // frame. The capture is read before the first suspension; after that only locals are used.
    ports.sendUserPreference = [weak](std::int64_t index, bool useSafeMode) -> QCoro::Task<void> {
        const auto env = weak.lock();
        const auto vault =
            env ? std::dynamic_pointer_cast<ProVaultOrchestrator>(env->vaultListOrchestrator->proVault(index)) : nullptr;
        // Throws instead of returning quietly, so that the caller does not record a choice that
        // was never sent.
        if (!vault) throw std::logic_error("the pro vault is gone");
        const auto api = vault->proApi();
        auto send = api->setBrowserSetupPreference(useSafeMode);
        co_await std::move(send);
    };
    return ports;
}

}  // namespace

// The flags are gathered independently: one vault with only the admin flag and another with only
// the user flag give both true, though neither vault has both.
UnsafeBrowserSetupStatus aggregateBrowserSetupPreferences(const BrowserSetupPreferencesByVault& preferences) {
    UnsafeBrowserSetupStatus status;
    for (const auto& [index, entry] : preferences) {
        status.anyAdminForceSafeBrowserSetup = status.anyAdminForceSafeBrowserSetup || entry.adminForceSafeBrowserSetup;
        status.anyUserUseSafeBrowserSetup = status.anyUserUseSafeBrowserSetup || entry.userUseSafeBrowserSetup;
    }
    return status;
}

// The environment is copied, not moved, because both arguments use it and their evaluation order
// is not fixed. A null one passes harmlessly through portsOf and is refused by the constructor
// below.
BrowserSetupPreferenceStories::BrowserSetupPreferenceStories(std::shared_ptr<DeviceEnvironment> environment)
    : BrowserSetupPreferenceStories(environment, portsOf(environment)) {}

BrowserSetupPreferenceStories::BrowserSetupPreferenceStories(std::shared_ptr<DeviceEnvironment> environment,
                                                             ProVaultPorts ports)
    : _environment(std::move(environment)), _ports(std::move(ports)) {
    if (!_environment) throw std::invalid_argument("the preferences need their device");
    // A vault taken out of the list takes its entry along.
    _followsVaultList = _environment->vaultListOrchestrator->subscribe([this] { _dropRemovedVaults(); });
}

Subscription BrowserSetupPreferenceStories::listenToBrowserSetupPreferenceUpdates(std::function<void()> listener) {
    return _browserSetupPreferencesByVault.subscribe(std::move(listener));
}

// Replaces the whole entry, both flags included; a caller that changes only one must carry the
// other over.
void BrowserSetupPreferenceStories::_setBrowserSetupPreferencesForVault(std::int64_t vaultIndex,
                                                                        BrowserSetupPreferences preferences) {
    auto next = _browserSetupPreferencesByVault.value();
    next[vaultIndex] = preferences;
    _browserSetupPreferencesByVault.setValue(std::move(next));
}

void BrowserSetupPreferenceStories::_dropRemovedVaults() {
    std::set<std::int64_t> present;
    for (const auto& description : _environment->vaultListOrchestrator->value()) present.insert(vaultIndexOf(description));
    auto next = _browserSetupPreferencesByVault.value();
    // The personal key is no vault's index, so it is spared explicitly. With entries for 3, 5 and
    // the personal key, and only vault 5 listed, just 3 goes.
    std::erase_if(next, [&](const auto& entry) {
        return entry.first != kPersoVaultsPreferenceKey && !present.contains(entry.first);
    });
    _browserSetupPreferencesByVault.setValue(std::move(next));
}

std::shared_ptr<ErrorReporter> BrowserSetupPreferenceStories::reporter() const {
    return _environment->reporter;
}

// Does nothing while a pro vault is listed. A failed read is stored as unknown, unlike the pro
// fetch below, which leaves the earlier entry in place.
QCoro::Task<void> BrowserSetupPreferenceStories::getPersoVaultsBrowserSetupPreferences() {
    if (_ports.hasProVaults()) co_return;
    // Only the user flag is read from the settings; the admin flag keeps the value unknown() gives
    // it.
    BrowserSetupPreferences preferences = BrowserSetupPreferences::unknown();
    try {
        BrowserExtensionForceSafePersistor persistor(_environment->settings);
        preferences.userUseSafeBrowserSetup = co_await persistor.get();
    } catch (...) {
        reportTo(*_environment->reporter, kFetchTag, std::current_exception());
        preferences = BrowserSetupPreferences::unknown();
    }
    _setBrowserSetupPreferencesForVault(kPersoVaultsPreferenceKey, preferences);
}

QCoro::Task<void> BrowserSetupPreferenceStories::getProVaultBrowserSetupPreferences(
    std::shared_ptr<ProVaultOrchestrator> vault) {
    if (!vault) co_return;
    // Taken before the wait, so the answer is filed under the vault that was asked.
    const std::int64_t index = vault->publicDescription().index;
    try {
        const auto api = vault->proApi();
        const BrowserSetupPreferences preferences = co_await api->getBrowserSetupPreference();
        _setBrowserSetupPreferencesForVault(index, preferences);
    } catch (...) {
        // The entry the vault had stays: quick mode is never allowed by a failure.
        reportTo(*_environment->reporter, kFetchTag, std::current_exception());
    }
}

QCoro::Task<void> BrowserSetupPreferenceStories::_cleanPersoBrowserSetupPreferences() {
    BrowserExtensionForceSafePersistor persistor(_environment->settings);
    co_await persistor.remove();
    // Read after the wait, so entries changed meanwhile are kept. A failed removal throws before
    // this point and leaves the map as it was.
    auto next = _browserSetupPreferencesByVault.value();
    next.erase(kPersoVaultsPreferenceKey);
    _browserSetupPreferencesByVault.setValue(std::move(next));
}

QCoro::Task<void> BrowserSetupPreferenceStories::storyUpdateBrowserSetupUserPreference(bool useSafeMode,
                                                                                       UpdateCallbacks callbacks) {
    // Each answer reaches the screen while the loader still shows; the loader goes after it.
    const StoryBody body = [this, useSafeMode, callbacks](StoryScope& scope) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            auto work = _updateBrowserSetupUserPreference(useSafeMode, callbacks, scope);
            co_await std::move(work);
        } catch (...) {
            // Kept rather than rethrown, so the failure is reported and handed to onError before
            // the scope is marked as failed.
            failure = std::current_exception();
        }
        if (failure) {
            scope.reportAndCallBack(failure, withoutFailure(callbacks.onError));
            scope.fail(failure);
        }
    };
    // The lambda is a coroutine that reads its captures through its closure; body stays in this
    // frame until the await below ends.
    auto story =
        runStory({.name = QStringLiteral("storyUpdateBrowserSetupUserPreference"), .environment = _environment}, body);
    co_await std::move(story);
}

QCoro::Task<void> BrowserSetupPreferenceStories::_updateBrowserSetupUserPreference(bool useSafeMode,
                                                                                   UpdateCallbacks callbacks,
                                                                                   StoryScope& scope) {
    // Read once, before any wait: the choice applies to the vault that was current when the user
    // made it, even if another is opened meanwhile.
    const auto current = _ports.currentVault();
    if (!_ports.hasProVaults()) {
        BrowserExtensionForceSafePersistor persistor(_environment->settings);
        // Stored before the map changes, so a failed write leaves the known preference untouched.
        auto write = persistor.set(useSafeMode);
        co_await std::move(write);
        _setBrowserSetupPreferencesForVault(kPersoVaultsPreferenceKey, {false, useSafeMode});
    } else {
        if (!useSafeMode) {
            // Must come before the loop: a personal entry in safe mode would otherwise be taken
            // for another vault and stop the change.
            co_await _cleanPersoBrowserSetupPreferences();
            for (const auto& [index, entry] : _browserSetupPreferencesByVault.value()) {
                // Only the user's own choice blocks, not an admin's. With vault 2 current and
                // vaults 1 and 2 both chosen safe, turning it off stops at vault 1 and sends
                // nothing for 2. Without a current vault, any entry chosen safe stops it.
                if (!entry.userUseSafeBrowserSetup || (current && current->first == index)) continue;
                // The user leaves it in the vault that chose it.
                const auto names = _ports.bankAndEmail(index);
                if (callbacks.onOtherVaultInSafeMode)
                    callbacks.onOtherVaultInSafeMode(names ? names->first : QString(),
                                                     names ? names->second : QString());
                scope.finish();
                co_return;
            }
        }
        // Also reached directly when safe mode is turned on. The tests run in this order because
        // the later ones read current.
        if (!current || !current->second || !_ports.isProVaultUnlocked(current->first)) {
            if (callbacks.onNoUnlockedProVault) callbacks.onNoUnlockedProVault();
            scope.finish();
            co_return;
        }
        const std::int64_t index = current->first;
        // Sent before it is recorded: if sending fails, the exception skips the update and the old
        // entry stays.
        auto send = _ports.sendUserPreference(index, useSafeMode);
        co_await std::move(send);
        // Looked up after the wait, so an admin flag fetched meanwhile is kept. An entry with
        // admin true and user false becomes true and true when safe mode is chosen; without an
        // entry, admin is false. The flag is copied out before the setter replaces the map.
        const auto& before = _browserSetupPreferencesByVault.value();
        const auto previous = before.find(index);
        const bool admin = previous != before.end() && previous->second.adminForceSafeBrowserSetup;
        _setBrowserSetupPreferencesForVault(index, {admin, useSafeMode});
    }
    // Reached only once the choice is stored or sent and recorded; the early returns skip it. A
    // failure here is reported as the story's own, with the preference already changed.
    if (useSafeMode && onSafeModeChosen) co_await onSafeModeChosen();
}

}  // namespace kelvaro
