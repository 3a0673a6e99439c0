#pragma once
// The one place that knows every vault of this device: keeps the stored vault list in memory,
// publishes its entries (personal ones first, then pro ones, each in stored order) as a cascade
// root, and owns one orchestrator per vault, keyed by vault index, for the life of the process.

#include "business_logic/business_state/vault_list/vault_orchestrator_interfaces.h"
#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "foundation/cascade_value_notifier.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class KelvaroFiles;
class SyncScope;
class VaultListStore;

class VaultListOrchestrator final : public CascadeValueNotifier<std::vector<VaultPublicDescription>> {
public:
    struct Dependencies {
        std::shared_ptr<VaultListStore> store;
        std::shared_ptr<KelvaroFiles> files;  // where leftover files of removed vaults are looked for
        std::shared_ptr<VaultOrchestratorFactory> factory;
    };

    // Created empty; startUp fills it.
    explicit VaultListOrchestrator(std::shared_ptr<CascadeRegistry> registry = cascadeRegistry());

    // Reads the stored list, builds one locked orchestrator per vault, publishes the list and
    // starts the silent refresh of each pro vault without waiting for it.
    QCoro::Task<void> startUp(Dependencies dependencies);

    const PersistableVaultList& rawVaultList() const { return _rawVaultList; }
    // For the stories that rename or remove a vault: they persist the new list themselves and
    // then call recomputeState.
    void setRawVaultList(PersistableVaultList list) { _rawVaultList = std::move(list); }

    // Publishes the personal entries followed by the pro entries.
    void recomputeState();

    // Writes the list with the new vault, and only then keeps it in memory, registers the
    // orchestrator and publishes. A failed write leaves everything as it was.
    QCoro::Task<void> addPersoVault(std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator);
    // The first index from nextVaultIndex on that neither list uses and that no local file
    // ("v6-vault<index>...") still carries. The raised counter stays in memory until the next write.
    QCoro::Task<std::int64_t> getNextVaultIndex();
    // Exact, case-sensitive match against the personal vaults' names only.
    bool isVaultNameTaken(const QString& name) const;
    // Asks every unlocked personal vault to lock (not awaited), then locks every unlocked pro vault
    // one after the other. A pro failure reaches the caller after the vaults before it were locked.
    QCoro::Task<void> lockAll(SyncScope* parent = nullptr);

    // The pro set-up registers the orchestrator of the vault it has just written into the list.
    void registerProVaultOrchestrator(std::int64_t index, std::shared_ptr<ProVaultOrchestratorInterface> orchestrator);

    std::shared_ptr<PersoVaultOrchestratorInterface> personalVault(std::int64_t index) const;
    std::shared_ptr<ProVaultOrchestratorInterface> proVault(std::int64_t index) const;
    // The first published entry with that index.
    std::optional<VaultPublicDescription> vaultDTOWithId(std::int64_t vaultId) const;

private:
    QCoro::Task<void> _persist(PersistableVaultList list);
    const Dependencies& _started() const;
    void _putPerso(std::int64_t index, std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator);
    bool _isIndexInList(std::int64_t index) const;

    std::optional<Dependencies> _dependencies;
    PersistableVaultList _rawVaultList;
    // In insertion order, which is the order lockAll follows.
    std::vector<std::pair<std::int64_t, std::shared_ptr<PersoVaultOrchestratorInterface>>> _persoVaultOrchestrators;
    std::vector<std::pair<std::int64_t, std::shared_ptr<ProVaultOrchestratorInterface>>> _proVaultOrchestrators;
};

// The process-wide instance, created at first use (the start-up fills it before any screen shows).
VaultListOrchestrator& vaultListOrchestrator();

std::shared_ptr<PersoVaultOrchestratorInterface> personalVault(std::int64_t index);
std::shared_ptr<ProVaultOrchestratorInterface> proVault(std::int64_t index);
std::optional<VaultPublicDescription> vaultDTOWithId(std::int64_t vaultId);

}  // namespace kelvaro
