#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"

#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/json_repair.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "foundation/json_io.h"

#include <boost/json/stream_parser.hpp>

namespace kelvaro {

RawVaultListPersistor::RawVaultListPersistor(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<LocalLogger> logger)
    : _files(std::move(files)), _logger(std::move(logger)) {}

QCoro::Task<RawVaultListPersistor::JsonRead> RawVaultListPersistor::_readJson() {
    auto guard = co_await _lock.lock();
    const QString path = _files->getFile(kFileName);
    auto bytes = readFileIfExists(path);
    if (!bytes) {
        bytes = QByteArray(kDefaultText);
        writeFileAtomically(path, *bytes);
    }
    const std::string_view text(bytes->constData(), std::size_t(bytes->size()));
    RepairedJson parsed = parseJsonWithRepair(text);
    std::optional<QByteArray> damagedText;
    if (parsed.repaired) {
        // The list holds names and e-mails: the log gets the length, the copy the text.
        const QString copy = keepUnreadableCopy(path, *bytes);
        if (_logger)
            _logger->write(QStringLiteral("Vault list file bad format exception : text of %1 bytes kept in %2")
                               .arg(bytes->size())
                               .arg(copy));
        damagedText = *bytes;
    }
    if (!parsed.value) co_return JsonRead{json::asObject(json::parse(kDefaultText)), std::move(damagedText)};
    co_return JsonRead{json::asObject(*parsed.value, "<vault list>"), std::move(damagedText)};
}

QCoro::Task<boost::json::object> RawVaultListPersistor::readJson() {
    co_return (co_await _readJson()).json;
}

QCoro::Task<void> RawVaultListPersistor::persistJson(boost::json::object list) {
    auto guard = co_await _lock.lock();
    writeFileAtomically(_files->getFile(kFileName), QByteArray::fromStdString(json::write(list)));
}

QCoro::Task<PersistableVaultList> RawVaultListPersistor::read() {
    co_return PersistableVaultList::fromJson(co_await readJson());
}

QCoro::Task<RawVaultListPersistor::ReadOutcome> RawVaultListPersistor::readTellingDamage() {
    JsonRead read = co_await _readJson();
    ReadOutcome outcome{PersistableVaultList::fromJson(read.json), std::nullopt};
    if (read.damagedText)
        outcome.damage =
            entriesReadableIn(std::string_view(read.damagedText->constData(), std::size_t(read.damagedText->size())));
    co_return outcome;
}

EntriesOfDamagedVaultList RawVaultListPersistor::entriesReadableIn(std::string_view text) {
    // Far above any entry and any number of vaults: a text made of nothing but entry openings
    // costs a bounded amount of work.
    constexpr std::size_t kMaxEntryBytes = 64 * 1024;
    constexpr int kMaxCandidates = 10000;
    constexpr std::string_view kOpening = R"({"index":)";
    EntriesOfDamagedVaultList found;
    std::size_t at = text.find(kOpening);
    for (int candidates = 0; at != std::string_view::npos && candidates < kMaxCandidates; ++candidates) {
        const std::string_view window = text.substr(at, kMaxEntryBytes);
        boost::json::stream_parser parser;
        boost::system::error_code error;
        const std::size_t used = parser.write_some(window.data(), window.size(), error);
        std::size_t next = at + 1;
        if (!error && parser.done()) {
            try {
                const boost::json::value value = parser.release();
                const auto& entry = json::asObject(value, "<vault list entry>");
                if (entry.contains("deviceId"))
                    found.proVaults.push_back(ProVaultPublicDescription::fromJson(entry));
                else
                    found.persoVaults.push_back(PersoVaultPublicDescription::fromJson(entry));
                next = at + used;
            } catch (const JsonFormatError&) {
                // Not an entry of either kind: look further.
            }
        }
        at = text.find(kOpening, next);
    }
    return found;
}

QCoro::Task<void> RawVaultListPersistor::persist(PersistableVaultList list) {
    co_await persistJson(list.toJson());
}

}  // namespace kelvaro
