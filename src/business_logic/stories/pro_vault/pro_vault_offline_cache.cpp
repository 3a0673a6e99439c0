#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"

#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/platform_and_web_services/persistors/pro_vault_offline_cache_persistor.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"
#include "foundation/json_plain_scan.h"
#include "foundation/json_text_writer.h"

#include <boost/json.hpp>

#include <QStringView>

#include <cstring>
#include <string>
#include <string_view>

namespace kelvaro {

namespace {

// The sixth and seventh "-"-separated fields of a ciphertext (the password challenge and its
// answer), as [from, to) in UTF-16 units; empty where the text has none.
struct ChallengeFields {
    qsizetype fiveFrom = 0, fiveTo = 0, sixFrom = 0, sixTo = 0;
};

ChallengeFields challengeFields(QStringView text) {
    qsizetype dashes[7];
    int found = 0;
    for (qsizetype i = 0; i < text.size() && found < 7; ++i)
        if (text[i] == u'-') dashes[found++] = i;
    ChallengeFields fields;
    if (found >= 5) {
        fields.fiveFrom = dashes[4] + 1;
        fields.fiveTo = found >= 6 ? dashes[5] : text.size();
    }
    if (found >= 6) {
        fields.sixFrom = dashes[5] + 1;
        fields.sixTo = found >= 7 ? dashes[6] : text.size();
    }
    return fields;
}

// Whether the characters take one byte each in JSON text, unescaped.
bool oneByteEach(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80 || c.unicode() < 0x20 || c == u'"' || c == u'\\') return false;
    return true;
}

// The JSON text of a string value.
QByteArray jsonString(const QString& text) {
    json::TextWriter w(std::size_t(text.size()) + 16);
    w.string(text);
    return w.finish();
}

constexpr std::string_view kCopyOpening = R"({"encryptedDataWithoutChallenge":)";

// The copy's text, keys in field order, compact. The ciphertext is a new one, written with its
// challenge fields masked, or the JSON text it has in the file, copied as it stands. A new
// ciphertext is tens of megabytes for a large vault: it is written once, and its masked
// characters overwritten where they lie when each takes one byte (as in every text a writer
// makes); otherwise a masked copy is written.
QByteArray copyText(const std::optional<QString>& newCiphertext, QByteArrayView keptJson,
                    const RawProVaultOfflineCacheContent& others) {
    boost::json::array shared;
    for (const auto& vault : others.sharedVaults) shared.push_back(vault.toJson());
    const std::string sharedJson = json::write(boost::json::value(std::move(shared)));
    const std::size_t ciphertextSize =
        newCiphertext ? std::size_t(newCiphertext->size()) : std::size_t(keptJson.size());
    json::TextWriter w(ciphertextSize + sharedJson.size() + 256);
    w.beginObject();
    w.key("encryptedDataWithoutChallenge");
    ChallengeFields fields;
    qsizetype fieldsAt = -1;
    if (!newCiphertext) {
        w.raw(std::string_view(keptJson.data(), std::size_t(keptJson.size())));
    } else {
        const QStringView text(*newCiphertext);
        fields = challengeFields(text);
        if (oneByteEach(text.sliced(fields.fiveFrom, fields.fiveTo - fields.fiveFrom)) &&
            oneByteEach(text.sliced(fields.sixFrom, fields.sixTo - fields.sixFrom))) {
            // The opening, the quote and what comes before the fifth field.
            fieldsAt = qsizetype(kCopyOpening.size()) + jsonString(newCiphertext->first(fields.fiveFrom)).size() - 1;
            w.string(*newCiphertext);
        } else {
            w.string(ProVaultOfflineCache::_hideChallenges(*newCiphertext));
        }
    }
    w.key("sharedVaults");
    w.raw(sharedJson);
    w.key("lastUpdatedAt");
    w.string(others.lastUpdatedAt);
    w.key("allowedToExport");
    w.boolean(others.allowedToExport);
    w.endObject();
    QByteArray text = w.finish();
    if (fieldsAt >= 0) {
        const qsizetype five = fields.fiveTo - fields.fiveFrom, six = fields.sixTo - fields.sixFrom;
        std::memset(text.data() + fieldsAt, '*', std::size_t(five));
        if (six > 0) std::memset(text.data() + fieldsAt + five + 1, '*', std::size_t(six));
    }
    return text;
}

// Every member but the ciphertext; JsonFormatError for a missing or mistyped one.
void readOthers(const boost::json::object& object, RawProVaultOfflineCacheContent& content) {
    for (const auto& item : json::readArray(object, "sharedVaults"))
        content.sharedVaults.push_back(ProSharedVaultRemoteData::fromJson(json::asObject(item, "sharedVaults")));
    content.lastUpdatedAt = json::readString(object, "lastUpdatedAt");
    content.allowedToExport = json::readBool(object, "allowedToExport");
}

// A copy read for a change: the ciphertext left as the JSON text it has in the file (tens of
// megabytes, copied as they stand), the other members read.
struct CopyParts {
    QByteArray encryptedJson;
    RawProVaultOfflineCacheContent others;
};

CopyParts readCopyParts(const QByteArray& bytes) {
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    // As this program writes it: the ciphertext first, a string without escapes.
    if (text.starts_with(kCopyOpening)) {
        json::plain::Cursor at{text.data() + kCopyOpening.size(), text.data() + text.size()};
        const char* const begin = at.p;
        std::string_view value;
        if (!at.atEnd() && at.peek() == '"' && json::plain::scanString(at, value) && at.take(',')) {
            CopyParts parts;
            std::string rest;
            rest.reserve(std::size_t(text.data() + text.size() - at.p) + 1);
            rest += '{';
            rest.append(at.p, std::size_t(text.data() + text.size() - at.p));
            readOthers(json::asObject(json::parse(rest)), parts.others);
            parts.encryptedJson = QByteArray(begin, value.data() + value.size() + 1 - begin);
            return parts;
        }
    }
    RawProVaultOfflineCacheContent content = RawProVaultOfflineCacheContent::fromJsonText(text);
    CopyParts parts;
    parts.encryptedJson = jsonString(content.encryptedDataWithoutChallenge);
    content.encryptedDataWithoutChallenge = QString();
    parts.others = std::move(content);
    return parts;
}

// The changes are made outside the coroutines that apply them: a lambda built inside a
// coroutine from its parameters is not to be trusted with their copies. A change of the vault
// gives its new ciphertext; the others keep the one the file holds.
using CacheChange = std::function<void(std::optional<QString>& newCiphertext, RawProVaultOfflineCacheContent& others)>;

CacheChange vaultChange(QString encryptedData, QString lastUpdatedAt) {
    return [encryptedData = std::move(encryptedData), lastUpdatedAt = std::move(lastUpdatedAt)](
               std::optional<QString>& newCiphertext, RawProVaultOfflineCacheContent& others) {
        newCiphertext = encryptedData;
        others.lastUpdatedAt = lastUpdatedAt;
    };
}

CacheChange sharedVaultChange(ProSharedVaultRemoteData data) {
    return [data = std::move(data)](std::optional<QString>&, RawProVaultOfflineCacheContent& content) {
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
    return [sharedVaultId](std::optional<QString>&, RawProVaultOfflineCacheContent& content) {
        auto& vaults = content.sharedVaults;
        for (auto it = vaults.begin(); it != vaults.end(); ++it) {
            if (it->id == sharedVaultId) {
                vaults.erase(it);
                return;
            }
        }
    };
}

}  // namespace

QString RawProVaultOfflineCacheContent::toJsonString() const {
    return QString::fromUtf8(copyText(std::nullopt, jsonString(encryptedDataWithoutChallenge), *this));
}

RawProVaultOfflineCacheContent RawProVaultOfflineCacheContent::fromJsonString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return fromJsonText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

RawProVaultOfflineCacheContent RawProVaultOfflineCacheContent::fromJsonText(std::string_view text) {
    const auto parsed = json::parse(text);
    const auto& object = json::asObject(parsed);
    RawProVaultOfflineCacheContent content;
    content.encryptedDataWithoutChallenge = json::readString(object, "encryptedDataWithoutChallenge");
    readOthers(object, content);
    return content;
}

ProVaultOfflineCache::ProVaultOfflineCache(std::shared_ptr<ProVaultOfflineCachePersistor> persistor,
                                           std::shared_ptr<ErrorReporter> reporter)
    : _persistor(std::move(persistor)), _reporter(std::move(reporter)) {}

ProVaultOfflineCache::~ProVaultOfflineCache() = default;

QString ProVaultOfflineCache::_hideChallenges(const QString& encryptedData) {
    const ChallengeFields fields = challengeFields(encryptedData);
    QString masked = encryptedData;
    for (qsizetype i = fields.fiveFrom; i < fields.fiveTo; ++i) masked[i] = u'*';
    for (qsizetype i = fields.sixFrom; i < fields.sixTo; ++i) masked[i] = u'*';
    return masked;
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
    auto read = [text = *text] {
        return RawProVaultOfflineCacheContent::fromJsonText(
            std::string_view(text.constData(), std::size_t(text.size())));
    };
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
    _others.erase(vaultIndex);
    if (!allowedOffline) {
        co_await persistor->deleteCache(vaultIndex);
        co_return;
    }
    RawProVaultOfflineCacheContent others{QString(), std::move(sharedVaults), std::move(lastUpdatedAt),
                                          allowedToExport};
    // The copy of a large vault is megabytes of text: masked and written out on a worker.
    auto writeOut = [encryptedData = std::optional<QString>(std::move(encryptedData)), others] {
        return copyText(encryptedData, {}, others);
    };
    auto writing = fileWorkOnWorker(std::move(writeOut));
    QByteArray text = co_await std::move(writing);
    co_await persistor->write(vaultIndex, std::move(text));
    _others[vaultIndex] = std::move(others);
}

QCoro::Task<void> ProVaultOfflineCache::_change(
    std::int64_t vaultIndex, bool replacesCiphertext,
    std::function<void(std::optional<QString>&, RawProVaultOfflineCacheContent&)> change) {
    auto persistor = _persistor;
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    // A change that replaces the ciphertext writes the copy from what it kept of the last one
    // written here, without reading the file, which must still be there.
    const auto kept = _others.find(vaultIndex);
    if (replacesCiphertext && kept != _others.end()) {
        auto checking = persistor->exists(vaultIndex);
        if (!co_await std::move(checking)) co_return;  // partial updates never create a copy
        auto rewrite = [kept = kept->second, change = std::move(change)] {
            RawProVaultOfflineCacheContent others = kept;
            std::optional<QString> ciphertext;
            change(ciphertext, others);
            return std::make_pair(copyText(ciphertext, {}, others), others);
        };
        auto rewriting = fileWorkOnWorker(std::move(rewrite));
        auto [changed, others] = co_await std::move(rewriting);
        _others.erase(vaultIndex);
        co_await persistor->write(vaultIndex, std::move(changed));
        _others[vaultIndex] = std::move(others);
        co_return;
    }
    auto reading = persistor->read(vaultIndex);
    std::optional<QByteArray> text = co_await std::move(reading);
    if (!text || text->isEmpty()) co_return;  // partial updates never create a copy
    // Read, changed and written out on a worker, as megabytes of text take longer than a frame;
    // the vault's ciphertext is copied as it stands, never read as a string.
    auto held = std::make_shared<QByteArray>(std::move(*text));
    auto rewrite = [held, change = std::move(change)] {
        CopyParts parts = readCopyParts(*held);
        *held = QByteArray();
        std::optional<QString> ciphertext;
        change(ciphertext, parts.others);
        return std::make_pair(copyText(ciphertext, parts.encryptedJson, parts.others), parts.others);
    };
    auto rewriting = fileWorkOnWorker(std::move(rewrite));
    auto [changed, others] = co_await std::move(rewriting);
    _others.erase(vaultIndex);
    co_await persistor->write(vaultIndex, std::move(changed));
    _others[vaultIndex] = std::move(others);
}

QCoro::Task<void> ProVaultOfflineCache::updateProVaultOfflineCache(bool allowedOffline, QString lastUpdatedAt,
                                                                   QString encryptedData, std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("updateProVaultOfflineCache"));
    if (!allowedOffline) {
        co_await removeOfflineCacheSilently(vaultIndex);
        co_return;
    }
    co_await _change(vaultIndex, true, vaultChange(std::move(encryptedData), std::move(lastUpdatedAt)));
}

