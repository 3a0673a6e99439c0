#pragma once
// The vaults as browser extensions see them: an unlocked vault found by its index (pro vaults
// first, then personal ones), the user's access level on its elements as the vault itself gives
// it, and the vault list content with the tree of each unlocked vault.

#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/stories/access_policy.h"

#include <boost/json/object.hpp>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class AccountStrengthCache;
class DeviceEnvironment;
class PersoVaultOrchestrator;
class PersoVaultStateUnlocked;
class ProVaultOrchestrator;
class ProVaultStateUnlocked;

class UnlockedVaultForBE {
public:
    // None when no vault has that index or the vault is locked.
    static std::optional<UnlockedVaultForBE> find(const DeviceEnvironment& environment, std::int64_t vaultIndex);

    const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts() const;
    const std::vector<std::shared_ptr<const FolderState>>& folders() const;
    // The first internet account with that id, or null.
    std::shared_ptr<const InternetAccountState> account(const QString& id) const;

    AccessLevel accessLevel(const QString& elementId) const;
    // SharedVaultAccessDeniedException when the user's level on the element does not allow it.
    void requireAccess(const QString& elementId, SharedVaultOperation operation) const;

    // The orchestrator of the vault, for the event methods both kinds share.
    const std::shared_ptr<PersoVaultOrchestrator>& perso() const { return _perso; }
    const std::shared_ptr<ProVaultOrchestrator>& pro() const { return _pro; }
    // The state's account held through the state, so that work started on it keeps it alive.
    std::shared_ptr<const InternetAccountState> held(const InternetAccountState& account) const;

private:
    std::shared_ptr<PersoVaultOrchestrator> _perso;
    std::shared_ptr<const PersoVaultStateUnlocked> _persoState;
    std::shared_ptr<ProVaultOrchestrator> _pro;
    std::shared_ptr<const ProVaultStateUnlocked> _proState;
};

// {"persoVaults": [...], "proVaults": [...]}, the vaults in the order of the vault list, each
// unlocked one with its tree. Strengths come from the cache; those not weighed yet are sent as
// unknown and queued, and the cache tells its owner when they arrive.
boost::json::object vaultListContentForBE(const DeviceEnvironment& environment, AccountStrengthCache& strengths);

}  // namespace kelvaro
