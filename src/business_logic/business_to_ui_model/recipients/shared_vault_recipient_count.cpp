/*
 * Publishes how many recipients the shared vault around one element has, or none when that is not
 * known. The number comes from one of two sources: a separate observable of counts for a pro
 * vault, or the unlocked vault state for a personal one. A change of the current vault switches
 * the source, and a change in either source computes the value anew.
 */
#include "business_logic/business_to_ui_model/recipients/shared_vault_recipient_count.h"

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/external_models/elements/element_id.h"

#include <utility>

namespace kelvaro {

SharedVaultRecipientCount::SharedVaultRecipientCount(StateRoots& roots, std::shared_ptr<VaultServices> services,
                                                     QString elementId)
    : Observable<std::optional<int>>(std::nullopt),
      _roots(roots),
      _services(std::move(services)),
      _elementId(std::move(elementId)) {
    // The callbacks capture this, so the object must stay at one address while subscribed.
    _currentVaultSubscription = _roots.currentVault.subscribe([this] { _followCurrentVault(); });
    // Every change of a vault's state bumps the counter: the personal count follows it.
    _stateSubscription = _roots.vaultStateUpdateCounter.subscribe([this] { setValue(_compute()); });
    _followCurrentVault();
}

void SharedVaultRecipientCount::_followCurrentVault() {
    // The old vault's counts are let go first, so that they can neither trigger an update nor be
    // read for the new vault.
    _proCountsSubscription.cancel();
    _proCounts.reset();
    const auto& vault = _roots.currentVault.value();
    if (vault && vault->isPro && _services->sharedVaultRecipientCounts) {
        _proCounts = _services->sharedVaultRecipientCounts(vault->index);
        // The service may return null; the count then stays none.
        if (_proCounts) _proCountsSubscription = _proCounts->subscribe([this] { setValue(_compute()); });
    }
    // Runs in every case, so closing the vault also replaces the old number with none.
    setValue(_compute());
}

std::optional<int> SharedVaultRecipientCount::_compute() const {
    const auto& vault = _roots.currentVault.value();
    if (!vault) return std::nullopt;
    if (vault->isPro) {
        const auto sharedVaultId = ElementIDX::parentProSharedVaultID(_elementId);
        if (!sharedVaultId || !_proCounts) return std::nullopt;
        const auto& counts = _proCounts->value();
        const auto found = counts.find(*sharedVaultId);
        // An id without an entry gives none, not 0: with counts {7: 3}, id 7 gives 3 and id 8
        // gives none.
        return found == counts.end() ? std::nullopt : std::optional<int>(found->second);
    }
    if (!_services->unlockedPersoVaultState) return std::nullopt;
    const auto state = _services->unlockedPersoVaultState(vault->index);
    if (!state) return std::nullopt;
    const auto* sharedVault = state->sharedVaults.find(ElementIDX::parentSharedVaultID(_elementId));
    // Two checks: the entry may be absent, or present but null. An entry with an empty recipient
    // list passes both and gives 0.
    if (!sharedVault || !*sharedVault) return std::nullopt;
    return static_cast<int>((*sharedVault)->recipients.size());
}

std::shared_ptr<SharedVaultRecipientCount> useSharedVaultRecipientCount(StateRoots& roots,
                                                                        std::shared_ptr<VaultServices> services,
                                                                        QString elementId) {
    return std::make_shared<SharedVaultRecipientCount>(roots, std::move(services), std::move(elementId));
}

}  // namespace kelvaro
