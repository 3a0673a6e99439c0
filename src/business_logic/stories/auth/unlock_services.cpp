#include "business_logic/stories/auth/unlock_services.h"
#include "business_logic/stories/pro_vault/setup/pro_config_methods.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

namespace {

std::shared_ptr<DeviceEnvironment> environmentOf(const std::weak_ptr<DeviceEnvironment>& weak) {
    auto environment = weak.lock();
    if (!environment) throw std::logic_error("the device environment is gone");
    return environment;
}

QCoro::Task<ProBiometricUnlock> readProPasswordWithBiometry(std::weak_ptr<DeviceEnvironment> weak,
                                                            std::shared_ptr<ProVaultOrchestrator> vault, QString prompt,
                                                            QString cancelText) {
    auto biometry = environmentOf(weak)->biometry;
    const std::int64_t index = vault->publicDescription().index;
    if (!co_await biometry->hasBiometrySetup(index)) co_return BiometricPromptCancelled{};
    const BiometryGetResult read = co_await biometry->getPasswordWithBiometry(index, prompt, cancelText);
    switch (read.status) {
        case BiometryGetStatus::ok:
            if (read.itemValue && !read.itemValue->isEmpty()) co_return BiometricPasswordRead{*read.itemValue};
            co_return BiometricPromptFailed{read.status};
        case BiometryGetStatus::cancelledByUser:
            co_return BiometricPromptCancelled{};
        case BiometryGetStatus::failedAuth:
        case BiometryGetStatus::lockout:
        case BiometryGetStatus::securityUpdateRequired:
        case BiometryGetStatus::deviceBusy:
        case BiometryGetStatus::missingDevice:
            co_return BiometricPromptFailed{read.status};
        case BiometryGetStatus::notEnrolled:
        case BiometryGetStatus::disabledByPolicy:
            // The next attempt then goes straight to the password, without a prompt.
            co_await biometry->unsetupBiometry(index);
            co_return BiometricPromptFailed{read.status};
        case BiometryGetStatus::otherError:
            break;
    }
    throw BiometricOtherException(read.error.value_or(QString()));
}

QCoro::Task<void> storeProPasswordBehindBiometry(std::weak_ptr<DeviceEnvironment> weak,
                                                 std::shared_ptr<ProVaultOrchestrator> vault, QString password) {
    auto biometry = environmentOf(weak)->biometry;
    co_await biometry->setupBiometry(vault->publicDescription().index, std::move(password));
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
    if (vault && services->deleteProVaultFromVaultListAndLocalData) {
        co_await services->deleteProVaultFromVaultListAndLocalData(vault, nullptr);
        co_return;
    }
    if (vault) co_await vault->lock(nullptr);
    co_await services->offlineCache->removeOfflineCache(index);
    co_await services->pendingEventsStore->remove(index);
    environment->files->deleteAllFilesStartingWith(vaultFileStem(index) + QLatin1Char('.'));
    auto list = environment->vaultList;
    co_await list->removeVault(index);
}

}  // namespace

UnlockServices unlockServices(std::shared_ptr<DeviceEnvironment> environment) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    UnlockServices services;
    services.maybeActivateScreenProtection = []() -> QCoro::Task<void> { co_return; };
    services.proAuthenticateWithBiometry = [weak](std::shared_ptr<ProVaultOrchestrator> vault, QString prompt,
                                                  QString cancelText) {
        return readProPasswordWithBiometry(weak, std::move(vault), std::move(prompt), std::move(cancelText));
    };
    services.setupProAuthenticationWithBiometrics = [weak](std::shared_ptr<ProVaultOrchestrator> vault,
                                                           QString password) {
        return storeProPasswordBehindBiometry(weak, std::move(vault), std::move(password));
    };
    services.updateProVaultConfig = refreshConfiguration;
    services.deleteProVaultFromVaultListAndLocalData = [weak](std::int64_t index) {
        return deleteProVault(weak, index);
    };
    return services;
}

}  // namespace kelvaro
