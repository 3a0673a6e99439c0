#pragma once
// The offline copy of each pro vault, "v6-vault<i>.OFFLINE_CACHE.json".

#include "foundation/async.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class KelvaroFiles;

class ProVaultOfflineCachePersistor {
public:
    explicit ProVaultOfflineCachePersistor(std::shared_ptr<KelvaroFiles> files);

    static QString fileName(std::int64_t vaultIndex);  // "vault<i>.OFFLINE_CACHE.json"

    // The text as UTF-8 (tens of megabytes for a large vault, never widened to UTF-16).
    QCoro::Task<void> write(std::int64_t vaultIndex, QByteArray utf8);
    // None when the file does not exist.
    QCoro::Task<std::optional<QByteArray>> read(std::int64_t vaultIndex);
    // Whether the file exists, without reading it; fails as read would when something else than
    // a readable file stands there.
    QCoro::Task<bool> exists(std::int64_t vaultIndex);
    // Deletes the file if it exists. Waits for a write under way, which would otherwise put
    // the cache back after it was removed.
    QCoro::Task<void> deleteCache(std::int64_t vaultIndex);

private:
    std::shared_ptr<KelvaroFiles> _files;
    AsyncMutex _lock;
};

}  // namespace kelvaro
