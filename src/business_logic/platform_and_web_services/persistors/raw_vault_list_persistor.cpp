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

namespace {

// The list the value describes, or none when it is not one.
std::optional<PersistableVaultList> listOf(const std::optional<boost::json::value>& value) {
    if (!value || !value->is_object()) return std::nullopt;
    try {
        return PersistableVaultList::fromJson(value->as_object());
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

PersistableVaultList defaultList() {
    return PersistableVaultList::fromJson(json::asObject(json::parse(RawVaultListPersistor::kDefaultText)));
}

}  // namespace

void RawVaultListPersistor::_log(const QString& line) {
    if (_logger) _logger->write(line);
}

QCoro::Task<RawVaultListPersistor::ReadOutcome> RawVaultListPersistor::readTellingDamage() {
    auto guard = co_await _lock.lock();
    const QString path = _files->getFile(kFileName);
    std::optional<QByteArray> bytes;
    try {
        bytes = readFileIfExists(path);
    } catch (const FileAccessError& e) {
        // Nothing of it can be had; it stays as it is until the next write sets it aside.
        _log(QStringLiteral("Vault list file cannot be read: ") + QString::fromUtf8(e.what()));
        _unreadableInPlace = true;
        co_return ReadOutcome{defaultList(), EntriesOfDamagedVaultList{}};
    }
    if (!bytes) {
        bytes = QByteArray(kDefaultText);
        writeFileAtomically(path, *bytes);
    }
    const std::string_view text(bytes->constData(), std::size_t(bytes->size()));
    const RepairedJson parsed = parseJsonWithRepair(text);
    std::optional<PersistableVaultList> list = listOf(parsed.value);
    // Two characters or fewer are the empty list; anything else that is not a whole list is damage.
    const bool damaged = parsed.repaired || (parsed.value && !list);
    if (!damaged) co_return ReadOutcome{list ? std::move(*list) : defaultList(), std::nullopt};
    // The list holds names and e-mails: the log gets the length, the copy the text.
    const QString copy = keepUnreadableCopy(path, *bytes);
    _log(QStringLiteral("Vault list file bad format exception : text of %1 bytes kept in %2")
             .arg(bytes->size())
             .arg(copy));
    co_return ReadOutcome{list ? std::move(*list) : defaultList(), entriesReadableIn(text)};
}

QCoro::Task<PersistableVaultList> RawVaultListPersistor::read() {
    co_return (co_await readTellingDamage()).list;
}

QCoro::Task<void> RawVaultListPersistor::persist(PersistableVaultList list) {
    auto guard = co_await _lock.lock();
    const QString path = _files->getFile(kFileName);
    if (_unreadableInPlace) {
        const auto aside = setAside(path);
        _unreadableInPlace = false;
        if (aside) _log(QStringLiteral("Vault list file that could not be read kept in ") + *aside);
    }
    writeFileAtomically(path, QByteArray::fromStdString(json::write(list.toJson())));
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

}  // namespace kelvaro
