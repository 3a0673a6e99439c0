/*
 * Turns the master password backup with a trusted contact on or off for the personal vault, and
 * tells whether to warn that no such backup exists. The two stories ask the user first, then check
 * that the current vault is a personal one, and hand over to one shared runner that makes the
 * vault call inside runStory. A missing question callback, a declined question or a pro vault ends
 * them quietly, with neither onSuccess nor onError called.
 */
#include "business_logic/stories/contacts/perso_password_backup_config.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/contacts/trusted_contact_stories.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/error_reporting.h"

#include <algorithm>

namespace kelvaro {

namespace {

// Differs from the other contact stories: no current vault ends quietly, and the callback hears
// of the failure (with the exception) before the report.
QCoro::Task<void> runProcedureStory(std::shared_ptr<DeviceEnvironment> environment, QString name,
                                    std::optional<QString> contactRelationshipId, bool activate,
                                    ForgottenPasswordProcedureCallbacks cb) {
    const StoryOptions options{.name = name, .log = false, .loader = true, .sync = true, .callBackBeforeReport = true};
    // The captures by reference hold because this coroutine's frame, with body in it, lives until
    // the awaited story ends; a story started without co_await could outlive them.
    const StoryBody body = [&](StoryScope&) -> QCoro::Task<void> {
        auto vault = currentPersoVaultOf(*environment);
        if (activate) {
            // The dereference needs a value: activation gets here only after its caller checked
            // the pick, and deactivation passes a plain id.
            auto work = vault->initMasterPasswordBackupWithTrustedContact(*contactRelationshipId);
            co_await std::move(work);
        } else {
            auto work = vault->cancelMasterPasswordBackupWithTrustedContact(*contactRelationshipId);
            co_await std::move(work);
        }
        // Reached only when the vault call did not throw.
        if (cb.onSuccess) cb.onSuccess();
    };
    auto story = runStory(options, body, cb.onError);
    co_await std::move(story);
}

bool hasCurrentPersonalVault(const DeviceEnvironment& environment) {
    const auto current = environment.roots->currentVault.value();
    return current && !current->isPro;
}

}  // namespace

QCoro::Task<void> storyActivatForgottenPasswordProcedure(
    std::shared_ptr<DeviceEnvironment> environment, std::function<QCoro::Task<std::optional<QString>>()> pickContact,
    ForgottenPasswordProcedureCallbacks cb) {
    const QString name = QStringLiteral("storyActivatForgottenPasswordProcedure");
    addLog(name);
    if (!pickContact) co_return;
    auto picking = pickContact();
    const std::optional<QString> picked = co_await std::move(picking);
    // The vault is checked after the question, since it may be locked or switched while the dialog
    // is open.
    if (!picked || !hasCurrentPersonalVault(*environment)) co_return;
    auto story = runProcedureStory(environment, name, picked, true, std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> storyDeactivatForgottenPasswordProcedure(std::shared_ptr<DeviceEnvironment> environment,
                                                           QString contactRelationshipId,
                                                           std::function<QCoro::Task<bool>()> confirm,
                                                           ForgottenPasswordProcedureCallbacks cb) {
    const QString name = QStringLiteral("storyDeactivatForgottenPasswordProcedure");
    addLog(name);
    if (!confirm) co_return;
    auto asking = confirm();
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !hasCurrentPersonalVault(*environment)) co_return;
    auto story = runProcedureStory(environment, name, contactRelationshipId, false, std::move(cb));
    co_await std::move(story);
}

bool shouldShowPasswordBackupWarning(const DeviceEnvironment& environment,
                                     const std::vector<TrustedContactDTO>& contacts) {
    auto vault = currentPersoVaultOf(environment);
    if (!vault->hasPassword()) return false;
    // An empty list also gives true, so a user without contacts is warned; with flags false and
    // true, the second contact stops the warning.
    return std::none_of(contacts.begin(), contacts.end(),
                        [](const TrustedContactDTO& contact) { return contact.hasMyMasterPasswordBackup; });
}

}  // namespace kelvaro
