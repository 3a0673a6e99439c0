/*
 * Passes each vault file request on to one PersoVaultPersistor, whose ownership the store shares.
 * Nothing is kept here between calls; results and failures of the persistor reach the awaiting
 * caller unchanged.
 */
#include "business_logic/stories/device_environment/vault_file_store.h"

#include "business_logic/platform_and_web_services/persistors/perso_vault_persistor.h"

namespace kelvaro {

PersistorVaultFileStore::PersistorVaultFileStore(std::shared_ptr<PersoVaultPersistor> persistor)
    : _persistor(std::move(persistor)) {}

QCoro::Task<void> PersistorVaultFileStore::write(std::int64_t vaultIndex, QByteArray utf8) {
    // The local copy lives in the coroutine's frame, so the persistor outlasts a suspension even
    // if this store is destroyed meanwhile.
    auto persistor = _persistor;
    co_await persistor->write(vaultIndex, std::move(utf8));
}

QCoro::Task<std::optional<QString>> PersistorVaultFileStore::read(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    co_return co_await persistor->read(vaultIndex);
}

QCoro::Task<std::optional<QByteArray>> PersistorVaultFileStore::readBytes(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    co_return co_await persistor->readBytes(vaultIndex);
}

QCoro::Task<bool> PersistorVaultFileStore::exists(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    co_return co_await persistor->exists(vaultIndex);
}

}  // namespace kelvaro
