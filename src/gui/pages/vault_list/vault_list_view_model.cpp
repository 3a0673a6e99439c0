/*
 * Keeps a copy of the vault list for the home page and turns presses into calls of the functions
 * and stories given in Dependencies. A new list from vaultList replaces the copy and emits
 * changed, which tells a view to redraw. Deleting a vault does not edit the copy: it changes only
 * when vaultList notifies.
 */
#include "gui/pages/vault_list/vault_list_view_model.h"

#include "foundation/async.h"

#include <QPointer>

namespace kelvaro {

VaultListViewModel::VaultListViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {
    _state.vaults = _dependencies.vaultList->value();
    _listSubscription = _dependencies.vaultList->subscribe([this](const std::vector<VaultPublicDescription>& vaults) {
        _state.vaults = vaults;
        emit changed();
    });
    if (_dependencies.initialProVaultIndexNotifier) {
        // The opening can be put off until after a frame, and this object may be gone by then, so
        // the guarded pointer is tested on entry and again inside open.
        QPointer<VaultListViewModel> self(this);
        _initialProVault = useInitialProVault(
            *_dependencies.initialProVaultIndexNotifier, *_dependencies.vaultList,
            [self](const ProVaultPublicDescription& vault) {
                if (!self) return;
                auto open = [self, vault] {
                    if (self) detach(self->onSelectVault(vault, true), QStringLiteral("openInitialProVault"));
                };
                if (self->_dependencies.afterFrame)
                    self->_dependencies.afterFrame(std::move(open));
                else
                    open();
            });
    }
}

VaultListViewModel::~VaultListViewModel() = default;

QCoro::Task<void> VaultListViewModel::onSelectVault(VaultPublicDescription vault, bool shouldSuggestBiometry) {
    QPointer<VaultListViewModel> self(this);
    // Unlocking can take a while, so the conditions are tested when it succeeds: this object must
    // still exist and, if isShown is given, it must return true. The biometry flag is passed on as
    // received: false from a tile's press, true for the initial pro vault.
    auto onSuccess = [self, shouldSuggestBiometry] {
        if (!self) return;
        const auto& deps = self->_dependencies;
        if (deps.isShown && !deps.isShown()) return;
        if (deps.openVaultScreen) deps.openVaultScreen(VaultScreenOptions{false, shouldSuggestBiometry});
    };
    auto unlock = _dependencies.selectVaultToUnlock(std::move(vault), std::move(onSuccess));
    co_await std::move(unlock);
}

QCoro::Task<void> VaultListViewModel::onDeleteVaultPressed(VaultPublicDescription vault) {
    // The confirmation and the toast are copied into the callbacks, which therefore do not reach
    // into this object while the story waits for an answer.
    const auto confirm = _dependencies.confirmDeletion;
    StoryDeleteLockedVaultCallbacks callbacks;
    callbacks.confirmPersoVaultDeletion = [confirm] {
        return confirm([] { return qtTrId("vault_list_delete_perso_title"); },
                       [] { return qtTrId("vault_list_delete_perso_text"); });
    };
    callbacks.confirmProVaultDeletion = [confirm] {
        return confirm([] { return qtTrId("vault_list_delete_pro_title"); },
                       [] { return qtTrId("vault_list_delete_pro_text"); });
    };
    callbacks.onError = [toast = _dependencies.errorToast] {
        if (toast) toast(qtTrId("vault_list_delete_failed"));
    };
    auto story = _dependencies.storyDeleteLockedVault(std::move(vault), std::move(callbacks));
    co_await std::move(story);
}

void VaultListViewModel::onAddVaultPressed() {
    if (_dependencies.openCreateVault) _dependencies.openCreateVault();
}

void VaultListViewModel::onSettingsPressed() {
    if (_dependencies.openSettings) _dependencies.openSettings();
}

void VaultListViewModel::onBrowserExtensionPressed() {
    if (_dependencies.showBrowserExtensionSetups) _dependencies.showBrowserExtensionSetups();
}

}  // namespace kelvaro
