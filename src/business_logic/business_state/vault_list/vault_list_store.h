#pragma once
// Where the vault list is read from and written to: the vault list file in the program,
// something that can fail on demand in tests.

#include "business_logic/external_models/vault_list/persistable_vault_list.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace kelvaro {

class RawVaultListPersistor;

// The list as the start-up reads it. When the stored list was damaged and only its readable
// beginning was kept, the entries that the damaged text still holds whole come with it, so
// that the vaults the damage hid can be listed again.
struct VaultListAtStartUp {
    PersistableVaultList list;
    bool repaired = false;
    std::vector<PersoVaultPublicDescription> persoEntriesOfDamagedText;
    std::vector<ProVaultPublicDescription> proEntriesOfDamagedText;
};

class VaultListStore {
public:
    virtual ~VaultListStore() = default;
    virtual QCoro::Task<PersistableVaultList> read() = 0;
    // A store that cannot tell a repaired list reads it as read() does.
    virtual QCoro::Task<VaultListAtStartUp> readAtStartUp();
    // Completes once the list is written; failures reach the caller.
    virtual QCoro::Task<void> persist(PersistableVaultList list) = 0;
};

// The vault list file.
class PersistorVaultListStore final : public VaultListStore {
public:
    explicit PersistorVaultListStore(std::shared_ptr<RawVaultListPersistor> persistor);
    QCoro::Task<PersistableVaultList> read() override;
    QCoro::Task<VaultListAtStartUp> readAtStartUp() override;
    QCoro::Task<void> persist(PersistableVaultList list) override;

private:
    std::shared_ptr<RawVaultListPersistor> _persistor;
};

}  // namespace kelvaro