QCoro::Task<void> ProVaultOfflineCache::updateProSharedVaultOfflineCache(bool allowedOffline,
                                                                         ProSharedVaultRemoteData sharedVaultData,
                                                                         std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("updateProSharedVaultOfflineCache"));
    if (!allowedOffline) {
        co_await removeOfflineCacheSilently(vaultIndex);
        co_return;
    }
    co_await _change(vaultIndex, false, sharedVaultChange(std::move(sharedVaultData)));
}

QCoro::Task<void> ProVaultOfflineCache::removeProSharedVaultOfflineCache(bool allowedOffline,
                                                                         std::int64_t sharedVaultId,
                                                                         std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("removeProSharedVaultOfflineCache"));
    if (!allowedOffline) {
        co_await removeOfflineCacheSilently(vaultIndex);
        co_return;
    }
    co_await _change(vaultIndex, false, sharedVaultRemoval(sharedVaultId));
}

QCoro::Task<void> ProVaultOfflineCache::removeOfflineCache(std::int64_t vaultIndex) {
    _reporter->addLog(QStringLiteral("removeOfflineCache"));
    co_await removeOfflineCacheSilently(vaultIndex);
}

QCoro::Task<void> ProVaultOfflineCache::removeOfflineCacheSilently(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    auto mutex = _mutexOf(vaultIndex);
    auto guard = co_await mutex->lock();
    _others.erase(vaultIndex);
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
    co_return co_await persistor->exists(vaultIndex);
}

}  // namespace kelvaro
