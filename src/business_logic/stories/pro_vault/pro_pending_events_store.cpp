#include "business_logic/stories/pro_vault/pro_pending_events_store.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/large_text_file.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/async.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <sodium.h>

namespace kelvaro {

namespace {

QString newToken() {
    QByteArray bytes(16, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    return QString::fromLatin1(bytes.toBase64());
}

QString toJsonText(const std::vector<PendingProEvent>& events) {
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
    return json::writeQString(list);
}

std::vector<PendingProEvent> fromJsonText(const QString& text) {
    std::vector<PendingProEvent> events;
    const auto parsed = json::parse(text.toStdString());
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

}  // namespace

PendingProEvent PendingProEvent::make(KelvaroEvent event) {
    return PendingProEvent{newToken(), std::move(event), {}};
}

ProPendingEventsStore::ProPendingEventsStore(std::shared_ptr<KelvaroFiles> files,
                                             std::shared_ptr<const KelvaroCryptographyV2> cryptography)
    : _files(std::move(files)), _cryptography(std::move(cryptography)) {}

ProPendingEventsStore::~ProPendingEventsStore() = default;

QString ProPendingEventsStore::fileName(std::int64_t vaultIndex) {
    return vaultFileStem(vaultIndex) + QStringLiteral(".PENDING_EVENTS.txt");
}

std::shared_ptr<AsyncMutex> ProPendingEventsStore::_mutexOf(std::int64_t vaultIndex) {
    auto& mutex = _mutexes[vaultIndex];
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
    const QString encrypted = co_await cryptography->encryptWithPassword(toJsonText(events), password, false);
    co_await writeTextOnWorker(path, encrypted);
}

QCoro::Task<std::vector<PendingProEvent>> ProPendingEventsStore::_read(std::int64_t vaultIndex, QString password) {
    const auto text = co_await readTextOnWorker(_files->getFile(fileName(vaultIndex)));
    if (!text || text->isEmpty()) co_return std::vector<PendingProEvent>{};
    std::optional<DecryptionResult> opened;
    try {
        opened = co_await KelvaroCryptographyV2::decryptWithPassword(*text, password);
    } catch (const std::exception&) {
        opened.reset();
    }
    if (!opened || !opened->authenticationSuccess || !opened->value) throw CorruptedVaultDataException();
    try {
        co_return fromJsonText(*opened->value);
    } catch (const std::exception&) {
        throw CorruptedVaultDataException();
    }
}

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
    change(events);
    co_await _write(vaultIndex, std::move(events), std::move(password));
}

QCoro::Task<void> ProPendingEventsStore::remove(std::int64_t vaultIndex) {
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    deleteFileIfExists(_files->getFile(fileName(vaultIndex)));
}

}  // namespace kelvaro
