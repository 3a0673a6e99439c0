#include "business_logic/business_state/flags/pro_cache_mode.h"

namespace kelvaro {

CacheMode& proCacheMode() {
    static CacheMode instance;
    return instance;
}

bool isOfflineBannerShown(const std::optional<CurrentVault>& currentVault, bool online, bool cacheMode) {
    return currentVault && currentVault->isPro && (!online || cacheMode);
}

}  // namespace kelvaro
