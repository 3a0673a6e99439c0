#pragma once
// The vault list's hook that opens the pro vault just set up.

#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "foundation/observable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

// While it lives, each change of the initial pro vault index (and the index found at creation)
// calls openVault with that vault's description, when the vault list holds it.
class InitialProVault {
public:
    using OpenVault = std::function<void(const ProVaultPublicDescription&)>;

    InitialProVault(Observable<std::optional<std::int64_t>>& initialProVaultIndex,
                    Observable<std::vector<VaultPublicDescription>>& vaultList, OpenVault openVault);
    InitialProVault(const InitialProVault&) = delete;
    InitialProVault& operator=(const InitialProVault&) = delete;

private:
    void _effect();

    Observable<std::optional<std::int64_t>>& _initialProVaultIndex;
    Observable<std::vector<VaultPublicDescription>>& _vaultList;
    OpenVault _openVault;
    Subscription _subscription;
};

}  // namespace kelvaro
