#pragma once
// The one place that knows every vault of this device: keeps the stored vault list in memory,
// publishes its entries (personal ones first, then pro ones, each in stored order) as a cascade
// root, and owns one orchestrator per vault, keyed by vault index, for the life of the process.

#include "business_logic/business_state/vault_list/vault_orchestrator_interfaces.h"
#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "foundation/async.h"
#include "foundation/cascade_value_notifier.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class ErrorReporter;
class KelvaroFiles;
class SyncScope;
class VaultListStore;
struct VaultListAtStartUp;

class VaultListOrchestrator final : public CascadeValueNotifier<std::vector<VaultPublicDescription>> {
public:
    struct Dependencies {
        std::shared_ptr<VaultListStore> store;
        std::shared_ptr<KelvaroFiles> files;  // where leftover files of removed vaults are looked for
        std::shared_ptr<VaultOrchestratorFactory> factory;
    };

    // Created empty over its device's registry; startUp fills it. What it logs goes to the
    // device's reporter (required: std::invalid_argument without one).
    VaultListOrchestrator(std::shared_ptr<CascadeStateNotifier> registry, std::shared_ptr<ErrorReporter> reporter);

    // Reads the stored list, builds one locked orchestrator per vault, publishes the list and
    // starts the silent refresh of each pro vault without waiting for it.
    QCoro::Task<void> startUp(Dependencies dependencies);

    const PersistableVaultList& rawVaultList() const { return _rawVaultList; }
    // Whether the stored list had to be repaired when the start-up read it: it was damaged, or
    // it did not account for every vault whose files are here. Those vaults are listed again: a
    // personal vault (its data file is here) under its name when a damaged text still holds its
    // entry, else "Vault <index>"; a pro vault when a damaged text holds its whole entry. The
    // repaired list reaches the file with the next change.
    bool wasRepairedAtStartUp() const { return _repairedAtStartUp; }
    // Replaces the list in memory only, without writing it (test set-up). Changes that must
    // reach the file go through changeRawVaultList, addPersoVault, renamePersoVault or removeVault.
    void setRawVaultList(PersistableVaultList list) { _rawVaultList = std::move(list); }

    // Publishes the personal entries followed by the pro entries.
    void recomputeState();

    // Every change of the list runs under one asynchronous mutex: it reads the list as the
    // change before it left it, writes the new list and only then keeps it in memory, so the
    // written list and the held list never differ. A failed write leaves everything as it was.

    // Writes the list with the new vault, then keeps it, registers the orchestrator and publishes.
    QCoro::Task<void> addPersoVault(std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator);
    // change gives the new list from the current one; it runs inside the mutex, after the
    // changes queued before it. Publishes the new list once written.
    using ListChange = std::function<PersistableVaultList(const PersistableVaultList&)>;
    QCoro::Task<void> changeRawVaultList(ListChange change);
    // Gives the personal vault of that index a new name (nothing when there is none).
    QCoro::Task<void> renamePersoVault(std::int64_t index, QString name);
    // Drops the vault of that index from either list and forgets its orchestrator once written.
    QCoro::Task<void> removeVault(std::int64_t index);
    // The first index from nextVaultIndex on that neither list uses and that nothing in the files
    // directory ("v6-vault<index>...", a file or anything else) still carries. The raised counter
    // stays in memory until the next write.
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
    // Inside the mutex: writes next, then keeps it, applies onWritten and publishes.
    QCoro::Task<void> _commit(PersistableVaultList next, std::function<void()> onWritten);
    const Dependencies& _started() const;
    void _putPerso(std::int64_t index, std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator);
    bool _isIndexInList(std::int64_t index) const;
    // The number of vaults listed again.
    int _relistVaultsWithoutEntry(const VaultListAtStartUp& read);

    std::shared_ptr<ErrorReporter> _reporter;
    std::optional<Dependencies> _dependencies;
    PersistableVaultList _rawVaultList;
    bool _repairedAtStartUp = false;
    // Serialises every read-change-write of the list. Shared, so a change still running when
    // the list is destroyed (end of a test) never touches a freed mutex.
    std::shared_ptr<AsyncMutex> _changeLock = std::make_shared<AsyncMutex>();
    // In insertion order, which is the order lockAll follows.
    std::vector<std::pair<std::int64_t, std::shared_ptr<PersoVaultOrchestratorInterface>>> _persoVaultOrchestrators;
    std::vector<std::pair<std::int64_t, std::shared_ptr<ProVaultOrchestratorInterface>>> _proVaultOrchestrators;
};

}  // namespace kelvaro
