#pragma once
// Two simulated devices of one personal vault on the fake server: the phone, whose screens
// the test drives, and the laptop, which pulls the vault to see what reached the server.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

namespace kelvaro::testing {

struct PairedDevices {
    SimulatedNetwork network;
    SimulatedDevice phone{network, QStringLiteral("phone")};
    SimulatedDevice laptop{network, QStringLiteral("laptop")};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::shared_ptr<PersoVaultOrchestrator> laptopVault;

    PairedDevices() {
        vault = phone.createVault(QStringLiteral("Perso"), QStringLiteral("pw-1"));
        runTask(vault->synchro().launchDeviceSynchro());
        phone.env->roots->setCurrentVault(vault->publicDescription().index, false);
        // The laptop joins with the vault's keys as its second device.
        laptopVault = laptop.createVault(QStringLiteral("Perso"), QStringLiteral("pw-1"));
        auto& content = laptopVault->mutableRawContent();
        content.metadata = vault->rawContent()->metadata;
        content.metadata.currentDeviceIndex = 2;
        content.eventQueue.clear();
        content.eventQueue.push_back(
            DeviceAdditionEvent{2, QStringLiteral("laptop"), laptop.env->appVersion, laptop.clock->now()});
        runTask(laptopVault->synchro().launchDeviceSynchroThenRefreshState());
        laptop.env->roots->setCurrentVault(laptopVault->publicDescription().index, false);
    }

    // The laptop's lists once it has pulled the vault.
    VaultListStates& laptopLists() {
        runTask(laptopVault->synchro().launchDeviceSynchroThenRefreshState());
        return *laptop.env->vaultListStates;
    }
};

}  // namespace kelvaro::testing
