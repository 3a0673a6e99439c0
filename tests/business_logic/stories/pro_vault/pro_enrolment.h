#pragma once
// A pro user and the devices authorised for it, set up directly through the fake pro server's
// helpers and a device's persistors, with device keys kept away from the machine's keyring.

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_authentication_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_password_backup_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_network.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "support/fake_pro_server.h"
#include "support/memory_keyring.h"
#include "support/run_task.h"

#include <QString>

#include <memory>

namespace kelvaro::testing {

// Authorises a device for the user on the server and registers its pro vault in the device's
// list (locked).
inline std::shared_ptr<ProVaultOrchestrator> enrolProDevice(DeviceEnvironment& env, FakeProServer& server,
                                                            const QString& deviceId, const QString& email) {
    const std::int64_t index = runTask(env.vaultListOrchestrator->getNextVaultIndex());
    ProVaultPublicDescription description;
    description.index = index;
    description.deviceId = deviceId;
    description.email = email;
    description.serverUrl = kProUrl;
    auto services = env.proVaultServices;
    const auto signing = KelvaroCryptographyV2::generateSigningKeyPair();
    runTask(services->authenticationKeyPairs->set(index, signing));
    runTask(services->passwordBackupKeyPairs->set(index, KelvaroCryptographyV2::generateEncryptionKeyPair()));
    runTask(env.vaultListOrchestrator->changeRawVaultList([description](const PersistableVaultList& list) {
        auto next = list;
        next.proVaultList.push_back(description);
        next.nextVaultIndex = std::max(next.nextVaultIndex, description.index + 1);
        return next;
    }));
    auto created = env.proVaultOrchestratorFactory(description);
    env.vaultListOrchestrator->registerProVaultOrchestrator(index, created);
    auto vault = std::dynamic_pointer_cast<ProVaultOrchestrator>(created);
    const auto mode = server.settings.deviceAccessMode;
    server.settings.deviceAccessMode = FakeProServer::DeviceAccessMode::authorizeAtOnce;
    runTask(vault->proApi()->requestDeviceAccess(deviceId, signing.publicKey, QStringLiteral("PC"), InstallType::msi,
                                                 QStringLiteral("Debian 12")));
    server.settings.deviceAccessMode = mode;
    return vault;
}

// The first device of a new user: the server holds no vault yet.
inline std::shared_ptr<ProVaultOrchestrator> setUpNewProUser(DeviceEnvironment& env, FakeProServer& server,
                                                             const QString& deviceId, const QString& email) {
    server.addUser(email);
    auto vault = enrolProDevice(env, server, deviceId, email);
    const auto challenges = runTask(vault->proApi()->getAuthenticationChallenges());
    runTask(vault->setupVirginData(std::get<DeviceChallenge>(challenges), kMasterPassword));
    return vault;
}

// Device keys protected by an in-memory keyring, never the machine's.
inline void useTestProDeviceKeys(DeviceEnvironment& env, std::shared_ptr<MemoryKeyring> keyring,
                                 const QString& protectionKeyFile) {
    auto services = env.proVaultServices;
    auto protector = std::make_shared<UserDataProtector>(std::move(keyring), protectionKeyFile);
    services->authenticationKeyPairs = std::make_shared<ProDeviceAuthenticationKeyPairPersistor>(env.files, protector);
    services->passwordBackupKeyPairs = std::make_shared<ProDevicePasswordBackupKeyPairPersistor>(env.files, protector);
}

}  // namespace kelvaro::testing
