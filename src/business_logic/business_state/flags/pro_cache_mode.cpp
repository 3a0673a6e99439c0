/*
 * Decides on the offline banner; without a vault, or with one that is not pro, the answer is false
 * whatever the connectivity.
 */
#include "business_logic/business_state/flags/pro_cache_mode.h"

namespace kelvaro {

bool isOfflineBannerShown(const std::optional<CurrentVault>& currentVault, bool online, bool cacheMode) {
    return currentVault && currentVault->isPro && (!online || cacheMode);
}

}  // namespace kelvaro
