/*
 * Moves a vault's offline cache between memory and its file as raw bytes. Each operation first
 * takes the instance's single lock and keeps it until its file work ends, so calls on the same
 * instance never overlap, even for different vaults.
 */
#include "business_logic/platform_and_web_services/persistors/pro_vault_offline_cache_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/large_text_file.h"

namespace kelvaro {

ProVaultOfflineCachePersistor::ProVaultOfflineCachePersistor(std::shared_ptr<KelvaroFiles> files)
    : _files(std::move(files)) {}

QString ProVaultOfflineCachePersistor::fileName(std::int64_t vaultIndex) {
    return vaultFileStem(vaultIndex) + QStringLiteral(".OFFLINE_CACHE.json");
}

QCoro::Task<void> ProVaultOfflineCachePersistor::write(std::int64_t vaultIndex, QByteArray utf8) {
    // The guard lives in the coroutine frame, so the lock stays held while the write below is
    // awaited and is released when the coroutine ends.
    auto guard = co_await _lock.lock();
    co_await writeBytesOnWorker(_files->getFile(fileName(vaultIndex)), std::move(utf8));
}

QCoro::Task<std::optional<QByteArray>> ProVaultOfflineCachePersistor::read(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    co_return co_await readBytesOnWorker(_files->getFile(fileName(vaultIndex)));
}

QCoro::Task<bool> ProVaultOfflineCachePersistor::exists(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    co_return co_await readableTextExistsOnWorker(_files->getFile(fileName(vaultIndex)));
}

QCoro::Task<void> ProVaultOfflineCachePersistor::deleteCache(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    deleteFileIfExists(_files->getFile(fileName(vaultIndex)));
}

}  // namespace kelvaro
