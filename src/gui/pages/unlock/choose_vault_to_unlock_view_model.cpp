/*
 * Keeps the offered vaults in step with an observable list and carries a choice through to the
 * vault's screen. A press locks the open vaults and runs the unlock, unless the vault is already
 * current; both ways end in _chosen, which leaves the pages, reports the choice and opens the
 * screen.
 */
#include "gui/pages/unlock/choose_vault_to_unlock_view_model.h"

#include <QPointer>

namespace kelvaro {

ChooseVaultToUnlockViewModel::ChooseVaultToUnlockViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {
    // Filled before subscribing, so vaults() is valid as soon as the constructor returns.
    _refresh(_dependencies.vaultList->value());
    _subscription = _dependencies.vaultList->subscribe([this](const std::vector<VaultPublicDescription>& all) {
        _refresh(all);
        emit changed();
    });
}

void ChooseVaultToUnlockViewModel::_refresh(const std::vector<VaultPublicDescription>& all) {
    _vaults.clear();
    for (const auto& vault : all)
        if (!_dependencies.personalVaultsOnly || std::holds_alternative<PersoVaultPublicDescription>(vault))
            _vaults.push_back(vault);
}

void ChooseVaultToUnlockViewModel::_chosen(const VaultPublicDescription& vault) {
    // A local copy, because popToRoot may destroy the page and this view model with it; the
    // deferred step reads only its own captures.
    const auto deps = _dependencies;
    if (deps.popToRoot) deps.popToRoot();
    auto after = [deps, index = vaultIndexOf(vault), isPro = std::holds_alternative<ProVaultPublicDescription>(vault)] {
        if (deps.onChoice) deps.onChoice(index, isPro);
        if (deps.openVaultScreen) deps.openVaultScreen(VaultScreenOptions{false, false});
    };
    if (deps.afterFrame)
        deps.afterFrame(std::move(after));
    else
        after();
}

QCoro::Task<void> ChooseVaultToUnlockViewModel::onVaultPressed(VaultPublicDescription vault) {
    const auto current = _dependencies.currentVault ? _dependencies.currentVault() : std::nullopt;
    if (current && current->index == vaultIndexOf(vault)) {
        _chosen(vault);
        co_return;
    }
    QPointer<ChooseVaultToUnlockViewModel> self(this);
    if (_dependencies.lockAll) {
        auto lock = _dependencies.lockAll();
        co_await std::move(lock);
    }
    // The page may have been closed or covered during the lock, so the choice is dropped;
    // onSuccess repeats the test after the unlock.
    if (!self || (self->_dependencies.isShown && !self->_dependencies.isShown())) co_return;
    auto onSuccess = [self, vault] {
        if (!self || (self->_dependencies.isShown && !self->_dependencies.isShown())) return;
        self->_chosen(vault);
    };
    auto unlock = _dependencies.selectVaultToUnlock(vault, std::move(onSuccess));
    co_await std::move(unlock);
}

void ChooseVaultToUnlockViewModel::onClosePressed() {
    if (_dependencies.onCancel) _dependencies.onCancel();
    if (_dependencies.close) _dependencies.close();
}

}  // namespace kelvaro
