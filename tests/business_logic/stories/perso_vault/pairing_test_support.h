#pragma once
// What the creation and pairing tests share: a new vault made the way the program makes one, the
// new device's side of a pairing, and the facts every device must agree on afterwards.

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/perso_vault/methods/perso_vault_create_method.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/physical_data_transfer_methods.h"
#include "support/simulated_device.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace kelvaro::testing {

// A new vault of the device, with the password registered when one is given.
inline std::shared_ptr<PersoVaultOrchestrator> newVault(SimulatedDevice& device,
                                                        std::optional<QString> password = std::nullopt) {
    const std::int64_t index = runTask(device.env->vaultListOrchestrator->getNextVaultIndex());
    auto vault =
        runTask(PersoVaultCreateMethod::createViriginVault(device.env, PersoVaultPublicDescription{index, "Perso"}));
    runTask(device.env->vaultListOrchestrator->addPersoVault(vault));
    if (password) runTask(vault->password().registerPassword(*password));
    return vault;
}

// The pairing data a code carries, read as the new device's screens do: first with the built-in
// value, then with the password the user types.
inline std::pair<DevicePairingDataToTransfer, bool> readPairingCode(SimulatedDevice& device, const QString& code,
                                                                    const std::optional<QString>& typedPassword) {
    const QString payload = runTask(
        device.env->physicalTransfers->checkPhysicalDataTransferCode(code, PhysicalDataTransferType::devicePairing));
    try {
        return {runTask(PairingMethods::decryptPairingDataWithDefaultPassword(payload, device.env->reporter)), false};
    } catch (const DecryptionException&) {
        if (!typedPassword) throw;
    }
    return {runTask(PairingMethods::decryptPairingDataWithPassword(payload, *typedPassword, device.env->reporter)),
            true};
}

inline QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> createFromPairing(SimulatedDevice& device,
                                                                              DevicePairingDataToTransfer data,
                                                                              std::optional<QString> password) {
    auto list = device.env->vaultListOrchestrator;
    const std::int64_t index = co_await list->getNextVaultIndex();
    auto creation = PersoVaultCreateMethod::createPersoVaultFromPairingData(
        device.env, PersoVaultPublicDescription{index, "Perso"}, std::move(data), std::move(password));
    co_return co_await std::move(creation);
}

// The new device's whole side of a pairing.
inline std::shared_ptr<PersoVaultOrchestrator> pairDevice(SimulatedDevice& device, const QString& code,
                                                          const std::optional<QString>& typedPassword = std::nullopt) {
    auto [data, needsPassword] = readPairingCode(device, code, typedPassword);
    return runTask(createFromPairing(device, std::move(data), needsPassword ? typedPassword : std::nullopt));
}

// A device's master password as every device reads it from the log: its last
// "updateMasterPassword", else the built-in value.
inline QString masterPasswordOfDevice(const PersoVaultOrchestrator& vault, std::int64_t deviceIndex) {
    QString password = noPasswordValue();
    for (const auto& event : vault._allVaultEvents()) {
        if (const auto* update = std::get_if<MasterPasswordUpdate>(&event.variant());
            update && update->deviceIndex == deviceIndex)
            password = update->masterPwd;
    }
    return password;
}

// The sorted names of the vault's internet accounts.
inline QStringList accountNames(const PersoVaultOrchestrator& vault) {
    QStringList names;
    for (const auto& account : vault.unlockedState()->internetAccounts) names << account->name;
    names.sort();
    return names;
}

// The indexes of the devices the vault's state lists.
inline std::vector<std::int64_t> stateDeviceIndexes(const PersoVaultOrchestrator& vault) {
    std::vector<std::int64_t> indexes;
    for (const auto& device : vault.unlockedState()->devices) indexes.push_back(device.index);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

inline std::vector<std::int64_t> serverDeviceIndexes(SimulatedNetwork& network, const QString& syncId) {
    std::vector<std::int64_t> indexes;
    for (const auto& status : network.personalServer->devicesOf(syncId)) indexes.push_back(status.deviceIndex);
    return indexes;
}

inline QCoro::Task<void> createAccount(const std::shared_ptr<PersoVaultOrchestrator>& vault, const QString& name) {
    return vault->elements().createInternetAccount(name, QStringLiteral("me"), QStringLiteral("pw-") + name,
                                                   std::nullopt, QStringList{QStringLiteral("https://example.test")},
                                                   std::nullopt, QStringLiteral("0_0"));
}

}  // namespace kelvaro::testing
