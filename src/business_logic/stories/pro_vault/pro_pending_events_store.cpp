/*
 * Stores a vault's unsent events in two password-encrypted files, one for its own queue and one
 * for the queues of its shared vaults. Writing turns the events into JSON text, encrypts it and
 * hands it to a worker; reading runs the same path backwards, and text that does not decrypt or
 * parse ends in CorruptedVaultDataException. The public operations take the mutex of the vault
 * index first, then do the file work, partly through underscored helpers that lock nothing
 * themselves and rely on it being held. A queue left empty has its file deleted.
 */
#include "business_logic/stories/pro_vault/pro_pending_events_store.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/large_text_file.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/async.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <sodium.h>

namespace kelvaro {

namespace {

// 16 random bytes give 24 Base64 characters, the last two being "=="; nothing has to keep track of
// the tokens already used.
QString newToken() {
    QByteArray bytes(16, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    return QString::fromLatin1(bytes.toBase64());
}

// List order is queue order, and fromJsonList appends in the same order, so a round trip keeps the
// sequence of the events.
boost::json::array toJsonList(const std::vector<PendingProEvent>& events) {
    boost::json::array list;
    for (const auto& entry : events) {
        boost::json::object remap;
        for (auto it = entry.remap.cbegin(); it != entry.remap.cend(); ++it)
            remap[json::fromQString(it.key())] = json::stringValue(it.value());
        boost::json::object item;
        item["token"] = json::stringValue(entry.token);
        item["event"] = KelvaroEvent::toJsonSafe(entry.event);
        item["remap"] = std::move(remap);
        list.push_back(std::move(item));
    }
    return list;
}

QString toJsonText(const std::vector<PendingProEvent>& events) {
    return json::writeQString(toJsonList(events));
}

std::vector<PendingProEvent> fromJsonList(const boost::json::value& parsed) {
    std::vector<PendingProEvent> events;
    for (const auto& value : json::asArray(parsed)) {
        const auto& item = json::asObject(value, "events");
        PendingProEvent entry;
        entry.token = json::readString(item, "token");
        entry.event = KelvaroEvent::fromJson(json::readObject(item, "event"));
        for (const auto& [key, id] : json::readObject(item, "remap"))
            entry.remap.insert(json::toQString(key), json::asString(id, "remap"));
        events.push_back(std::move(entry));
    }
    return events;
}

std::vector<PendingProEvent> fromJsonText(const QString& text) {
    return fromJsonList(json::parse(text.toStdString()));
}

QString sharedToJsonText(const ProPendingEventsStore::SharedQueues& queues) {
    boost::json::object object;
    // Empty queues are left out: with two events for vault 7 and none for vault 9, the object
    // holds the key "7" alone.
    for (const auto& [id, events] : queues)
        if (!events.empty()) object[std::to_string(id)] = toJsonList(events);
    return json::writeQString(object);
}

ProPendingEventsStore::SharedQueues sharedFromJsonText(const QString& text) {
    ProPendingEventsStore::SharedQueues queues;
    const auto parsed = json::parse(text.toStdString());
    for (const auto& [key, list] : json::asObject(parsed, "sharedVaults")) {
        // JSON keys are text, so the id is converted back: "12" gives 12, while "12a" is refused,
        // which _readShared turns into CorruptedVaultDataException.
        bool numeric = false;
        const std::int64_t id = QString::fromUtf8(key.data(), qsizetype(key.size())).toLongLong(&numeric);
        if (!numeric) throw std::invalid_argument("a shared vault id is not a number");
        queues[id] = fromJsonList(list);
    }
    return queues;
}

// Looks at the lists, not at the map's size: a map holding only empty lists counts as no queue.
bool hasQueue(const ProPendingEventsStore::SharedQueues& queues) {
    return std::any_of(queues.begin(), queues.end(), [](const auto& entry) { return !entry.second.empty(); });
}

// The text of an encrypted file, opened with the password; nullopt when there is no file.
QCoro::Task<std::optional<QString>> openFile(QString path, QString password, std::shared_ptr<ErrorReporter> reporter) {
    const auto text = co_await readTextOnWorker(path);
    // An empty file counts as a missing one.
    if (!text || text->isEmpty()) co_return std::nullopt;
    std::optional<DecryptionResult> opened;
    try {
        opened = co_await KelvaroCryptographyV2::decryptWithPassword(*text, password, reporter);
    } catch (const std::exception&) {
        // An exception and a failed authentication are brought to the same test below, so the
        // caller sees one error for both.
        opened.reset();
    }
    if (!opened || !opened->authenticationSuccess || !opened->value) throw CorruptedVaultDataException();
    co_return *opened->value;
}

}  // namespace

PendingProEvent PendingProEvent::make(KelvaroEvent event) {
    return PendingProEvent{newToken(), std::move(event), {}};
}

ProPendingEventsStore::ProPendingEventsStore(std::shared_ptr<KelvaroFiles> files,
                                             std::shared_ptr<const KelvaroCryptographyV2> cryptography,
                                             std::shared_ptr<ErrorReporter> reporter)
    : _files(std::move(files)), _cryptography(std::move(cryptography)), _reporter(std::move(reporter)) {
    // The member is tested because the parameter has already been moved from.
    if (!_reporter) throw std::invalid_argument("ProPendingEventsStore: no reporter");
}

ProPendingEventsStore::~ProPendingEventsStore() = default;

QString ProPendingEventsStore::fileName(std::int64_t vaultIndex) {
    return vaultFileStem(vaultIndex) + QStringLiteral(".PENDING_EVENTS.txt");
}

std::shared_ptr<AsyncMutex> ProPendingEventsStore::_mutexOf(std::int64_t vaultIndex) {
    auto& mutex = _mutexes[vaultIndex];
    // The first use of an index creates its mutex; the entry then stays in the map, so later calls
    // for that vault wait on the same one. Both files of a vault share it.
    if (!mutex) mutex = std::make_shared<AsyncMutex>();
    return mutex;
}

QCoro::Task<void> ProPendingEventsStore::_write(std::int64_t vaultIndex, std::vector<PendingProEvent> events,
                                                QString password) {
    const QString path = _files->getFile(fileName(vaultIndex));
    if (events.empty()) {
        deleteFileIfExists(path);
        co_return;
    }
    auto cryptography = _cryptography;
    // The file is untouched until encryption has returned, so a failure there leaves the previous
    // queue on disk.
    const QString encrypted = co_await cryptography->encryptWithPassword(toJsonText(events), password, false);
    co_await writeTextOnWorker(path, encrypted);
}

QCoro::Task<std::vector<PendingProEvent>> ProPendingEventsStore::_read(std::int64_t vaultIndex, QString password) {
    const auto text = co_await openFile(_files->getFile(fileName(vaultIndex)), std::move(password), _reporter);
    if (!text) co_return std::vector<PendingProEvent>{};
    // Decryption has succeeded here; this covers content that is not the expected JSON.
    try {
        co_return fromJsonText(*text);
    } catch (const std::exception&) {
        throw CorruptedVaultDataException();
    }
}

// Replaces the whole queue without reading the old one; an edit based on the stored events belongs
// in change(), which holds the lock from the read to the write.
QCoro::Task<void> ProPendingEventsStore::write(std::int64_t vaultIndex, std::vector<PendingProEvent> events,
                                               QString password) {
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    co_await _write(vaultIndex, std::move(events), std::move(password));
}

QCoro::Task<std::vector<PendingProEvent>> ProPendingEventsStore::read(std::int64_t vaultIndex, QString password) {
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    co_return co_await _read(vaultIndex, std::move(password));
}

QCoro::Task<void> ProPendingEventsStore::change(std::int64_t vaultIndex, QString password,
                                                std::function<void(std::vector<PendingProEvent>&)> change) {
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    auto events = co_await _read(vaultIndex, password);
    if (events.empty()) co_return;
    // Runs with the lock held. If it throws, nothing is written and the file keeps its old
    // content; if it empties the list, _write deletes the file.
    change(events);
    co_await _write(vaultIndex, std::move(events), std::move(password));
}

// Needs no password. Taking the lock lets a write in progress finish first, so that write cannot
// bring a file back after the deletion.
QCoro::Task<void> ProPendingEventsStore::remove(std::int64_t vaultIndex) {
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    deleteFileIfExists(_files->getFile(fileName(vaultIndex)));
    deleteFileIfExists(_files->getFile(sharedFileName(vaultIndex)));
}

QString ProPendingEventsStore::sharedFileName(std::int64_t vaultIndex) {
    return vaultFileStem(vaultIndex) + QStringLiteral(".SHARED_PENDING_EVENTS.txt");
}

QCoro::Task<ProPendingEventsStore::SharedQueues> ProPendingEventsStore::_readShared(std::int64_t vaultIndex,
                                                                                    QString password) {
    const auto text = co_await openFile(_files->getFile(sharedFileName(vaultIndex)), std::move(password), _reporter);
    if (!text) co_return SharedQueues{};
    try {
        co_return sharedFromJsonText(*text);
    } catch (const std::exception&) {
        throw CorruptedVaultDataException();
    }
}

QCoro::Task<ProPendingEventsStore::SharedQueues> ProPendingEventsStore::readShared(std::int64_t vaultIndex,
                                                                                   QString password) {
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    co_return co_await _readShared(vaultIndex, std::move(password));
}

// Two passwords let the file pass from one master password to another: read with the old, written
// with the new. Giving the same one twice makes it a plain edit.
QCoro::Task<void> ProPendingEventsStore::changeShared(std::int64_t vaultIndex, QString readPassword,
                                                      QString writePassword, std::function<void(SharedQueues&)> change,
                                                      bool createIfMissing) {
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    const QString path = _files->getFile(sharedFileName(vaultIndex));
    // Tested under the lock, so no other call on this store can create or delete the file before
    // the read below. With createIfMissing and no file, the callback starts from an empty map,
    // whereas change() skips its callback when nothing is queued.
    if (!createIfMissing && !QFileInfo::exists(path)) co_return;
    auto queues = co_await _readShared(vaultIndex, std::move(readPassword));
    change(queues);
    if (!hasQueue(queues)) {
        deleteFileIfExists(path);
        co_return;
    }
    auto cryptography = _cryptography;
    const QString encrypted = co_await cryptography->encryptWithPassword(sharedToJsonText(queues), writePassword, false);
    co_await writeTextOnWorker(path, encrypted);
}

}  // namespace kelvaro
