#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"

#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/platform_and_web_services/persistors/pro_vault_offline_cache_persistor.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <QCoreApplication>
#include <QStringList>

namespace kelvaro {

namespace {

// The changes are made outside the coroutines that apply them: a lambda built inside a
// coroutine from its parameters is not to be trusted with their copies.
using CacheChange = std::function<void(RawProVaultOfflineCacheContent&)>;

CacheChange vaultChange(QString masked, QString lastUpdatedAt) {
    return [masked = std::move(masked), lastUpdatedAt = std::move(lastUpdatedAt)](RawProVaultOfflineCacheContent& c) {
        c.lastUpdatedAt = lastUpdatedAt;
        c.encryptedDataWithoutChallenge = masked;
    };
}

CacheChange sharedVaultChange(ProSharedVaultRemoteData data) {
    return [data = std::move(data)](RawProVaultOfflineCacheContent& content) {
        for (auto& vault : content.sharedVaults) {
            if (vault.id == data.id) {
                vault = data;
                return;
            }
        }
        content.sharedVaults.push_back(data);
    };
}

CacheChange sharedVaultRemoval(std::int64_t sharedVaultId) {
    return [sharedVaultId](RawProVaultOfflineCacheContent& content) {
        auto& vaults = content.sharedVaults;
        for (auto it = vaults.begin(); it != vaults.end(); ++it) {
            if (it->id == sharedVaultId) {
                vaults.erase(it);
                return;
            }
        }
    };
}

// Writes a copy made on a worker. Megabytes for a large vault: freed on the UI thread, they would
// go back to the worker's heap, and that heap's free top (tens of megabytes once a large vault
// was read) to the system, from the UI thread, for milliseconds. The writer's own frames still
// hold the text when this step goes on and let it go right after: the last reference is handed
// to a worker in the next turn.
QCoro::Task<void> writeMadeAway(std::shared_ptr<ProVaultOfflineCachePersistor> persistor, std::int64_t vaultIndex,
                                QString text) {
    QString held = text;
    co_await persistor->write(vaultIndex, std::move(text));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [held = std::move(held)]() mutable { releaseOnWorker(std::move(held)); },
        Qt::QueuedConnection);
}

}  // namespace

QString RawProVaultOfflineCacheContent::toJsonString() const {
    boost::json::array shared;
    for (const auto& vault : sharedVaults) shared.push_back(vault.toJson());
    boost::json::object json;
    json["encryptedDataWithoutChallenge"] = json::stringValue(encryptedDataWithoutChallenge);
    json["sharedVaults"] = std::move(shared);
    json["lastUpdatedAt"] = json::stringValue(lastUpdatedAt);
    json["allowedToExport"] = allowedToExport;
    return json::writeQString(json);
}

RawProVaultOfflineCacheContent RawProVaultOfflineCacheContent::fromJsonString(const QString& text) {
    const auto parsed = json::parse(text.toStdString());
    const auto& object = json::asObject(parsed);
    RawProVaultOfflineCacheContent content;
    content.encryptedDataWithoutChallenge = json::readString(object, "encryptedDataWithoutChallenge");
    for (const auto& item : json::readArray(object, "sharedVaults"))
        content.sharedVaults.push_back(ProSharedVaultRemoteData::fromJson(json::asObject(item, "sharedVaults")));
    content.lastUpdatedAt = json::readString(object, "lastUpdatedAt");
    content.allowedToExport = json::readBool(object, "allowedToExport");
    return content;
}

ProVaultOfflineCache::ProVaultOfflineCache(std::shared_ptr<ProVaultOfflineCachePersistor> persistor,
                                           std::shared_ptr<ErrorReporter> reporter)
    : _persistor(std::move(persistor)), _reporter(std::move(reporter)) {}

ProVaultOfflineCache::~ProVaultOfflineCache() = default;

QString ProVaultOfflineCache::_hideChallenges(const QString& encryptedData) {
    QStringList fields = encryptedData.split(QLatin1Char('-'));
    for (qsizetype i = 5; i < 7 && i < fields.size(); ++i) fields[i].fill(QLatin1Char('*'));
    return fields.join(QLatin1Char('-'));
}

std::shared_ptr<AsyncMutex> ProVaultOfflineCache::_mutexOf(std::int64_t vaultIndex) {
    auto& mutex = _mutexes[vaultIndex];
    if (!mutex) mutex = std::make_shared<AsyncMutex>();
    return mutex;
}

