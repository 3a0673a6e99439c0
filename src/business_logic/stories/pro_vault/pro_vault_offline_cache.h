#pragma once
// The offline copy of a pro vault on this device: what the server last held (the vault's
// ciphertext with its password challenge masked, the shared vaults' ciphertexts with their
// sealed keys, the server's stamp and the export permission), so that the vault opens without
// the server. The server decides whether a copy may exist: an update made while offline use
// is forbidden deletes it instead.

#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvaro {

class AsyncMutex;
class ErrorReporter;
class ProVaultOfflineCachePersistor;

struct RawProVaultOfflineCacheContent {
    QString encryptedDataWithoutChallenge;
    std::vector<ProSharedVaultRemoteData> sharedVaults;  // in server order
    QString lastUpdatedAt;
    bool allowedToExport = false;

    // Keys in field order, compact.
    QString toJsonString() const;
    // Every key required (JsonFormatError otherwise).
    static RawProVaultOfflineCacheContent fromJsonString(const QString& text);
    // The same from the file's UTF-8.
    static RawProVaultOfflineCacheContent fromJsonText(std::string_view text);
};

class ProVaultOfflineCache {
public:
    ProVaultOfflineCache(std::shared_ptr<ProVaultOfflineCachePersistor> persistor,
                         std::shared_ptr<ErrorReporter> reporter);
    ~ProVaultOfflineCache();
    ProVaultOfflineCache(const ProVaultOfflineCache&) = delete;
    ProVaultOfflineCache& operator=(const ProVaultOfflineCache&) = delete;

    // Writes the whole copy; deletes it when offline use is not allowed.
    QCoro::Task<void> updateFullOfflineCache(bool allowedOffline, bool allowedToExport, QString lastUpdatedAt,
                                             QString encryptedData, std::vector<ProSharedVaultRemoteData> sharedVaults,
                                             std::int64_t vaultIndex);
    // The partial updates change an existing copy only (none: nothing is written) and delete
    // it when offline use is not allowed.
    QCoro::Task<void> updateProVaultOfflineCache(bool allowedOffline, QString lastUpdatedAt, QString encryptedData,
                                                 std::int64_t vaultIndex);
    QCoro::Task<void> updateProSharedVaultOfflineCache(bool allowedOffline, ProSharedVaultRemoteData sharedVaultData,
                                                       std::int64_t vaultIndex);
    QCoro::Task<void> removeProSharedVaultOfflineCache(bool allowedOffline, std::int64_t sharedVaultId,
                                                       std::int64_t vaultIndex);
    QCoro::Task<void> removeOfflineCache(std::int64_t vaultIndex);
    // None for a missing or empty file; a copy that does not parse fails.
    QCoro::Task<std::optional<RawProVaultOfflineCacheContent>> readOfflineCache(std::int64_t vaultIndex);
    // True when a file exists for the index, even an empty one.
    QCoro::Task<bool> hasOfflineCache(std::int64_t vaultIndex);

    // The sixth and seventh "-"-separated fields (the password challenge and its answer) with
    // every character replaced by "*": the text still decrypts with the master password, but
    // the copy cannot answer the server's challenge.
    static QString _hideChallenges(const QString& encryptedData);

private:
    // Deletes the copy under its mutex, without a breadcrumb of its own.
    QCoro::Task<void> removeOfflineCacheSilently(std::int64_t vaultIndex);
    // One read-change-write of a vault's copy, under that vault's mutex. The change is given the
    // members but the ciphertext, and gives the new ciphertext when it replaces it (the file is
    // then not read when this object wrote it last).
    QCoro::Task<void> _change(
        std::int64_t vaultIndex, bool replacesCiphertext,
        std::function<void(std::optional<QString>& newCiphertext, RawProVaultOfflineCacheContent& others)> change);
    std::shared_ptr<AsyncMutex> _mutexOf(std::int64_t vaultIndex);
    QCoro::Task<std::optional<RawProVaultOfflineCacheContent>> _read(std::int64_t vaultIndex);

    std::shared_ptr<ProVaultOfflineCachePersistor> _persistor;
    std::shared_ptr<ErrorReporter> _reporter;
    std::map<std::int64_t, std::shared_ptr<AsyncMutex>> _mutexes;
    // The members but the ciphertext of each copy as this object last wrote it (ciphertexts and
    // stamps, nothing decrypted): a change of the vault's ciphertext writes the copy from them.
    std::map<std::int64_t, RawProVaultOfflineCacheContent> _others;
};

}  // namespace kelvaro
