/*
 * Turns the forgotten-password procedure on or off with one contact, and works out whether to warn
 * that no contact holds the backup. Both stories write their own body instead of using
 * contactBody: ask the user, check that a personal vault is current, show the loader, start the
 * indicator, do the vault's work, finish, call back. The order matters, as everything before the
 * loader may end the story without a trace.
 */
#include "business_logic/stories/trusted_contacts/perso_password_backup_config.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"
#include "foundation/error_reporting.h"

#include <algorithm>

namespace kelvaro {

namespace {

// Answers false where currentPersoVaultOf would throw for a null or isPro current vault, which
// lets the stories end quietly. The vault list is not consulted, so that lookup can still throw
// afterwards.
bool hasCurrentPersonalVault(const DeviceEnvironment& environment) {
    const auto current = environment.roots->currentVault.value();
    return current && !current->isPro;
}

// Differs from the other contact stories: no current vault ends quietly, and the callback hears
// of the failure (with the exception) before the report.
StoryOptions procedureStory(const char* name, const std::shared_ptr<DeviceEnvironment>& environment) {
    return StoryOptions{.name = QString::fromLatin1(name),
                        .loader = false,
                        .sync = false,
                        .callBackBeforeReport = true,
                        .environment = environment};
}

}  // namespace

QCoro::Task<void> storyActivatForgottenPasswordProcedure(
    std::shared_ptr<DeviceEnvironment> environment, std::function<QCoro::Task<std::optional<QString>>()> pickContact,
    ForgottenPasswordProcedureCallbacks cb) {
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame;
    // this named local keeps them alive until the co_await below is over.
    const StoryBody body = [environment, pickContact, cb](StoryScope& scope) -> QCoro::Task<void> {
        if (!pickContact) co_return;
        auto picking = pickContact();
        const std::optional<QString> picked = co_await std::move(picking);
        // Checked after the question, since the current vault can change while the user is
        // choosing.
        if (!picked || !hasCurrentPersonalVault(*environment)) co_return;
        scope.showLoader();
        scope.startSync();
        auto vault = currentPersoVaultOf(*environment);
        auto work = vault->passwordBackups().initMasterPasswordBackupWithTrustedContact(*picked);
        co_await std::move(work);
        scope.finish();
        if (cb.onSuccess) cb.onSuccess();
    };
    auto story = runStory(procedureStory("storyActivatForgottenPasswordProcedure", environment), body, cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyDeactivatForgottenPasswordProcedure(std::shared_ptr<DeviceEnvironment> environment,
                                                           QString contactRelationshipId,
                                                           std::function<QCoro::Task<bool>()> confirm,
                                                           ForgottenPasswordProcedureCallbacks cb) {
    const StoryBody body = [environment, contactRelationshipId, confirm, cb](StoryScope& scope) -> QCoro::Task<void> {
        if (!confirm) co_return;
        auto asking = confirm();
        const bool confirmed = co_await std::move(asking);
        // A refusal and a missing personal vault end alike: no loader, no indicator, neither
        // callback.
        if (!confirmed || !hasCurrentPersonalVault(*environment)) co_return;
        scope.showLoader();
        scope.startSync();
        auto vault = currentPersoVaultOf(*environment);
        auto work = vault->passwordBackups().cancelMasterPasswordBackupWithTrustedContact(contactRelationshipId);
        co_await std::move(work);
        scope.finish();
        if (cb.onSuccess) cb.onSuccess();
    };
    auto story = runStory(procedureStory("storyDeactivatForgottenPasswordProcedure", environment), body, cb.onError);
    co_await std::move(story);
}

bool shouldShowPasswordBackupWarning(const DeviceEnvironment& environment,
                                     const std::vector<std::shared_ptr<const TrustedContactState>>& contacts) {
    auto vault = currentPersoVaultOf(environment);
    if (!vault->password().hasPassword()) return false;
    // Null entries count as keeping no backup, and an empty list gives true. With three contacts,
    // one of them flagged, the answer is false.
    return std::none_of(contacts.begin(), contacts.end(),
                        [](const auto& contact) { return contact && contact->hasMyMasterPasswordBackup; });
}

}  // namespace kelvaro
