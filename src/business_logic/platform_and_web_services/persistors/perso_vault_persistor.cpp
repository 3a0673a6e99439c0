/*
 * Reads and replaces each vault's data file on a worker, one operation at a time across all
 * vaults. The reads and the existence check pass through a wrapper that turns file access failures
 * into the exception meant for the user; writes do not, so their FileAccessError reaches the
 * caller unchanged.
 */
#include "business_logic/platform_and_web_services/persistors/perso_vault_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/large_text_file.h"

namespace kelvaro {

namespace {

// Something stands where the vault's file should be: the user is told what, and it stays as it is.
template <typename T>
QCoro::Task<T> asVaultFile(QCoro::Task<T> work) {
    std::optional<FileProblem> problem;
    try {
        co_return co_await std::move(work);
    } catch (const FileAccessError& e) {
        problem = e.problem();
    }
    // Reached only after a FileAccessError: success returns inside the try, and other exceptions
    // pass through untouched.
    throw UnreadableVaultFileException(*problem);
}

}  // namespace

PersoVaultPersistor::PersoVaultPersistor(std::shared_ptr<KelvaroFiles> files) : _files(std::move(files)) {}

QString PersoVaultPersistor::fileName(std::int64_t vaultIndex) {
    return vaultFileStem(vaultIndex) + QStringLiteral(".DATA.txt");
}

// The lock is held until the worker has finished, so a read asked for meanwhile gets the new
// content, not the old.
QCoro::Task<void> PersoVaultPersistor::write(std::int64_t vaultIndex, QByteArray utf8) {
    auto guard = co_await _lock.lock();
    co_await writeBytesOnWorker(_files->getFile(fileName(vaultIndex)), std::move(utf8));
}

QCoro::Task<std::optional<QString>> PersoVaultPersistor::read(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    co_return co_await asVaultFile(readTextOnWorker(_files->getFile(fileName(vaultIndex))));
}

QCoro::Task<std::optional<QByteArray>> PersoVaultPersistor::readBytes(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    co_return co_await asVaultFile(readBytesOnWorker(_files->getFile(fileName(vaultIndex))));
}

// Waits for a write under way, so a vault being stored for the first time is reported as existing
// once its file is in place.
QCoro::Task<bool> PersoVaultPersistor::exists(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    co_return co_await asVaultFile(readableTextExistsOnWorker(_files->getFile(fileName(vaultIndex))));
}

}  // namespace kelvaro
