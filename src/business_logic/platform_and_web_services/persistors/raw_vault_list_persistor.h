#pragma once
// The vault list file, "v6-vaults.json": created with the empty list on first start. A list
// that cannot serve as it is (a damaged end, valid JSON of another shape or with mistyped
// values, a file that cannot be read at all) never stops the start-up: its readable beginning
// serves, or the empty list, its text is kept aside, and the entries the text still holds whole
// come with it so that the vaults they name can be listed again.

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
        // Set when the file could not serve as it is and the list was made of what could be read.
        std::optional<EntriesOfDamagedVaultList> damage;
    };
    // As read, telling a repaired file apart, with the entries its damaged text still holds.
    QCoro::Task<ReadOutcome> readTellingDamage();

    // Every entry object ({"index":...}) that reads whole in the text, wherever the damage is.
    static EntriesOfDamagedVaultList entriesReadableIn(std::string_view text);

private:
    void _log(const QString& line);

    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<LocalLogger> _logger;
    AsyncMutex _lock;
    // What stands at the file's place could not be read: it is set aside before the next write.
    bool _unreadableInPlace = false;
};

}  // namespace kelvaro
