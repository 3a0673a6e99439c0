/*
 * Runs one effect, at creation and on each change of the index, that looks up the pro vault with
 * that index and hands its description to the callback.
 */
#include "business_logic/business_to_ui_model/flags/initial_pro_vault.h"

#include <utility>

namespace kelvaro {

InitialProVault::InitialProVault(Observable<std::optional<std::int64_t>>& initialProVaultIndex,
                                 Observable<std::vector<VaultPublicDescription>>& vaultList, OpenVault openVault)
    : _initialProVaultIndex(initialProVaultIndex), _vaultList(vaultList), _openVault(std::move(openVault)) {
    _subscription = _initialProVaultIndex.subscribe([this] { _effect(); });
    _effect();
}

// A change of the vault list alone does not run this, so the vault must be listed by the time the
// index is set.
void InitialProVault::_effect() {
    const auto& index = _initialProVaultIndex.value();
    if (!index || !_openVault) return;
    for (const auto& description : _vaultList.value()) {
        const auto* pro = std::get_if<ProVaultPublicDescription>(&description);
        if (pro && pro->index == *index) {
            _openVault(*pro);
            return;
        }
    }
}

}  // namespace kelvaro
