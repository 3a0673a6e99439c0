/*
 * Detects that a vault went from unlocked to locked by comparing two sets of open vault indexes,
 * and then starts the clear action. The constructor takes the first set and subscribes to the
 * vault state counter; each notification builds a new set, compares it and keeps it for the next
 * time. The clearing runs detached, so the notification does not wait for it.
 */
#include "business_logic/stories/session/secure_clipboard_lock_watch.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/device_environment/forwarding_error_reporter.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "foundation/report_to.h"

namespace kelvaro {

namespace {

// Reported, never thrown: a clipboard that cannot be cleared must not stop the lock.
QCoro::Task<void> clearReported(SecureClipboardLockWatch::Clear clear, std::shared_ptr<ErrorReporter> reporter) {
    try {
        // The frame owns clear, so whatever the function object captured lives until its task is
        // done.
        auto run = clear();
        co_await std::move(run);
    } catch (...) {
        reportTo(*reporter, QStringLiteral("SecureClipboardLockWatch.clear"), std::current_exception());
    }
}

}  // namespace

SecureClipboardLockWatch::SecureClipboardLockWatch(const std::shared_ptr<DeviceEnvironment>& environment, Clear clear)
    : _environment(environment), _clear(clear ? std::move(clear) : Clear(&SecureClipboard::clearIfStillOurs)) {
    // Taken before subscribing, so that the first notification is compared with the vaults already
    // open.
    _unlocked = _unlockedVaults();
    // Every vault publishes its state on each change, its lock included.
    _subscription = environment->roots->vaultStateUpdateCounter.subscribe([this] { _onVaultStates(); });
}

QSet<std::int64_t> SecureClipboardLockWatch::_unlockedVaults() const {
    QSet<std::int64_t> unlocked;
    auto environment = _environment.lock();
    // With the device gone the set is empty, so vaults that were open before count as locked.
    if (!environment) return unlocked;
    for (const auto& description : environment->vaultListOrchestrator->value()) {
        const auto index = vaultIndexOf(description);
        const auto perso = environment->vaultListOrchestrator->personalVault(index);
        const auto pro = environment->vaultListOrchestrator->proVault(index);
        // An index counts as open if either its personal or its pro vault is unlocked.
        if ((perso && perso->isUnlocked()) || (pro && pro->isUnlocked())) unlocked.insert(index);
    }
    return unlocked;
}

void SecureClipboardLockWatch::_onVaultStates() {
    const auto unlocked = _unlockedVaults();
    bool locked = false;
    // From {1, 2} to {2, 3}, vault 1 is missing and counts as locked; the newly opened 3 does not
    // matter. A vault removed from the list while open counts too.
    for (const auto index : _unlocked) locked = locked || !unlocked.contains(index);
    // Stored before the return, so that unlocks are remembered and one lock triggers one clear.
    _unlocked = unlocked;
    if (!locked) return;
    // The device's reporter; the one the process installed when the device is being torn down.
    const auto environment = _environment.lock();
    std::shared_ptr<ErrorReporter> reporter =
        environment ? environment->reporter : std::make_shared<ForwardingErrorReporter>();
    detach(clearReported(_clear, std::move(reporter)), QStringLiteral("SecureClipboardLockWatch"));
}

}  // namespace kelvaro
