#pragma once
// The vault list file, "v6-vaults.json": created with the empty list on first start, and
// repaired (longest readable prefix) when its end is damaged.

#include "foundation/async.h"

#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class KelvaroFiles;
class LocalLogger;
struct PersistableVaultList;

class RawVaultListPersistor {
public:
    inline static const QString kFileName = QStringLiteral("vaults.json");
    inline static const char* const kDefaultText = R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[]})";

    RawVaultListPersistor(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<LocalLogger> logger);

    QCoro::Task<PersistableVaultList> read();
    QCoro::Task<void> persist(PersistableVaultList list);

    // The list's JSON object: the file's, the default one when the file is missing or holds 2
    // characters or fewer, or the longest readable prefix of a damaged file (the damaged
    // text is kept beside it before anything can overwrite it). Valid JSON that is not an
    // object fails.
    QCoro::Task<boost::json::object> readJson();
    // Writes the object as compact JSON, atomically.
    QCoro::Task<void> persistJson(boost::json::object list);

private:
    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<LocalLogger> _logger;
    AsyncMutex _lock;
};

}  // namespace kelvaro
