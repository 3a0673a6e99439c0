/*
 * Takes a device from an e-mail address to an opened pro vault. submitEmail builds the vault's
 * description and orchestrator, asks the server for access and then saves keys and list entry
 * under a new vault index. validateEmail and resendEmail find the vault again by that index, so
 * they work only after submitEmail has registered it. firstUnlock comes last and lets the server's
 * challenge decide between creating the content and loading it.
 */
#include "business_logic/stories/pro_vault/setup/pro_vault_setup.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_authentication_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_password_backup_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <QUuid>

#include <stdexcept>

namespace kelvaro {

namespace {

// Throws instead of returning null, so the callers can use the result unchecked and fail before
// any server call.
std::shared_ptr<ProVaultOrchestrator> registeredVault(const DeviceEnvironment& environment, std::int64_t index) {
    auto vault = proVaultOrchestrator(environment, index);
    if (!vault) throw std::logic_error("no pro vault has that index");
    return vault;
}

}  // namespace

QCoro::Task<ProSetupSubmitResult> ProVaultSetup::submitEmail(std::shared_ptr<DeviceEnvironment> environment,
                                                             ProVaultConfig config, QString email, QString serverUrl) {
    auto vaultList = environment->vaultListOrchestrator;
    // Trimmed once here, because this text is also what the description stores.
    serverUrl = serverUrl.trimmed();
    std::optional<QString> deviceId;
    for (const auto& entry : vaultList->rawVaultList().proVaultList) {
        if (!sameProServerUrl(entry.serverUrl, serverUrl)) continue;
        // Addresses are compared without case: the same address typed differently is one vault.
        if (entry.email.compare(email, Qt::CaseInsensitive) == 0) co_return ProSetupSubmitResult{entry.index, true};
        // One device is one device for the company, whichever address uses it.
        if (!deviceId) deviceId = entry.deviceId;
    }
    // Two separate pairs: the signing one identifies the device to the server, the encryption one
    // is kept for the password backup. Both stay in memory until the server has answered.
    const auto encryption = KelvaroCryptographyV2::generateEncryptionKeyPair();
    const auto signing = KelvaroCryptographyV2::generateSigningKeyPair();
    auto provider = environment->deviceMetadata;
    const DeviceMetadata metadata = co_await provider->getDeviceMetadataWithCache();
    const std::int64_t index = co_await vaultList->getNextVaultIndex();

    ProVaultPublicDescription description;
    description.index = index;
    // Without an id from the loop this is the device's first vault on that server, and it gets a
    // fresh UUID.
    description.deviceId = deviceId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    description.email = email;
    description.config = config;
    description.serverUrl = serverUrl;
    description.deviceMetadata = std::make_shared<const ProVaultDeviceMetadata>(ProVaultDeviceMetadata{
        metadata.deviceName, metadata.osNameAndVersion, environment->appVersion, metadata.installType});
    auto created =
        std::dynamic_pointer_cast<ProVaultOrchestrator>(environment->proVaultOrchestratorFactory(description));
    // The cast gives null when the factory returns nothing or another kind of vault; this stops
    // before the server is contacted.
    if (!created) throw std::logic_error("pro vaults are not installed on this device");
    // The new orchestrator is used for its api before it is registered; if the request throws, it
    // is simply dropped.
    auto api = created->proApi();
    const DeviceAccessRequestResult access = co_await api->requestDeviceAccess(
        metadata.deviceName, signing.publicKey, metadata.deviceType, metadata.installType, metadata.osNameAndVersion);

    auto services = created->services();
    auto signingPairs = services->authenticationKeyPairs;
    auto backupPairs = services->passwordBackupKeyPairs;
    // Both pairs are stored before the list names the vault, so a listed vault finds its keys
    // under its index.
    co_await signingPairs->set(index, signing);
    co_await backupPairs->set(index, encryption);
    // The change works on a copy of the list it is given and captures the description by value, so
    // it does not depend on this coroutine's locals.
    VaultListOrchestrator::ListChange add = [description](const PersistableVaultList& list) {
        PersistableVaultList next = list;
        next.proVaultList.push_back(description);
        // The counter only moves up: with index 4, a next index of 4 becomes 5, while one already
        // at 7 stays 7.
        next.nextVaultIndex = std::max(next.nextVaultIndex, description.index + 1);
        return next;
    };
    co_await vaultList->changeRawVaultList(std::move(add));
    // Registered after the list change succeeded and before the state is recomputed, so that the
    // recomputation can find the orchestrator of the new entry.
    vaultList->registerProVaultOrchestrator(index, created);
    vaultList->recomputeState();
    co_return ProSetupSubmitResult{index, false, access};
}

QCoro::Task<void> ProVaultSetup::validateEmail(std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex,
                                               QString validationCode) {
    auto vault = registeredVault(*environment, vaultIndex);
    co_await vault->checkDevice(std::move(validationCode));
}

QCoro::Task<void> ProVaultSetup::resendEmail(std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex) {
    auto vault = registeredVault(*environment, vaultIndex);
    auto provider = environment->deviceMetadata;
    const DeviceMetadata metadata = co_await provider->getDeviceMetadataWithCache();
    auto signingPairs = vault->services()->authenticationKeyPairs;
    // The stored pair is reused and not replaced, since later signatures are made with it.
    const auto signing = co_await signingPairs->get(vaultIndex);
    if (!signing) throw std::logic_error("the pro vault's device key pair is missing");
    auto api = vault->proApi();
    // The answer is not passed on; a failed request reaches the caller as an exception.
    co_await api->requestDeviceAccess(metadata.deviceName, signing->publicKey, metadata.deviceType,
                                      metadata.installType, metadata.osNameAndVersion);
}

QCoro::Task<std::vector<std::exception_ptr>> ProVaultSetup::firstUnlock(std::shared_ptr<ProVaultOrchestrator> vault,
                                                                        QString masterPassword) {
    auto api = vault->proApi();
    // Asked for before the password is set, so a failed request leaves the vault's password
    // untouched.
    const AuthenticationChallenges challenges = co_await api->getAuthenticationChallenges();
    vault->password().setMasterPassword(masterPassword);
    // A lone device challenge means that the server has no content for this user yet; any other
    // answer leads to loading the existing vault.
    if (const auto* virgin = std::get_if<DeviceChallenge>(&challenges)) {
        const DeviceChallenge challenge = *virgin;
        co_await vault->setupVirginData(challenge, masterPassword);
        co_return std::vector<std::exception_ptr>{};
    }
    co_return co_await vault->synchro().initVaultData(true);
}

}  // namespace kelvaro
