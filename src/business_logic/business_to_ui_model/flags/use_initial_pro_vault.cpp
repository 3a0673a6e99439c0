/*
 * Looks the initial pro vault index up in the vault list, through one closure run on index changes
 * and once directly.
 */
#include "business_logic/business_to_ui_model/flags/use_initial_pro_vault.h"

#include <memory>
#include <utility>

namespace kelvaro {

Subscription useInitialProVault(Observable<std::optional<std::int64_t>>& initialProVaultIndexNotifier,
                                Observable<std::vector<VaultPublicDescription>>& vaultList,
                                std::function<void(const ProVaultPublicDescription&)> callback) {
    // Both observables are captured by reference, so they must outlive the subscription.
    const auto effect = [&initialProVaultIndexNotifier, &vaultList, callback = std::move(callback)] {
        const auto& index = initialProVaultIndexNotifier.value();
        if (!index || !callback) return;
        // The list is read but not observed: an index set before its vault is listed calls nothing
        // when the vault appears later.
        for (const auto& description : vaultList.value()) {
            const auto* pro = std::get_if<ProVaultPublicDescription>(&description);
            if (pro && pro->index == *index) {
                callback(*pro);
                return;
            }
        }
    };
    auto subscription = initialProVaultIndexNotifier.subscribe(effect);
    // Handles an index already set, so the callback may run before the caller holds the
    // subscription.
    effect();
    return subscription;
}

}  // namespace kelvaro
