/*
 * Stores one text file for each pair of vault index and shared vault id. Every operation first
 * builds the file name, which checks the id, and all but hasFile then hold that name's lock while
 * they work on the file. Contents are read and written on a worker, while existence checks and
 * deletions run directly on the caller's thread.
 */
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/large_text_file.h"

#include <QRegularExpression>

#include <stdexcept>

namespace kelvaro {

PersoSharedVaultPersistor::PersoSharedVaultPersistor(std::shared_ptr<KelvaroFiles> files) : _files(std::move(files)) {}

// "3_17", "2_3_17" and "3_17~1" pass; "3", "3_17~" and anything with a slash or a dot do not. \z,
// unlike $, also refuses a trailing line break.
bool PersoSharedVaultPersistor::isValidSharedVaultId(const QString& sharedVaultId) {
    // A personal element id: device index and counter, with the recipient index in front
    // inside a shared vault, and "~<n>" behind for a shared vault that another one of the same
    // id moved aside.
    static const QRegularExpression grammar(QStringLiteral("\\A[0-9]{1,19}(_[0-9]{1,19}){1,2}(~[0-9]{1,19})?\\z"));
    return grammar.match(sharedVaultId).hasMatch();
}

QString PersoSharedVaultPersistor::fileName(std::int64_t vaultIndex, const QString& sharedVaultId) {
    if (!isValidSharedVaultId(sharedVaultId)) throw std::invalid_argument("Refused shared vault id for a file name");
    return vaultFileStem(vaultIndex) + QStringLiteral(".sharedVault") + sharedVaultId + QStringLiteral(".txt");
}

// The mutex lives behind a pointer and its entry is never erased, so the reference stays valid
// while callers wait on it and other names are added.
AsyncMutex& PersoSharedVaultPersistor::_lockOf(const QString& fileName) {
    auto& lock = _locks[fileName];
    if (!lock) lock = std::make_unique<AsyncMutex>();
    return *lock;
}

QCoro::Task<void> PersoSharedVaultPersistor::write(std::int64_t vaultIndex, QString sharedVaultId, QString text) {
    const QString name = fileName(vaultIndex, sharedVaultId);
    auto guard = co_await _lockOf(name).lock();
    co_await writeTextOnWorker(_files->getFile(name), std::move(text));
}

QCoro::Task<std::optional<QString>> PersoSharedVaultPersistor::read(std::int64_t vaultIndex, QString sharedVaultId) {
    const QString name = fileName(vaultIndex, sharedVaultId);
    auto guard = co_await _lockOf(name).lock();
    co_return co_await readTextOnWorker(_files->getFile(name));
}

// Takes no lock, so the answer may already be outdated when a write, move or deletion is under
// way.
QCoro::Task<bool> PersoSharedVaultPersistor::hasFile(std::int64_t vaultIndex, QString sharedVaultId) {
    co_return regularFileExists(_files->getFile(fileName(vaultIndex, sharedVaultId)));
}

QCoro::Task<void> PersoSharedVaultPersistor::moveFile(std::int64_t vaultIndex, QString fromId, QString toId) {
    const QString from = fileName(vaultIndex, fromId);
    const QString to = fileName(vaultIndex, toId);
    // Going on with equal names would end by deleting the very file that was just written.
    if (from == to) co_return;
    auto fromGuard = co_await _lockOf(from).lock();
    auto toGuard = co_await _lockOf(to).lock();
    // Uses the worker functions directly, since read and write would ask for the locks already
    // held here. The source is deleted only after the target is written, so a failed write leaves
    // it in place.
    std::optional<QString> text = co_await readTextOnWorker(_files->getFile(from));
    if (text)
        co_await writeTextOnWorker(_files->getFile(to), std::move(*text));
    else
        deleteFileIfExists(_files->getFile(to));
    deleteFileIfExists(_files->getFile(from));
}

QCoro::Task<void> PersoSharedVaultPersistor::deleteFile(std::int64_t vaultIndex, QString sharedVaultId) {
    const QString name = fileName(vaultIndex, sharedVaultId);
    auto guard = co_await _lockOf(name).lock();
    deleteFileIfExists(_files->getFile(name));
}

}  // namespace kelvaro
