#pragma once
// The vault list file, "v6-vaults.json": created with the empty list on first start, and
// repaired (longest readable prefix) when its end is damaged.

#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "foundation/async.h"

#include <boost/json/object.hpp>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvaro {

class KelvaroFiles;
class LocalLogger;

// The entries that can still be read whole somewhere in a damaged vault list text.
struct EntriesOfDamagedVaultList {
    std::vector<PersoVaultPublicDescription> persoVaults;
    std::vector<ProVaultPublicDescription> proVaults;
};

class RawVaultListPersistor {
public:
    inline static const QString kFileName = QStringLiteral("vaults.json");
    inline static const char* const kDefaultText = R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[]})";

    RawVaultListPersistor(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<LocalLogger> logger);

    QCoro::Task<PersistableVaultList> read();
    QCoro::Task<void> persist(PersistableVaultList list);

    struct ReadOutcome {
        PersistableVaultList list;
        // Set when the file was damaged and only its readable beginning makes the list.
        std::optional<EntriesOfDamagedVaultList> damage;
    };
    // As read, telling a repaired file apart, with the entries its damaged text still holds.
    QCoro::Task<ReadOutcome> readTellingDamage();

    // The list's JSON object: the file's, the default one when the file is missing or holds 2
    // characters or fewer, or the longest readable prefix of a damaged file (the damaged
    // text is kept beside it before anything can overwrite it). Valid JSON that is not an
    // object fails.
    QCoro::Task<boost::json::object> readJson();
    // Writes the object as compact JSON, atomically.
    QCoro::Task<void> persistJson(boost::json::object list);

    // Every entry object ({"index":...}) that reads whole in the text, wherever the damage is.
    static EntriesOfDamagedVaultList entriesReadableIn(std::string_view text);

private:
    struct JsonRead {
        boost::json::object json;
        std::optional<QByteArray> damagedText;
    };
    QCoro::Task<JsonRead> _readJson();

    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<LocalLogger> _logger;
    AsyncMutex _lock;
};

}  // namespace kelvaro
