#pragma once
// Where the vault list is read from and written to: the vault list file in the program,
// something that can fail on demand in tests.

#include "business_logic/external_models/vault_list/persistable_vault_list.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class RawVaultListPersistor;

class VaultListStore {
public:
    virtual ~VaultListStore() = default;
    virtual QCoro::Task<PersistableVaultList> read() = 0;
    // Completes once the list is written; failures reach the caller.
    virtual QCoro::Task<void> persist(PersistableVaultList list) = 0;
};

// The vault list file.
class PersistorVaultListStore final : public VaultListStore {
public:
    explicit PersistorVaultListStore(std::shared_ptr<RawVaultListPersistor> persistor);
    QCoro::Task<PersistableVaultList> read() override;
    QCoro::Task<void> persist(PersistableVaultList list) override;

private:
    std::shared_ptr<RawVaultListPersistor> _persistor;
};

}  // namespace kelvaro
