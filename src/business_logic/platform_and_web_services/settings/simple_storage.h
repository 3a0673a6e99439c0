#pragma once
// The settings store: one JSON object in "v6-settings.json", read once, held in memory and
// rewritten whole (atomically) after every change. A set that changes nothing writes nothing:
// the write is synced to the disk, and callers record values that rarely change at every unlock
// or save. Per-vault keys are "VAULT_<i>_<name>".

#include "foundation/async.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class KelvaroFiles;
class LocalLogger;

class SimpleStorage {
public:
    inline static const QString kFileName = QStringLiteral("settings.json");

    SimpleStorage(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<LocalLogger> logger);

    static QString buildKeyForVault(std::int64_t vaultIndex, const QString& name);

    // The value under the key, or none. The typed readers fail with a JsonFormatError naming
    // the key when the stored value has another type; the stored value stays.
    QCoro::Task<std::optional<boost::json::value>> get(QString key);
    QCoro::Task<std::optional<bool>> getBool(QString key);
    QCoro::Task<std::optional<std::int64_t>> getInt(QString key);
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<boost::json::array>> getArray(QString key);
    QCoro::Task<std::optional<boost::json::object>> getObject(QString key);

    // Stores the value (none removes the key); completes when the file is written. A failed
    // write reaches the caller; the change stays in memory and goes out with the next set, even
    // one that changes nothing, as does a file that was repaired or deleted.
    QCoro::Task<void> set(QString key, std::optional<boost::json::value> value);

    // Removes every key of the vault ("VAULT_<i>_..."; vault 1 keeps the keys of vault 10).
    QCoro::Task<void> deleteAllSettingsAssociatedWithVault(std::int64_t vaultIndex);

    // Deletes the file; the values stay in memory and the next change writes them all back.
    void deleteFile();

private:
    // Loads the map at the first access. Inside the lock.
    boost::json::object& _map();
    void _writeMap();

    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<LocalLogger> _logger;
    AsyncMutex _lock;
    std::optional<boost::json::object> _loaded;
    // The file does not hold what the map holds: a write failed, the file was deleted, or what
    // was read had to be repaired.
    bool _fileBehind = false;
};

}  // namespace kelvaro
