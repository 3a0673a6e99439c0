#pragma once
// The vault list's hook that opens the pro vault just set up.

#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "foundation/observable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

// Until the subscription ends, each change of the initial pro vault index (and the index found
// now) calls the callback with that vault's description, when the vault list holds it. The
// index is never cleared: setting the same one again calls nothing.
[[nodiscard]] Subscription useInitialProVault(Observable<std::optional<std::int64_t>>& initialProVaultIndexNotifier,
                                              Observable<std::vector<VaultPublicDescription>>& vaultList,
                                              std::function<void(const ProVaultPublicDescription&)> callback);

}  // namespace kelvaro
