#include "business_logic/stories/auth/unlock_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/auth/perso_authentication_process.h"
#include "business_logic/stories/auth/pro_authentication_process.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/next_turn.h"

namespace kelvaro {

namespace {

// Clears the flag on every way out, a failing report included.
struct UnlockInProgressGuard {
    explicit UnlockInProgressGuard(std::shared_ptr<DeviceEnvironment> environment)
        : environment(std::move(environment)) {
        this->environment->vaultUnlockInProgress = true;
    }
    ~UnlockInProgressGuard() { environment->vaultUnlockInProgress = false; }
    std::shared_ptr<DeviceEnvironment> environment;
    UnlockInProgressGuard(const UnlockInProgressGuard&) = delete;
    UnlockInProgressGuard& operator=(const UnlockInProgressGuard&) = delete;
};

bool stillUnlocked(const DeviceEnvironment& environment, std::int64_t index, bool isPro) {
    if (isPro) {
        const auto vault = environment.vaultListOrchestrator->proVault(index);
        return vault && vault->isUnlocked();
    }
    const auto vault = environment.vaultListOrchestrator->personalVault(index);
    return vault && vault->isUnlocked();
}

QCoro::Task<void> unlockBody(StoryScope& scope, std::shared_ptr<DeviceEnvironment> environment,
                             VaultPublicDescription description, QString cancelText, QString unlockText,
                             UnlockCallbacks callbacks, UnlockServices services) {
    auto protect = services.maybeActivateScreenProtection;
    if (protect) {
        auto activation = protect();
        co_await std::move(activation);
    }
    // Raised once the screen is protected, and down again when the body ends, whichever way:
    // before the failure is reported, so that a report that fails leaves it down too.
    UnlockInProgressGuard inProgress(environment);
    const std::int64_t index = vaultIndexOf(description);
    const bool isPro = std::holds_alternative<ProVaultPublicDescription>(description);
    bool unlocked = false;
    if (!isPro) {
        auto process = PersoAuthenticationProcess::create(environment, index, unlockText, cancelText,
                                                          callbacks.showPasswordPrompt);
        std::exception_ptr failure;
        try {
            unlocked = co_await process->tryAllAuthMethods(scope);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A vault whose file cannot be opened says so, rather than leave the tap unanswered.
            if (callbacks.showErrorToast) callbacks.showErrorToast(asKelvaroException(failure));
            std::rethrow_exception(failure);
        }
    } else {
        auto process =
            ProAuthenticationProcess::create(environment, index, unlockText, cancelText, callbacks, services);
        unlocked = co_await process->createOrUnlockProVault(scope);
    }
    // A cancelled dialog, or what the process already told the screen: nothing more.
    if (!unlocked) co_return;
    // The lists, trees and strengths made for the vault shown take a large vault milliseconds:
    // they come in a task of their own rather than after its opening in the same one.
    co_await nextTurn();
    // A lock that came meanwhile wins: nothing of the vault is shown.
    if (!stillUnlocked(*environment, index, isPro)) co_return;
    environment->roots->setCurrentVault(index, isPro);
    scope.finish();
    if (callbacks.onSuccess) callbacks.onSuccess();
}

}  // namespace

QCoro::Task<void> storyOnSelectVaultForUnlock(std::shared_ptr<DeviceEnvironment> environment,
                                              VaultPublicDescription vaultDescription, QString cancelText,
                                              QString unlockText, UnlockCallbacks callbacks,
                                              std::optional<UnlockServices> services) {
    UnlockServices used = services ? std::move(*services) : unlockServices(environment);
    StoryBody body = [environment, vaultDescription, cancelText, unlockText, callbacks, used](StoryScope& scope) {
        return unlockBody(scope, environment, vaultDescription, cancelText, unlockText, callbacks, used);
    };
    // The processes show and hide the story's loader around their dialogs; a failure hides it.
    StoryOptions options{
        .name = QStringLiteral("storyOnSelectVaultForUnlock"), .loader = false, .environment = environment};
    auto run = runStory(std::move(options), std::move(body));
    co_await std::move(run);
}

}  // namespace kelvaro
