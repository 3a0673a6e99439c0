#include "business_logic/business_state/vault_list/vault_list_store.h"

#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"

namespace kelvaro {

PersistorVaultListStore::PersistorVaultListStore(std::shared_ptr<RawVaultListPersistor> persistor)
    : _persistor(std::move(persistor)) {}

QCoro::Task<PersistableVaultList> PersistorVaultListStore::read() {
    auto persistor = _persistor;  // keeps it alive across the wait
    co_return co_await persistor->read();
}

QCoro::Task<void> PersistorVaultListStore::persist(PersistableVaultList list) {
    auto persistor = _persistor;
    co_await persistor->persist(std::move(list));
}

}  // namespace kelvaro
