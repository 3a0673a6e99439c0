#pragma once
// Whether the open pro vault runs from its offline cache. Writing the flag notifies nobody:
// screens that show it are rebuilt by their other observables (the current vault,
// connectivity).

#include "business_logic/business_state/state_roots/current_vault.h"

#include <optional>

namespace kelvaro {

struct CacheMode {
    // True after an unlock from the offline cache; false after an online unlock has obtained
    // the server's challenges, and after a successful forced synchronisation.
    bool value = false;
};

// The offline banner: a pro vault is open and the device is offline or runs from the cache.
bool isOfflineBannerShown(const std::optional<CurrentVault>& currentVault, bool online, bool cacheMode);

}  // namespace kelvaro
