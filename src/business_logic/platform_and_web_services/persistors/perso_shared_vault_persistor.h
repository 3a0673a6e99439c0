#pragma once
// The encrypted content of each personal shared vault seen from a personal vault,
// "v6-vault<i>.sharedVault<id>.txt". Each file name has its own lock, so two shared vaults
// are read and written independently.

#include "foundation/async.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace kelvaro {

class KelvaroFiles;

class PersoSharedVaultPersistor {
public:
    explicit PersoSharedVaultPersistor(std::shared_ptr<KelvaroFiles> files);

    // "vault<i>.sharedVault<id>.txt". The id comes from vault data and ends up in a path: it
    // must be a personal element id (decimal numbers joined by "_", maybe followed by "~" and a
    // number), else
    // std::invalid_argument is thrown before any file is touched.
    static QString fileName(std::int64_t vaultIndex, const QString& sharedVaultId);
    static bool isValidSharedVaultId(const QString& sharedVaultId);

    QCoro::Task<void> write(std::int64_t vaultIndex, QString sharedVaultId, QString text);
    // None when the file does not exist.
    QCoro::Task<std::optional<QString>> read(std::int64_t vaultIndex, QString sharedVaultId);
    QCoro::Task<bool> hasFile(std::int64_t vaultIndex, QString sharedVaultId);
    // The file of fromId becomes the file of toId, replacing what was there (nothing when it
    // has none), after the reads and writes under way of either.
    QCoro::Task<void> moveFile(std::int64_t vaultIndex, QString fromId, QString toId);
    // Deletes the file if it exists, after a write under way (so the write cannot bring it back).
    QCoro::Task<void> deleteFile(std::int64_t vaultIndex, QString sharedVaultId);

private:
    AsyncMutex& _lockOf(const QString& fileName);

    std::shared_ptr<KelvaroFiles> _files;
    std::map<QString, std::unique_ptr<AsyncMutex>> _locks;  // kept for the life of the persistor
};

}  // namespace kelvaro
