#pragma once
// The number of recipients of the shared vault holding an element, for the sharing pages.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "foundation/observable.h"

#include <QString>

#include <memory>
#include <optional>

namespace kelvaro {

// A screen hook. Pro vault: the orchestrator's count for the shared vault id (the element's
// parent shared vault read as a decimal number). Personal vault: the number of recipients of
// the state's shared-vault entry while unlocked. None otherwise.
class SharedVaultRecipientCount final : public Observable<std::optional<int>> {
public:
    SharedVaultRecipientCount(StateRoots& roots, std::shared_ptr<VaultServices> services, QString elementId);

private:
    void _followCurrentVault();
    std::optional<int> _compute() const;

    StateRoots& _roots;
    std::shared_ptr<VaultServices> _services;
    QString _elementId;
    std::shared_ptr<Observable<SharedVaultRecipientCounts>> _proCounts;
    Subscription _currentVaultSubscription;
    Subscription _stateSubscription;
    Subscription _proCountsSubscription;
};

// The hook the sharing pages hold while they show the element: it follows the open vault.
std::shared_ptr<SharedVaultRecipientCount> useSharedVaultRecipientCount(StateRoots& roots,
                                                                        std::shared_ptr<VaultServices> services,
                                                                        QString elementId);

}  // namespace kelvaro