QCoro::Task<std::optional<RawProVaultOfflineCacheContent>> ProVaultOfflineCache::_read(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    const auto text = co_await persistor->read(vaultIndex);
    if (!text || text->isEmpty()) co_return std::nullopt;
    auto read = [text = *text] { return RawProVaultOfflineCacheContent::fromJsonString(text); };
    auto reading = fileWorkOnWorker(std::move(read));
    RawProVaultOfflineCacheContent content = co_await std::move(reading);
    co_return content;
}

QCoro::Task<void> ProVaultOfflineCache::updateFullOfflineCache(bool allowedOffline, bool allowedToExport,
                                                               QString lastUpdatedAt, QString encryptedData,
                                                               std::vector<ProSharedVaultRemoteData> sharedVaults,
                                                               std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("updateFullOfflineCache"));
    auto persistor = _persistor;
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    if (!allowedOffline) {
        co_await persistor->deleteCache(vaultIndex);
        co_return;
    }
    // The copy of a large vault is megabytes of text: masked and written out on a worker.
    auto writeOut = [encryptedData = std::move(encryptedData), sharedVaults = std::move(sharedVaults),
                     lastUpdatedAt = std::move(lastUpdatedAt), allowedToExport] {
        const RawProVaultOfflineCacheContent content{_hideChallenges(encryptedData), sharedVaults, lastUpdatedAt,
                                                     allowedToExport};
        return content.toJsonString();
    };
    auto writing = fileWorkOnWorker(std::move(writeOut));
    QString text = co_await std::move(writing);
    co_await writeMadeAway(persistor, vaultIndex, std::move(text));
}

QCoro::Task<void> ProVaultOfflineCache::_change(std::int64_t vaultIndex,
                                                std::function<void(RawProVaultOfflineCacheContent&)> change) {
    auto persistor = _persistor;
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    const auto text = co_await persistor->read(vaultIndex);
    if (!text || text->isEmpty()) co_return;  // partial updates never create a copy
    // Read, changed and written out on a worker, as megabytes of text take longer than a frame.
    auto rewrite = [text = *text, change = std::move(change)] {
        RawProVaultOfflineCacheContent content = RawProVaultOfflineCacheContent::fromJsonString(text);
        change(content);
        return content.toJsonString();
    };
    auto rewriting = fileWorkOnWorker(std::move(rewrite));
    QString changed = co_await std::move(rewriting);
    co_await writeMadeAway(persistor, vaultIndex, std::move(changed));
}

QCoro::Task<void> ProVaultOfflineCache::updateProVaultOfflineCache(bool allowedOffline, QString lastUpdatedAt,
                                                                   QString encryptedData, std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("updateProVaultOfflineCache"));
    if (!allowedOffline) {
        co_await removeOfflineCacheSilently(vaultIndex);
        co_return;
    }
    co_await _change(vaultIndex, vaultChange(_hideChallenges(encryptedData), std::move(lastUpdatedAt)));
}

QCoro::Task<void> ProVaultOfflineCache::updateProSharedVaultOfflineCache(bool allowedOffline,
                                                                         ProSharedVaultRemoteData sharedVaultData,
                                                                         std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("updateProSharedVaultOfflineCache"));
    if (!allowedOffline) {
        co_await removeOfflineCacheSilently(vaultIndex);
        co_return;
    }
    co_await _change(vaultIndex, sharedVaultChange(std::move(sharedVaultData)));
}

QCoro::Task<void> ProVaultOfflineCache::removeProSharedVaultOfflineCache(bool allowedOffline,
                                                                         std::int64_t sharedVaultId,
                                                                         std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("removeProSharedVaultOfflineCache"));
    if (!allowedOffline) {
        co_await removeOfflineCacheSilently(vaultIndex);
        co_return;
    }
    co_await _change(vaultIndex, sharedVaultRemoval(sharedVaultId));
}

QCoro::Task<void> ProVaultOfflineCache::removeOfflineCache(std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("removeOfflineCache"));
    co_await removeOfflineCacheSilently(vaultIndex);
}

QCoro::Task<void> ProVaultOfflineCache::removeOfflineCacheSilently(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    co_await persistor->deleteCache(vaultIndex);
}

QCoro::Task<std::optional<RawProVaultOfflineCacheContent>> ProVaultOfflineCache::readOfflineCache(
    std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("readOfflineCache"));
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    co_return co_await _read(vaultIndex);
}

QCoro::Task<bool> ProVaultOfflineCache::hasOfflineCache(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    co_return (co_await persistor->read(vaultIndex)).has_value();
}

}  // namespace kelvaro
