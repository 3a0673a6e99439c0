/*
 * Binds the vault stories to one device environment, so that the pages can start them without
 * knowing it. The three story...() methods return functions holding their own share of the
 * environment, which therefore stay usable after the DeviceStories object is gone. Each call goes
 * to a coroutine above that translates the page's callbacks into the story's own set and awaits
 * the story. lockAll() and defineMasterPassword() are coroutines themselves.
 */
#include "gui/pages/adapters/device_stories.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/auth/unlock_stories.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/setup/master_password_stories.h"
#include "business_logic/stories/setup/perso_vault_setup_stories.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "gui/l10n/exception_translations.h"

namespace kelvaro {

namespace {

// Takes its arguments by value, as do the two coroutines below: they then live in the coroutine's
// frame, where a reference could dangle once the caller has moved on.
QCoro::Task<void> unlockVault(std::shared_ptr<DeviceEnvironment> environment, VaultPublicDescription description,
                              StoryOnSelectVaultForUnlockCallbacks callbacks) {
    // A separate copy to give away: the call below moves it while also reading the two biometric
    // texts from callbacks, and the order in which arguments are evaluated is not fixed.
    UnlockCallbacks reactions = callbacks;
    auto story =
        storyOnSelectVaultForUnlock(std::move(environment), std::move(description), callbacks.biometricCancelText,
                                    callbacks.biometricPromptText, std::move(reactions));
    co_await std::move(story);
}

QCoro::Task<void> createPersoVault(std::shared_ptr<DeviceEnvironment> environment, QString name,
                                   StoryCreatePersoVaultCallbacks callbacks) {
    CreatePersoVaultCallbacks cb;
    // The story passes a string here that the page's callback has no use for, so it is dropped.
    cb.nameTaken = [onNameTaken = callbacks.onNameTaken](QString) {
        if (onNameTaken) onNameTaken();
    };
    cb.created = callbacks.onCreated;
    cb.openVault = callbacks.onDone;
    cb.onError = callbacks.onError;
    // An unexpected error carries no failure object and reaches the page as onError(nullptr), so
    // the page's handler must cope with null.
    cb.onUnexpectedError = [onError = callbacks.onError] {
        if (onError) onError(nullptr);
    };
    auto story = storyCreatePersoVault(std::move(environment), std::move(name), std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> deleteLockedVault(std::shared_ptr<DeviceEnvironment> environment, VaultPublicDescription description,
                                    StoryDeleteLockedVaultCallbacks callbacks) {
    DeleteLockedVaultCallbacks cb;
    // Personal and pro vaults keep separate confirmations; swapping them would ask the wrong
    // question before a deletion.
    cb.confirmPerso = callbacks.confirmPersoVaultDeletion;
    cb.confirmPro = callbacks.confirmProVaultDeletion;
    cb.onError = callbacks.onError;
    auto story = storyDeleteLockedVault(std::move(environment), std::move(description), std::move(cb));
    co_await std::move(story);
}

}  // namespace

DeviceStories::DeviceStories(std::shared_ptr<DeviceEnvironment> environment) : _environment(std::move(environment)) {}

StoryOnSelectVaultForUnlock DeviceStories::storyOnSelectVaultForUnlock() const {
    // A plain lambda that calls a coroutine, not one itself: a coroutine lambda would read env
    // from the closure, which may be destroyed while the task is still suspended.
    return [env = _environment](VaultPublicDescription vault, StoryOnSelectVaultForUnlockCallbacks callbacks) {
        return unlockVault(env, std::move(vault), std::move(callbacks));
    };
}

StoryCreatePersoVault DeviceStories::storyCreatePersoVault() const {
    return [env = _environment](QString name, StoryCreatePersoVaultCallbacks callbacks) {
        return createPersoVault(env, std::move(name), std::move(callbacks));
    };
}

StoryDeleteLockedVault DeviceStories::storyDeleteLockedVault() const {
    return [env = _environment](VaultPublicDescription vault, StoryDeleteLockedVaultCallbacks callbacks) {
        return deleteLockedVault(env, std::move(vault), std::move(callbacks));
    };
}

QCoro::Task<void> DeviceStories::lockAll() const {
    // A local copy keeps the environment alive in the coroutine's frame, even if this object is
    // destroyed while the locking is under way.
    auto env = _environment;
    auto lock = env->vaultListOrchestrator->lockAll();
    co_await std::move(lock);
}

QCoro::Task<void> DeviceStories::defineMasterPassword(
    std::function<QCoro::Task<std::optional<QString>>(bool requireSpecialCharacters)> askPassword,
    std::function<void()> onSuccess, std::function<void(QString)> onError,
    std::function<void()> suggestBiometry) const {
    DefineMasterPasswordCallbacks cb;
    cb.askPassword = std::move(askPassword);
    cb.onSuccess = std::move(onSuccess);
    cb.suggestBiometry = std::move(suggestBiometry);
    // The caller wants text it can show, so the failure is put into words here, at the moment it
    // is reported.
    cb.onError = [onError = std::move(onError)](StoryFailure failure) {
        if (onError) onError(errorText(failure.get()));
    };
    // The last use of a member: after the co_await below, nothing here depends on this object
    // still existing.
    auto story = storyDefineMasterPassword(_environment, std::move(cb));
    co_await std::move(story);
}

}  // namespace kelvaro
