/*
 * Hands each read and write of the vault list to a shared persistor, and on the start-up read
 * turns its damage report into the repaired flag and the recovered entries, which the base class
 * version leaves at their defaults.
 */
#include "business_logic/business_state/vault_list/vault_list_store.h"

#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"

namespace kelvaro {

QCoro::Task<VaultListAtStartUp> VaultListStore::readAtStartUp() {
    VaultListAtStartUp outcome;
    outcome.list = co_await read();
    co_return outcome;
}

PersistorVaultListStore::PersistorVaultListStore(std::shared_ptr<RawVaultListPersistor> persistor)
    : _persistor(std::move(persistor)) {}

QCoro::Task<PersistableVaultList> PersistorVaultListStore::read() {
    auto persistor = _persistor;  // keeps it alive across the wait
    co_return co_await persistor->read();
}

QCoro::Task<VaultListAtStartUp> PersistorVaultListStore::readAtStartUp() {
    auto persistor = _persistor;
    RawVaultListPersistor::ReadOutcome read = co_await persistor->readTellingDamage();
    VaultListAtStartUp outcome;
    outcome.list = std::move(read.list);
    // Without damage, repaired stays false and both entry lists stay empty. With damage, repaired
    // is set even if the text yielded no whole entry, so empty lists alone do not mean an intact
    // file.
    if (read.damage) {
        outcome.repaired = true;
        outcome.persoEntriesOfDamagedText = std::move(read.damage->persoVaults);
        outcome.proEntriesOfDamagedText = std::move(read.damage->proVaults);
    }
    co_return outcome;
}

QCoro::Task<void> PersistorVaultListStore::persist(PersistableVaultList list) {
    auto persistor = _persistor;
    co_await persistor->persist(std::move(list));
}

}  // namespace kelvaro
