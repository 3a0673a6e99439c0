// The recipients, owners and my index of a personal shared vault, derived from its events.

#include "business_logic/stories/perso_shared_vault/perso_shared_vault_events.h"

#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"

namespace kelvaro {

// Rebuilds the recipient list by replaying the events in order, writing straight into the vault's
// own fields. The list is emptied before the content is tested, so a vault without content ends up
// with no recipients.
void PersoSharedVaultEvents::_refreshVaultRecipientList() {
    auto& recipients = _vault._recipients;
    recipients.clear();
    if (!_vault._rawPersoSharedVaultContent) return;
    bool firstAdditionSeen = false;
    const auto apply = [&](const KelvaroEvent& event) {
        const auto& v = event.variant();
        if (const auto* added = std::get_if<SharedVaultRecipientAdditionEvent>(&v)) {
            recipients.push_back({added->idx, added->name, added->serverId});
            // The recipient whose server id equals the vault's sync id is the user of this vault.
            if (added->serverId == _vault._syncID) _vault._myRecipientIndex = added->idx;
            // The first recipient added becomes an owner without an ownership event; the flag
            // spans both loops below.
            if (!firstAdditionSeen) _vault._ownerIndexes.insert(added->idx);
            firstAdditionSeen = true;
        } else if (const auto* removed = std::get_if<SharedVaultRecipientRemovalEvent>(&v)) {
            std::erase_if(recipients, [&](const PersoSharedVaultRecipient& r) { return r.idx == removed->idx; });
        } else if (const auto* given = std::get_if<GiveSharedVaultOwnershipEvent>(&v)) {
            _vault._ownerIndexes.insert(given->idx);
        } else if (const auto* taken = std::get_if<RemoveSharedVaultOwnershipEvent>(&v)) {
            _vault._ownerIndexes.erase(taken->idx);
        }
    };
    // Stored events go before queued ones: a removal or an ownership change acts on what earlier
    // events have built, so swapping the loops could change the result.
    for (const auto& [index, event] : _vault._rawPersoSharedVaultContent->eventList) apply(event);
    for (const auto& event : _vault._rawPersoSharedVaultContent->eventQueue) apply(event);
}

}  // namespace kelvaro
