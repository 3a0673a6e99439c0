#pragma once
// The settings store: one JSON object in "v6-settings.json", read once, held in memory and
// rewritten whole (atomically) after every change. A set that changes nothing writes nothing:
// the write is synced to the disk, and callers record values that rarely change at every unlock
// or save. Per-vault keys are "VAULT_<i>_<name>".
//
// Settings are never a reason for the program to stop working: a file that cannot be read (its
// modes, a folder or a FIFO in its place, far too large) gives the defaults, and is set aside
// whole before the next change writes a new one; a text that is not one whole JSON object keeps
// what its longest readable beginning holds (the rest goes back to the defaults) and is copied
// aside first; a value of the wrong type reads as a missing one and stays stored. Each such
// problem is logged and told to whoever listens.

#include "foundation/async.h"
#include "foundation/exceptions/files_exceptions.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class KelvaroFiles;
class LocalLogger;

struct SettingsProblem {
    enum class Kind {
        unreadableFile,  // fileProblem says why; the defaults are used
        damagedFile,     // the text was repaired: settings it lost are back to their defaults
        wrongType,       // key holds a value of another type than its reader expects
    };
    Kind kind = Kind::unreadableFile;
    FileProblem fileProblem = FileProblem::other;
    QString key;
    QString keptAs;  // damagedFile: the file name of the copy of the damaged text

    bool operator==(const SettingsProblem&) const = default;
};

class SimpleStorage {
public:
    inline static const QString kFileName = QStringLiteral("settings.json");

    SimpleStorage(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<LocalLogger> logger);

    static QString buildKeyForVault(std::int64_t vaultIndex, const QString& name);
    // The other way round: "VAULT_3_USES_BIOMETRY" is vault 3's "USES_BIOMETRY"; a global key
    // ("APP_RATING") is its own name, without a vault.
    struct SettingOfKey {
        std::optional<std::int64_t> vaultIndex;
        QString name;
    };
    static SettingOfKey settingOfKey(const QString& key);

    // The value under the key, or none. The typed readers answer none, as for a missing key,
    // when the stored value has another type, and report it (once per key); the stored value
    // stays.
    QCoro::Task<std::optional<boost::json::value>> get(QString key);
    QCoro::Task<std::optional<bool>> getBool(QString key);
    QCoro::Task<std::optional<std::int64_t>> getInt(QString key);
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<boost::json::array>> getArray(QString key);
    QCoro::Task<std::optional<boost::json::object>> getObject(QString key);
    // A list whose every element is a text.
    QCoro::Task<std::optional<QStringList>> getStringList(QString key);

    // What was found wrong so far, in the order found; the listener hears each one found after
    // it is set.
    const std::vector<SettingsProblem>& problems() const { return _problems; }
    void setProblemListener(std::function<void(const SettingsProblem&)> listener);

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
    // Logs and tells a problem not met before.
    void _problem(SettingsProblem problem, const QString& logLine);
    // The value under the key read by its typed reader; none, reported, when it does not fit.
    template <typename T, typename Read>
    QCoro::Task<std::optional<T>> _typed(QString key, const char* typeName, Read read);

    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<LocalLogger> _logger;
    AsyncMutex _lock;
    std::optional<boost::json::object> _loaded;
    // The file does not hold what the map holds: a write failed, the file was deleted, or what
    // was read had to be repaired.
    bool _fileBehind = false;
    // What stands at the file's place could not be read: it is set aside before the next write.
    bool _unreadableInPlace = false;
    std::vector<SettingsProblem> _problems;
    std::function<void(const SettingsProblem&)> _problemListener;
};

}  // namespace kelvaro
