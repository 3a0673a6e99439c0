#pragma once
// Two people on the fake personal server: X with one or two devices of a vault, Y with one,
// made trusted contacts of each other; and the rebuilding of a vault on a new device from the
// secrets a data backup holds.

#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/json_io.h"
#include "support/simulated_device.h"

#include <boost/json.hpp>

namespace kelvaro::testing {

inline QString syncIdOf(const std::shared_ptr<PersoVaultOrchestrator>& vault) {
    return *vault->synchro().syncId();
}

// A second device of the vault, paired under the password the vault has when it joins: it
// logs its addition but no password of its own.
inline std::shared_ptr<PersoVaultOrchestrator> pairDevice(SimulatedDevice& device,
                                                          const std::shared_ptr<PersoVaultOrchestrator>& first,
                                                          const QString& password, std::int64_t deviceIndex) {
    auto vault = device.createVault("Perso", password);
    auto& content = vault->mutableRawContent();
    content.metadata = first->rawContent()->metadata;
    content.metadata.currentDeviceIndex = deviceIndex;
    content.eventQueue.clear();
    content.eventQueue.push_back(DeviceAdditionEvent{deviceIndex,
                                                     QStringLiteral("device ") + QString::number(deviceIndex),
                                                     device.env->appVersion, device.clock->now()});
    runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
    return vault;
}

// X invites Y by code, Y accepts, X's pull confirms; gives the relationship id.
inline QString makeContacts(const std::shared_ptr<PersoVaultOrchestrator>& x,
                            const std::shared_ptr<PersoVaultOrchestrator>& y) {
    if (!y->synchro().syncId() || y->synchro().syncId()->isEmpty()) runTask(y->synchro().launchDeviceSynchro());
    const PhysicalDataTransferDTO code = runTask(
        x->contacts().generateTrustedContactInvitation(QStringLiteral("Xavier"), QStringLiteral("Yvonne"), false));
    const TrustedContactData data =
        runTask(y->contacts().retrieveContactDataFromPairingCode(code.physicalTransferCodes));
    runTask(y->contacts().acceptTrustedContactRelationship(data, QStringLiteral("Xavier")));
    runTask(x->synchro().launchFullSynchro());
    return data.contactRelationshipID;
}

// The device copies of the data backup that the holder keeps on the server for the other side.
inline QStringList entrustedCopies(SimulatedNetwork& network, const QString& relationshipId, const QString& holder,
                                   const QString& contactKey) {
    const auto backup = network.personalServer->dataBackupHeldBy(relationshipId, holder);
    if (!backup) return {};
    const SecretBytes key = SecretBytes::fromBase64(contactKey);
    const DecryptionResult opened = KelvaroCryptographyV2::decryptWithSecretKey(*backup, key);
    if (!opened.authenticationSuccess || !opened.value) throw std::runtime_error("the backup does not open");
    QStringList copies;
    const boost::json::value array = json::parse(opened.value->toStdString());
    for (const auto& copy : json::asArray(array)) copies << json::asString(copy);
    return copies;
}

inline bool opensWith(const QString& copy, const QString& password) {
    return runTask(KelvaroCryptographyV2::decryptWithPassword(copy, password, currentErrorReporter()))
        .authenticationSuccess;
}

// A new device's vault rebuilt from the server's events with the secrets of a data backup,
// as a restore leaves it: unlocked, saved, in the list.
inline std::shared_ptr<PersoVaultOrchestrator> restoreOn(SimulatedDevice& device, const QString& vaultSyncId,
                                                         const DataBackupToEncrypt& secrets, const QString& password) {
    auto api = device.env->api;
    const auto events = runTask(api->getAllPersoVaultEvents(vaultSyncId, secrets.authCode));
    const SecretBytes syncKey = SecretBytes::fromBase64(secrets.syncKey);
    RawPersoVaultContent content;
    for (const auto& item : events) {
        const DecryptionResult opened = KelvaroCryptographyV2::decryptWithSecretKey(item.encryptedData, syncKey);
        content.eventList.insert_or_assign(
            item.eventIndex, KelvaroEvent::fromJsonSafe(json::asObject(json::parse(opened.value->toStdString()))));
    }
    std::vector<KelvaroEvent> all;
    for (const auto& [index, event] : content.eventList) all.push_back(event);
    const std::int64_t deviceIndex = KelvaroEventListX::nextDeviceIndex(all);
    content.eventQueue.push_back(
        DeviceAdditionEvent{deviceIndex, QStringLiteral("new device"), device.env->appVersion, device.clock->now()});
    content.metadata.currentDeviceIndex = deviceIndex;
    content.metadata.syncID = vaultSyncId;
    content.metadata.syncAuthCode = secrets.authCode;
    content.metadata.syncKey = secrets.syncKey;
    const std::int64_t index = runTask(device.env->vaultListOrchestrator->getNextVaultIndex());
    auto vault = PersoVaultOrchestrator::virgin(device.env, PersoVaultPublicDescription{index, "Restored"});
    QString backupKey;
    for (const auto& event : all)
        if (const auto* generation = std::get_if<PasswordBackupKeyGenerationEvent>(&event.variant()))
            backupKey = generation->passwordBackupKey;
    const SecretBytes key = SecretBytes::fromBase64(backupKey);
    vault->setUnlockedContent(std::move(content), password,
                              device.env->cryptography->encryptWithSecretKey(password, key));
    vault->contacts()._refreshTrustedContactList();
    vault->publisher()._rebuildFullState();
    runTask(vault->file().persist());
    runTask(device.env->vaultListOrchestrator->addPersoVault(vault));
    runTask(vault->synchro().launchFullSynchro());
    return vault;
}

inline int reportsTagged(const SimulatedDevice& device, const QString& tag) {
    int count = 0;
    for (const auto& report : device.reporter->reports) count += report.storyName == tag ? 1 : 0;
    return count;
}

}  // namespace kelvaro::testing
