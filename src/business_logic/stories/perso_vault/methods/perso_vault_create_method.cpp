#include "business_logic/stories/perso_vault/methods/perso_vault_create_method.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/report_to.h"

#include <algorithm>

namespace kelvaro {

namespace {

constexpr int kSyncAuthCodeLength = 22;

const QString& virginTag() {
    static const QString tag = QStringLiteral("PersoVaultCreateMethod.createVirginVault");
    return tag;
}

const QString& restoreTag() {
    static const QString tag = QStringLiteral("PersoVaultCreateMethod.restorePersoVault");
    return tag;
}

void report(DeviceEnvironment& environment, const QString& tag, const std::exception_ptr& error) {
    reportTo(*environment.reporter, tag, error);
}

// A new vault never takes over what another vault left: its index must be in no list and on no
// file (the vault list's next index already skips such indexes).
void requireFreeIndex(DeviceEnvironment& environment, std::int64_t index) {
    const auto& list = environment.vaultListOrchestrator->rawVaultList();
    const bool listed = std::any_of(list.persoVaultList.begin(), list.persoVaultList.end(),
                                    [&](const auto& d) { return d.index == index; }) ||
                        std::any_of(list.proVaultList.begin(), list.proVaultList.end(),
                                    [&](const auto& d) { return d.index == index; });
    if (listed || environment.vaultListOrchestrator->personalVault(index) ||
        environment.vaultListOrchestrator->proVault(index) ||
        environment.files->hasFileStartingWith(vaultFileStem(index) + QLatin1Char('.')))
        throw VaultIndexInUseError();
}

// The index holds no vault and no file, but an earlier vault of it (removed part-way, or cut by a
// crash) may have left its settings and biometric set-up: the new vault must not inherit its
// delay, its flags or its keychain copy.
QCoro::Task<void> clearFreeIndex(std::shared_ptr<DeviceEnvironment> environment, std::int64_t index) {
    requireFreeIndex(*environment, index);
    auto clearing = clearVaultSettingsAndBiometry(environment, index);
    co_await std::move(clearing);
}

QCoro::Task<QString> thisDeviceName(std::shared_ptr<DeviceEnvironment> environment) {
    auto provider = environment->deviceMetadata;
    const DeviceMetadata metadata = co_await provider->getDeviceMetadataWithCache();
    co_return metadata.deviceName;
}

// Gives the vault its content, its master password and line 2 of its file: the password under
// the newest password-backup key of the content (std::logic_error when it has none).
void setContent(DeviceEnvironment& environment, PersoVaultOrchestrator& vault, RawPersoVaultContent content,
                const QString& masterPassword) {
    vault.mutableRawContent() = std::move(content);
    const SecretBytes backupKey = SecretBytes::fromBase64(vault.password()._getLastPasswordBackupKey());
    const QString backupLine = environment.cryptography->encryptWithSecretKey(masterPassword, backupKey);
    RawPersoVaultContent held = std::move(vault.mutableRawContent());
    vault.setUnlockedContent(std::move(held), masterPassword, backupLine);
}

// The end shared by a restore and a pairing, once the device index is this device's own: the
// device records its master password in the log, so that no other device takes it for one
// without a password; then the vault is built, saved and listed.
QCoro::Task<void> finishReceivedVault(std::shared_ptr<DeviceEnvironment> environment,
                                      std::shared_ptr<PersoVaultOrchestrator> vault, QString masterPassword) {
    if (masterPassword != noPasswordValue()) {
        auto& content = vault->mutableRawContent();
        content.eventQueue.push_back(
            MasterPasswordUpdate{content.metadata.currentDeviceIndex, masterPassword, environment->clock->now()});
    }
    co_await vault->sharing()._refreshSharedVaultList();
    vault->contacts()._refreshTrustedContactList();
    vault->publisher()._rebuildFullState();
    co_await vault->file().persist();
    auto vaultList = environment->vaultListOrchestrator;
    co_await vaultList->addPersoVault(vault);
}

DeviceAdditionEvent additionOf(const DeviceEnvironment& environment, std::int64_t deviceIndex, QString name) {
    return DeviceAdditionEvent{deviceIndex, std::move(name), environment.appVersion, environment.clock->now()};
}

}  // namespace

QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> PersoVaultCreateMethod::createViriginVault(
    std::shared_ptr<DeviceEnvironment> environment, PersoVaultPublicDescription description) {
    co_await clearFreeIndex(environment, description.index);
    const QString name = co_await thisDeviceName(environment);
    auto cryptography = environment->cryptography;
    const QString syncAuthCode = KelvaroPasswordGenerator::generateSecureRandomString(kSyncAuthCodeLength);
    const SecretBytes backupKey = cryptography->generateSecretKeyForEncryption();
    const SecretBytes syncKey = cryptography->generateSecretKeyForEncryption();

    std::optional<QString> syncId;
    std::exception_ptr unregistered;
    try {
        auto api = environment->api;
        syncId = co_await api->getVaultSyncID(syncAuthCode);
    } catch (...) {
        unregistered = std::current_exception();
    }
    if (unregistered) report(*environment, virginTag(), unregistered);

    RawPersoVaultContent content;
    content.eventQueue.push_back(PasswordBackupKeyGenerationEvent{backupKey.toBase64()});
    content.eventQueue.push_back(additionOf(*environment, 1, name));
    content.metadata.currentDeviceIndex = 1;
    content.metadata.syncID = syncId;
    content.metadata.syncAuthCode = syncAuthCode;
    content.metadata.syncKey = syncKey.toBase64();
    content.metadata.lastElementIndex = -1;

    auto vault = PersoVaultOrchestrator::virgin(environment, description);
    setContent(*environment, *vault, std::move(content), noPasswordValue());
    vault->publisher()._rebuildFullState();
    co_await vault->file().persist();
    co_return vault;
}

QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> PersoVaultCreateMethod::restorePersoVault(
    std::shared_ptr<DeviceEnvironment> environment, PersoVaultPublicDescription description, QString syncKey,
    QString syncAuthCode, DataBackupToRestore backup, QString masterPassword) {
    co_await clearFreeIndex(environment, description.index);
    const QString name = co_await thisDeviceName(environment);
    auto api = environment->api;
    const std::vector<ServerEventResponse> all =
        co_await api->getAllPersoVaultEvents(backup.contactSyncID, syncAuthCode);

    IndexedEventList events;
    {
        const SecretBytes key = SecretBytes::fromBase64(syncKey);
        addReceivedEvents(all, key, events, *environment->reporter, restoreTag());
    }
    std::vector<KelvaroEvent> received;
    received.reserve(events.size());
    for (const auto& [index, event] : events) received.push_back(event);
    const std::int64_t deviceIndex = KelvaroEventListX::nextDeviceIndex(received);

    RawPersoVaultContent content;
    content.eventList = std::move(events);
    content.eventQueue.push_back(additionOf(*environment, deviceIndex, name));
    content.metadata.currentDeviceIndex = deviceIndex;
    content.metadata.syncID = backup.contactSyncID;
    content.metadata.syncAuthCode = syncAuthCode;
    content.metadata.syncKey = syncKey;
    content.metadata.lastElementIndex = -1;

    auto vault = PersoVaultOrchestrator::virgin(environment, description);
    setContent(*environment, *vault, std::move(content), masterPassword);
    co_await vault->pairing().claimDeviceIndex();
    co_await finishReceivedVault(environment, vault, masterPassword);
    // The failures it gives back are the contacts' and shared vaults': they do not undo the restore.
    co_await vault->synchro().launchFullSynchro();
    co_return vault;
}

QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> PersoVaultCreateMethod::createPersoVaultFromPairingData(
    std::shared_ptr<DeviceEnvironment> environment, PersoVaultPublicDescription description,
    DevicePairingDataToTransfer pairingData, std::optional<QString> masterPassword) {
    co_await clearFreeIndex(environment, description.index);
    const QString name = co_await thisDeviceName(environment);
    std::vector<KelvaroEvent> received;
    received.reserve(pairingData.events.size());
    for (const auto& [index, event] : pairingData.events) received.push_back(event);
    const std::int64_t deviceIndex = KelvaroEventListX::nextDeviceIndex(received);

    RawPersoVaultContent content;
    content.eventList = std::move(pairingData.events);
    content.eventQueue.push_back(additionOf(*environment, deviceIndex, name));
    content.metadata.currentDeviceIndex = deviceIndex;
    content.metadata.syncID = pairingData.syncID;
    content.metadata.syncAuthCode = pairingData.syncAuthCode;
    content.metadata.syncKey = pairingData.syncKey;
    content.metadata.lastElementIndex = -1;

    const QString password = masterPassword.value_or(noPasswordValue());
    auto vault = PersoVaultOrchestrator::virgin(environment, description);
    setContent(*environment, *vault, std::move(content), password);
    co_await vault->pairing().claimDeviceIndex();
    co_await finishReceivedVault(environment, vault, password);
    // The claim already put this device in the log; what it queued since (its master password)
    // goes out now, or with the next synchronisation should this one fail (it reports itself).
    try {
        co_await vault->synchro().launchDeviceSynchroThenRefreshState();
    } catch (...) {
    }
    co_return vault;
}

}  // namespace kelvaro
