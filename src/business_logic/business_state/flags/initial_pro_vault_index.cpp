/*
 * Holds one process-wide observable index, created empty on the first call and written through the
 * setter.
 */
#include "business_logic/business_state/flags/initial_pro_vault_index.h"

namespace kelvaro {

Observable<std::optional<std::int64_t>>& initialProVaultIndexNotifier() {
    static Observable<std::optional<std::int64_t>> instance(std::nullopt);
    return instance;
}

void setInitialProVaultIndex(std::int64_t vaultIndex) {
    initialProVaultIndexNotifier().setValue(vaultIndex);
}

}  // namespace kelvaro
