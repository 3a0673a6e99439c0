#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"

#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/json_repair.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "foundation/json_io.h"

namespace kelvaro {

RawVaultListPersistor::RawVaultListPersistor(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<LocalLogger> logger)
    : _files(std::move(files)), _logger(std::move(logger)) {}

QCoro::Task<boost::json::object> RawVaultListPersistor::readJson() {
    auto guard = co_await _lock.lock();
    const QString path = _files->getFile(kFileName);
    auto bytes = readFileIfExists(path);
    if (!bytes) {
        bytes = QByteArray(kDefaultText);
        writeFileAtomically(path, *bytes);
    }
    const std::string_view text(bytes->constData(), std::size_t(bytes->size()));
    RepairedJson parsed = parseJsonWithRepair(text);
    if (parsed.repaired) {
        // The list holds names and e-mails: the log gets the length, the copy the text.
        const QString copy = keepUnreadableCopy(path, *bytes);
        if (_logger)
            _logger->write(QStringLiteral("Vault list file bad format exception : text of %1 bytes kept in %2")
                               .arg(bytes->size())
                               .arg(copy));
    }
    if (!parsed.value) co_return json::asObject(json::parse(kDefaultText));
    co_return json::asObject(*parsed.value, "<vault list>");
}

QCoro::Task<void> RawVaultListPersistor::persistJson(boost::json::object list) {
    auto guard = co_await _lock.lock();
    writeFileAtomically(_files->getFile(kFileName), QByteArray::fromStdString(json::write(list)));
}

QCoro::Task<PersistableVaultList> RawVaultListPersistor::read() {
    co_return PersistableVaultList::fromJson(co_await readJson());
}

QCoro::Task<void> RawVaultListPersistor::persist(PersistableVaultList list) {
    co_await persistJson(list.toJson());
}

}  // namespace kelvaro
