#pragma once
// Roots over a registry of their own, services to fill, recording reporters (the process's and
// the device's), and personal vault states to hand out by vault index.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "support/recording_error_reporter.h"

#include <map>
#include <memory>

namespace kelvaro::testing {

struct VaultFixture {
    ScopedRecordingReporter reporter;
    // What objects of the device under test report to.
    std::shared_ptr<RecordingErrorReporter> deviceReporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<CascadeStateNotifier> registry = std::make_shared<CascadeStateNotifier>();
    StateRoots roots{registry};
    std::shared_ptr<VaultServices> services = std::make_shared<VaultServices>();
    // Unlocked personal states by vault index; a missing index is a locked vault.
    std::map<std::int64_t, std::shared_ptr<const PersoVaultStateUnlocked>> persoStates;

    VaultFixture() {
        services->unlockedPersoVaultState =
            [this](std::int64_t index) -> std::shared_ptr<const PersoVaultStateUnlocked> {
            const auto found = persoStates.find(index);
            return found == persoStates.end() ? nullptr : found->second;
        };
    }

    // Publishes a new state of the vault, as an orchestrator does.
    void publish(std::int64_t index, PersoVaultStateUnlocked::Contents contents) {
        persoStates[index] = std::make_shared<const PersoVaultStateUnlocked>(std::move(contents));
        roots.vaultStateDidUpdate();
    }
    void lock(std::int64_t index) {
        persoStates.erase(index);
        roots.vaultStateDidUpdate();
    }
};

}  // namespace kelvaro::testing
