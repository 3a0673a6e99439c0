#pragma once
// What the vault list needs of the vault orchestrators. The orchestrators live in a higher
// layer and implement these; the vault list owns them through these interfaces.

#include "business_logic/external_models/vault_list/vault_public_description.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

namespace kelvaro {

class PersoVaultOrchestrator;
class SyncScope;

// Takes the failure of a synchronisation that followed a local change already made and saved.
using SyncFailureHandler = std::function<void(std::exception_ptr)>;

class PersoVaultOrchestratorInterface {
public:
    virtual ~PersoVaultOrchestratorInterface() = default;
    // The engine's orchestrator behind this entry: the one typed route from the list to a vault
    // (null for the stand-ins of tests).
    virtual std::shared_ptr<PersoVaultOrchestrator> persoVaultOrchestrator() { return nullptr; }
    virtual PersoVaultPublicDescription publicDescription() const = 0;
    virtual bool isUnlocked() const = 0;
    // Queues the locking inside the synchronisation lock and returns without waiting for it.
    virtual void lock(SyncScope* parent) = 0;
};

class ProVaultOrchestratorInterface {
public:
    virtual ~ProVaultOrchestratorInterface() = default;
    virtual ProVaultPublicDescription publicDescription() const = 0;
    virtual bool isUnlocked() const = 0;
    // Locks inside the synchronisation lock; completes once locked.
    virtual QCoro::Task<void> lock(SyncScope* parent) = 0;
};

// Builds the orchestrators of the vaults read at start-up (all start locked).
class VaultOrchestratorFactory {
public:
    virtual ~VaultOrchestratorFactory() = default;
    virtual std::shared_ptr<PersoVaultOrchestratorInterface> createPersoVaultOrchestrator(
        const PersoVaultPublicDescription& description) = 0;
    virtual std::shared_ptr<ProVaultOrchestratorInterface> createProVaultOrchestrator(
        const ProVaultPublicDescription& description) = 0;
    // Starts, without waiting, the silent refresh of a pro vault's configuration and device metadata.
    virtual void startSilentProVaultRefresh(const std::shared_ptr<ProVaultOrchestratorInterface>& orchestrator) = 0;
};

}  // namespace kelvaro
