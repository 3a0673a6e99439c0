// The shared-vault stories' view of one device: its current vault, engines, contacts and tree.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/contacts/invitable_contact_list.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"

namespace kelvaro {

// Builds the stories' Dependencies as closures over one device environment. The closures written
// here hold the environment weakly, lock it for a single call and answer none, null, empty or
// false once it is gone, so stored stories do not keep a closed device alive. The indicators and
// reporter are instead shared outright, so stories can still hide a loader or report a failure
// after the environment has gone. The environment passed in must not be null.
SharedVaultStories::Dependencies SharedVaultStories::fromEnvironment(
    std::shared_ptr<DeviceEnvironment> environment,
    std::function<std::shared_ptr<ProSharedVaultStoryPort>(std::int64_t index)> proVault) {
    std::weak_ptr<DeviceEnvironment> weak = environment;
    Dependencies d;
    d.currentVault = [weak]() -> std::optional<CurrentVault> {
        auto env = weak.lock();
        return env ? env->roots->currentVault.value() : std::nullopt;
    };
    d.persoVault = [weak](std::int64_t index) -> std::shared_ptr<PersoVaultOrchestrator> {
        auto env = weak.lock();
        return env ? env->personalVault(index) : nullptr;
    };
    // The parameter is moved from here, so it must not be read below.
    d.proVault = proVault ? std::move(proVault) : proSharedVaultStoryPorts(environment);
    d.proAccessLevel = [weak](std::int64_t index, const QString& elementId) -> std::optional<AccessLevel> {
        auto env = weak.lock();
        if (!env) return std::nullopt;
        // The cast gives null both for a null vault and for one of another type, so either ends as
        // no level at all rather than as a low one.
        auto vault = std::dynamic_pointer_cast<ProVaultOrchestrator>(env->vaultListOrchestrator->proVault(index));
        if (!vault) return std::nullopt;
        return vault->accessLevel(elementId);
    };
    d.invitableContacts = [weak](const QString& elementId) {
        auto env = weak.lock();
        if (!env) return std::vector<std::shared_ptr<const TrustedContactState>>{};
        return invitableContactList(*env->roots, *env->vaultServices, elementId);
    };
    d.folderHoldsOneTimePassword = [weak](const QString& folderId) {
        auto env = weak.lock();
        if (!env) return false;
        const auto& lists = *env->vaultListStates;
        // Built anew from the lists' current values at each call, so an answer holds only for the
        // moment it was asked.
        const auto tree = buildFilteredFolderTree(lists.connectorAccountListState.value(), CredentialFilter::none(),
                                                  lists.folderListState.value(), lists.internetAccountListState.value(),
                                                  lists.secureCodeListState.value());
        // An unknown folder id gives null and so the answer false; the raw pointer is used only
        // while the tree is still in scope.
        const FolderTree* folder = tree->getFolder(folderId);
        return folder && folder->hasAtLeastOneTotp();
    };
    d.currentVaultName = [weak]() -> QString {
        auto env = weak.lock();
        return env ? env->vaultListStates->currentVaultNameState.value() : QString();
    };
    d.indicators = environment->indicators;
    d.reporter = environment->reporter;
    return d;
}

}  // namespace kelvaro
