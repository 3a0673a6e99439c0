/*
 * Changes, removes or checks the master password of the vault that is current when a call starts.
 * The three stories put their work into a body that runStory drives; each body reads currentVault
 * once, picks the pro or the personal orchestrator from isPro and index, and awaits it. A failure
 * inside a body is thrown, not handled on the spot. Confirming the user is a story of its own, to
 * be awaited before defining or removing, and it lends checkPassword to its dialog.
 */
#include "business_logic/stories/setup/master_password_stories.h"

#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/error_reporting.h"

#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

// Gives a vault or throws, so callers use the result without a null check. Two cases throw:
// nothing is listed at the index, or the listed entry yields no personal orchestrator.
std::shared_ptr<PersoVaultOrchestrator> persoVaultOf(const DeviceEnvironment& environment, std::int64_t index) {
    auto listed = environment.vaultListOrchestrator->personalVault(index);
    auto vault = listed ? listed->persoVaultOrchestrator() : nullptr;
    if (!vault) throw std::logic_error("no personal vault of that index is registered");
    return vault;
}

std::shared_ptr<ProVaultOrchestrator> proVaultOf(const DeviceEnvironment& environment, std::int64_t index) {
    auto vault = proVaultOrchestrator(environment, index);
    if (!vault) throw std::logic_error("no pro vault of that index is registered");
    return vault;
}

}  // namespace

QCoro::Task<void> storyDefineMasterPassword(std::shared_ptr<DeviceEnvironment> environment,
                                            DefineMasterPasswordCallbacks cb) {
    StoryBody body = [environment, &cb](StoryScope& scope) -> QCoro::Task<void> {
        // Read once, before the dialog waits: the password is then set on the vault the user was
        // asked about, even if another becomes current meanwhile.
        const auto current = environment->roots->currentVault.value();
        if (!current || !cb.askPassword) co_return;
        // A pro vault passes true, so its new password is asked for with special characters
        // required; a personal vault passes false.
        auto asking = cb.askPassword(current->isPro);
        const std::optional<QString> password = co_await std::move(asking);
        if (!password) co_return;
        scope.showLoader();
        if (current->isPro) {
            auto vault = proVaultOf(*environment, current->index);
            auto update = vault->password().updateMasterPassword(*password);
            co_await std::move(update);
        } else {
            auto vault = persoVaultOf(*environment, current->index);
            auto update = vault->password().registerPassword(*password);
            co_await std::move(update);
        }
        scope.finish();
        if (cb.onSuccess) cb.onSuccess();
        auto flags = environment->biometryFlags;
        const auto& enabled = flags->biometryEnabledByVault.value();
        const auto entry = enabled.find(current->index);
        // A vault without an entry counts as off. With {2: true}, vault 2 gets no suggestion,
        // while vault 5 finds no entry and gets one if biometry is available.
        const bool biometryOn = entry != enabled.end() && entry->second;
        if (flags->biometryAvailable() && !biometryOn && cb.suggestBiometry) cb.suggestBiometry();
    };
    auto run = runStory({.name = QStringLiteral("storyDefineMasterPassword"),
                         .loader = false,
                         .callBackBeforeReport = true,
                         .environment = environment},
                        std::move(body), cb.onError);
    co_await std::move(run);
}

QCoro::Task<void> storyRemoveMasterPassword(std::shared_ptr<DeviceEnvironment> environment,
                                            RemoveMasterPasswordCallbacks cb) {
    StoryBody body = [environment, &cb](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = environment->roots->currentVault.value();
        if (!current) co_return;
        // A pro vault always keeps a master password.
        if (current->isPro) throw std::logic_error("a pro vault cannot go without a master password");
        scope.showLoader();
        auto vault = persoVaultOf(*environment, current->index);
        auto removal = vault->password().removePassword();
        co_await std::move(removal);
        scope.finish();
        if (cb.onSuccess) cb.onSuccess();
        // Biometric unlock makes no sense without a password.
        auto flags = environment->biometryFlags;
        // Comes after onSuccess because the password is already gone. Both callbacks are empty: an
        // error handed to the first is dropped and leaves the announced removal as it is.
        auto disabling = flags->disableBiometryForCurrentVault([](std::exception_ptr) {}, [] {});
        co_await std::move(disabling);
    };
    auto run = runStory({.name = QStringLiteral("storyRemoveMasterPassword"),
                         .loader = false,
                         .callBackBeforeReport = true,
                         .environment = environment},
                        std::move(body), cb.onError);
    co_await std::move(run);
}

// Being a coroutine, it delivers its logic_error when the task is awaited, not at the call. A
// wrong candidate is a normal result, CheckPasswordFailed; the throws here are for no open vault
// or none registered at its index.
QCoro::Task<CheckPasswordResult> checkPassword(std::shared_ptr<DeviceEnvironment> environment, QString candidate) {
    environment->reporter->addLog(QStringLiteral("checkPassword"));
    const auto current = environment->roots->currentVault.value();
    if (!current) throw std::logic_error("no vault is open");
    const bool equal = current->isPro ? proVaultOf(*environment, current->index)->checkPassword(candidate)
                                      : persoVaultOf(*environment, current->index)->password().checkPassword(candidate);
    if (equal) co_return CheckPasswordSuccess{};
    co_return CheckPasswordFailed{};
}

QCoro::Task<bool> storyAuthenticateToUpdateMasterPassword(std::shared_ptr<DeviceEnvironment> environment,
                                                          QString cancelLabel, QString promptReason,
                                                          AskCheckedPassword askPassword) {
    bool confirmed = false;
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = environment->roots->currentVault.value();
        if (!current) co_return;
        scope.showLoader();
        bool byBiometry = false;
        if (current->isPro) {
            auto vault = proVaultOf(*environment, current->index);
            auto check = vault->biometry().checkAuthorizationWithBiometry(promptReason, cancelLabel);
            byBiometry = co_await std::move(check);
        } else {
            auto vault = persoVaultOf(*environment, current->index);
            auto check = vault->biometry().checkAuthorizationWithBiometry(promptReason, cancelLabel);
            byBiometry = co_await std::move(check);
        }
        scope.hideLoader();
        if (byBiometry) {
            confirmed = true;
            co_return;
        }
        if (!askPassword) co_return;
        // The check holds the environment weakly, so a dialog that keeps it does not prolong the
        // device's life; the lock holds it for one comparison. This lambda is no coroutine: its
        // own throw comes straight out of the call.
        PasswordCheck check = [weak = std::weak_ptr<DeviceEnvironment>(environment)](QString candidate) {
            auto held = weak.lock();
            if (!held) throw std::logic_error("the device environment is gone");
            return checkPassword(std::move(held), std::move(candidate));
        };
        auto asking = askPassword(std::move(check));
        const std::optional<QString> accepted = co_await std::move(asking);
        // A returned value is itself the confirmation and is not compared again, so the dialog
        // must return a password only once the check has given CheckPasswordSuccess.
        confirmed = accepted.has_value();
    };
    auto run = runStory({.name = QStringLiteral("storyAuthenticateToUpdateMasterPassword"),
                         .loader = false,
                         .environment = environment},
                        std::move(body));
    const bool ended = co_await std::move(run);
    // Both must hold. No open vault, no dialog or a cancelled one leaves confirmed false, whatever
    // the run returns.
    co_return ended&& confirmed;
}

}  // namespace kelvaro
