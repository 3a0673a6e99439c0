/*
 * Keeps all settings in one JSON object, loaded from the settings file on first use and served
 * from memory afterwards. get, set and the removal of a vault's settings take _lock before they
 * touch the map; the typed reads go through get. A change rewrites the whole file. _fileBehind
 * records that the file may not match the map, which forces a write even when a value is
 * unchanged. Damaged files and mistyped values are reported through _problem while callers carry
 * on with defaults.
 */
#include "business_logic/platform_and_web_services/settings/simple_storage.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/json_repair.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "foundation/json_io.h"

#include <algorithm>
#include <vector>

namespace kelvaro {

namespace {

std::string keyOf(const QString& key) {
    return key.toStdString();
}

}  // namespace

SimpleStorage::SimpleStorage(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<LocalLogger> logger)
    : _files(std::move(files)), _logger(std::move(logger)) {}

QString SimpleStorage::buildKeyForVault(std::int64_t vaultIndex, const QString& name) {
    // An empty name gives just the vault's prefix, such as VAULT_3_, which
    // deleteAllSettingsAssociatedWithVault relies on.
    return QStringLiteral("VAULT_") + QString::number(vaultIndex) + QLatin1Char('_') + name;
}

// Undoes buildKeyForVault: VAULT_3_HAS_PASSWORD gives 3 and HAS_PASSWORD. A key without digits or
// without a name after them, such as VAULT_3_, comes back whole with no index.
SimpleStorage::SettingOfKey SimpleStorage::settingOfKey(const QString& key) {
    static const QString prefix = QStringLiteral("VAULT_");
    const qsizetype end = key.startsWith(prefix) ? key.indexOf(u'_', prefix.size()) : -1;
    if (end > prefix.size() && end + 1 < key.size()) {
        // As buildKeyForVault writes it: the index in decimal, without sign or leading zero.
        const QString digits = key.mid(prefix.size(), end - prefix.size());
        bool isNumber = false;
        const std::int64_t index = digits.toLongLong(&isNumber);
        // Writing the number back and comparing rejects other spellings: VAULT_03_X parses as 3
        // but does not match 03, so it counts as a global key.
        if (isNumber && digits == QString::number(index)) return {index, key.mid(end + 1)};
    }
    return {std::nullopt, key};
}

void SimpleStorage::setProblemListener(std::function<void(const SettingsProblem&)> listener) {
    // Problems recorded earlier are not replayed to a new listener.
    _problemListener = std::move(listener);
}

void SimpleStorage::_problem(SettingsProblem problem, const QString& logLine) {
    // An equal problem is logged and passed on once, however often the same bad value is read. It
    // is recorded before the listener runs, so meeting it again from there ends here.
    if (std::find(_problems.begin(), _problems.end(), problem) != _problems.end()) return;
    if (_logger) _logger->write(logLine);
    _problems.push_back(problem);
    if (_problemListener) _problemListener(problem);
}

// Callers hold _lock, and the reference must not be used after they release it. Problems found
// while loading reach the listener with that lock held.
boost::json::object& SimpleStorage::_map() {
    if (_loaded) return *_loaded;
    const QString path = _files->getFile(kFileName);
    std::optional<QByteArray> bytes;
    try {
        bytes = readFileIfExists(path);
    } catch (const FileAccessError& e) {
        // Nothing of it can be had: the defaults serve, and the thing itself is kept for whoever
        // can repair it.
        _unreadableInPlace = true;
        // Makes the next set write the file even if it changes nothing.
        _fileBehind = true;
        _loaded.emplace();
        _problem({SettingsProblem::Kind::unreadableFile, e.problem(), {}, {}},
                 QStringLiteral("Settings file cannot be read: ") + QString::fromUtf8(e.what()));
        return *_loaded;
    }
    // A missing file is the normal first start: an empty map, no problem reported, and nothing to
    // write until a value is set.
    if (!bytes) return _loaded.emplace();
    const std::string_view text(bytes->constData(), std::size_t(bytes->size()));
    RepairedJson parsed = parseJsonWithRepair(text);
    // Valid JSON that is not an object ("null", "123", "[1]") is as damaged as a cut text: left
    // as it is, every later get and set would fail.
    const bool usable = parsed.value && parsed.value->is_object();
    if (parsed.repaired || (parsed.value && !usable)) {
        QString failure = QStringLiteral("the text is not a JSON object");
        if (parsed.repaired) {
            try {
                // Parsed again without repair only to get the error message for the log; the
                // result is dropped.
                json::parse(text);
            } catch (const JsonFormatError& e) {
                failure = QString::fromUtf8(e.what());  // names the fault, never the text
            }
        }
        // The settings may hold names and e-mails: the log names the failure and the copy, the
        // copy keeps the text.
        const QString copy = keepUnreadableCopy(path, *bytes);
        _problem({SettingsProblem::Kind::damagedFile, FileProblem::other, {}, copy},
                 QStringLiteral("Settings file bad format exception : %1; its text (%2 bytes) is kept in %3")
                     .arg(failure, QString::number(bytes->size()), copy));
    }
    // This also covers a text that gave no value and was not repaired, which is not reported
    // above. The file is replaced at the next set, not during the read.
    if (parsed.repaired || !usable) _fileBehind = true;
    if (!usable) return _loaded.emplace();
    return _loaded.emplace(std::move(parsed.value->as_object()));
}

void SimpleStorage::_writeMap() {
    // Set before anything can fail: if the write throws, the flag stays and the next set tries
    // again, even with an unchanged value.
    _fileBehind = true;
    const QString path = _files->getFile(kFileName);
    if (_unreadableInPlace) {
        // The unreadable file is moved out of the way before the write below would replace it. The
        // flag is cleared only afterwards, so a throw here leaves the step to be repeated.
        const auto aside = setAside(path);
        _unreadableInPlace = false;
        if (aside && _logger) _logger->write(QStringLiteral("Settings file that could not be read kept in ") + *aside);
    }
    writeTextAtomically(path, QString::fromStdString(json::write(*_loaded)));
    _fileBehind = false;
}

QCoro::Task<std::optional<boost::json::value>> SimpleStorage::get(QString key) {
    auto guard = co_await _lock.lock();
    const auto& map = _map();
    const auto* found = map.if_contains(keyOf(key));
    if (!found) co_return std::nullopt;
    // Returns a copy, since the map may change once the lock is released. A stored null comes back
    // as a null value, not as none.
    co_return *found;
}

// Shared path of the typed reads: absent and null give none silently, while a value that read
// rejects with JsonFormatError gives none and a report. The lock is held only inside get, so the
// report is made without it.
template <typename T, typename Read>
QCoro::Task<std::optional<T>> SimpleStorage::_typed(QString key, const char* typeName, Read read) {
    auto value = co_await get(key);
    if (!value || value->is_null()) co_return std::nullopt;
    try {
        co_return read(*value, keyOf(key));
    } catch (const JsonFormatError&) {
    }
    // The key's name and the type it should have, never the value.
    _problem(
        {SettingsProblem::Kind::wrongType, FileProblem::other, key, {}},
        QStringLiteral("Settings value of %1 is not %2: its default is used").arg(key, QString::fromLatin1(typeName)));
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> SimpleStorage::getBool(QString key) {
    return _typed<bool>(std::move(key), "a boolean", json::asBool);
}

QCoro::Task<std::optional<std::int64_t>> SimpleStorage::getInt(QString key) {
    return _typed<std::int64_t>(std::move(key), "an integer", json::asStrictInt);
}

QCoro::Task<std::optional<QString>> SimpleStorage::getString(QString key) {
    return _typed<QString>(std::move(key), "a text", json::asString);
}

QCoro::Task<std::optional<boost::json::array>> SimpleStorage::getArray(QString key) {
    return _typed<boost::json::array>(std::move(key), "a list", json::asArray);
}

QCoro::Task<std::optional<boost::json::object>> SimpleStorage::getObject(QString key) {
    return _typed<boost::json::object>(std::move(key), "an object", json::asObject);
}

QCoro::Task<std::optional<QStringList>> SimpleStorage::getStringList(QString key) {
    return _typed<QStringList>(std::move(key), "a list of texts",
                               [](const boost::json::value& value, std::string_view name) {
                                   QStringList texts;
                                   // One entry of another type throws and rejects the whole list,
                                   // so no partial list is returned.
                                   for (const auto& entry : json::asArray(value, name))
                                       texts.append(json::asString(entry, name));
                                   return texts;
                               });
}

QCoro::Task<void> SimpleStorage::set(QString key, std::optional<boost::json::value> value) {
    auto guard = co_await _lock.lock();
    auto& map = _map();
    const std::string name = keyOf(key);
    const boost::json::value* stored = map.if_contains(name);
    // Setting an equal value, or removing an absent key, counts as unchanged.
    const bool unchanged = value ? stored && *stored == *value : !stored;
    if (unchanged && !_fileBehind) co_return;
    if (value)
        map[name] = std::move(*value);  // an existing key keeps its place
    else
        map.stable_erase(name);  // the others keep their order
    // The map is already changed here, so if the write throws, reads answer the new value while
    // the file still lags behind.
    _writeMap();
}

QCoro::Task<void> SimpleStorage::deleteAllSettingsAssociatedWithVault(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    auto& map = _map();
    // The closing underscore keeps vaults apart: VAULT_1_ does not match keys of vault 12, which
    // start with VAULT_12_.
    const std::string prefix = keyOf(buildKeyForVault(vaultIndex, QString()));
    boost::json::object kept;
    for (const auto& entry : map) {
        if (!std::string_view(entry.key()).starts_with(prefix)) kept.emplace(entry.key(), entry.value());
    }
    // Equal sizes mean that no key had the prefix.
    if (kept.size() == map.size() && !_fileBehind) co_return;
    map = std::move(kept);
    _writeMap();
}

void SimpleStorage::deleteFile() {
    // The loaded map is left in place, so the next set writes all of it to a new file, even if its
    // own value is unchanged.
    _fileBehind = true;
    deleteFileIfExists(_files->getFile(kFileName));
}

}  // namespace kelvaro
