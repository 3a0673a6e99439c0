/*
 * Builds a personal vault for a test in one blocking call: the creation events and metadata are
 * filled in by hand, then runTask drives the asynchronous steps to their end.
 */
#include "support/simulated_device.h"

#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

namespace kelvaro::testing {

std::shared_ptr<PersoVaultOrchestrator> SimulatedDevice::createVault(const QString& name,
                                                                     std::optional<QString> password) {
    const std::int64_t index = runTask(env->vaultListOrchestrator->getNextVaultIndex());
    auto vault = PersoVaultOrchestrator::virgin(env, PersoVaultPublicDescription{index, name});
    const QString backupKey = env->cryptography->generateRandomSecretKey();
    RawPersoVaultContent content;
    content.eventQueue.push_back(PasswordBackupKeyGenerationEvent{backupKey});
    content.eventQueue.push_back(DeviceAdditionEvent{1, QStringLiteral("device"), env->appVersion, clock->now()});
    // The same number as in the DeviceAdditionEvent above; change both together.
    content.metadata.currentDeviceIndex = 1;
    // Index 2 gives "auth-2", so two devices that get the same index also get the same code.
    content.metadata.syncAuthCode = QStringLiteral("auth-") + QString::number(index);
    content.metadata.syncKey = env->cryptography->generateRandomSecretKey();
    const QString masterPassword = password.value_or(noPasswordValue());
    // Decoded from the key queued above, so the encrypted master password matches that event.
    const SecretBytes key = SecretBytes::fromBase64(backupKey);
    vault->setUnlockedContent(std::move(content), masterPassword,
                              env->cryptography->encryptWithSecretKey(masterPassword, key));
    vault->publisher()._rebuildFullState();
    // A failed save is rethrown here, before the vault joins the list.
    runTask(vault->file().persist());
    runTask(env->vaultListOrchestrator->addPersoVault(vault));
    return vault;
}

}  // namespace kelvaro::testing
