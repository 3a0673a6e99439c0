/*
 * Builds the functions an unlock calls on other families, over one device environment. The
 * biometry and configuration functions act on the vault they are handed. Removal gets only an
 * index, so it first finds the environment, then the vault in it, and either hands the vault to
 * the pro services' own removal or clears its data step by step.
 */
#include "business_logic/stories/auth/unlock_services.h"
#include "business_logic/stories/pro_vault/setup/pro_config_methods.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// The strong pointer returned keeps the environment alive in the caller's coroutine across its
// suspensions.
std::shared_ptr<DeviceEnvironment> environmentOf(const std::weak_ptr<DeviceEnvironment>& weak) {
    auto environment = weak.lock();
    if (!environment) throw std::logic_error("the device environment is gone");
    return environment;
}

QCoro::Task<void> refreshConfiguration(std::shared_ptr<ProVaultOrchestrator> vault) {
    // Follows the server's moves; never fails.
    co_await subStoryUpdateProVaultConfig(vault);
}

QCoro::Task<void> deleteProVault(std::weak_ptr<DeviceEnvironment> weak, std::int64_t index) {
    auto environment = environmentOf(weak);
    auto services = environment->proVaultServices;
    if (!services) throw std::logic_error("the device has no pro vault services");
    auto vault = proVaultOrchestrator(*environment, index);
    // An index without a vault takes the road below, so data left by a vault already out of the
    // list is still cleared.
    if (vault && services->deleteProVaultFromVaultListAndLocalData) {
        co_await services->deleteProVaultFromVaultListAndLocalData(vault, nullptr);
        co_return;
    }
    // The list entry goes last: if an earlier step throws, the vault is still listed and its
    // removal can be asked for again.
    if (vault) co_await vault->lock(nullptr);
    co_await services->offlineCache->removeOfflineCache(index);
    co_await services->pendingEventsStore->remove(index);
    // The dot closes the stem: without it, a stem ending in 1 would also match files whose stem
    // ends in 12.
    environment->files->deleteAllFilesStartingWith(vaultFileStem(index) + QLatin1Char('.'));
    auto list = environment->vaultListOrchestrator;
    co_await list->removeVault(index);
}

}  // namespace

UnlockServices unlockServices(std::shared_ptr<DeviceEnvironment> environment) {
    // Held weakly, so that keeping the services does not keep the environment alive.
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    UnlockServices services;
    services.maybeActivateScreenProtection = []() -> QCoro::Task<void> { co_return; };
    services.proAuthenticateWithBiometry = [](std::shared_ptr<ProVaultOrchestrator> vault, QString prompt,
                                              QString cancelText) {
        return vault->biometry().proAuthenticateWithBiometry(std::move(prompt), std::move(cancelText));
    };
    services.setupProAuthenticationWithBiometrics = [](std::shared_ptr<ProVaultOrchestrator> vault) {
        return vault->biometry().setupAuthenticationWithBiometrics();
    };
    services.updateProVaultConfig = refreshConfiguration;
    services.deleteProVaultFromVaultListAndLocalData = [weak](std::int64_t index) {
        return deleteProVault(weak, index);
    };
    return services;
}

}  // namespace kelvaro
