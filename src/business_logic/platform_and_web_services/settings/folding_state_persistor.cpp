/*
 * Keeps each vault's folded folder ids as a JSON list and hands them back as a set, so the stored
 * order is lost on reading.
 */
#include "business_logic/platform_and_web_services/settings/folding_state_persistor.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/json_io.h"

namespace kelvaro {

QCoro::Task<QSet<QString>> FoldingStatePersistor::getFoldingState(std::int64_t vaultIndex) {
    const auto stored = co_await _storage->getStringList(SimpleStorage::buildKeyForVault(vaultIndex, kName));
    if (!stored) co_return QSet<QString>();
    co_return QSet<QString>(stored->begin(), stored->end());
}
QCoro::Task<void> FoldingStatePersistor::setFoldingState(std::int64_t vaultIndex, QStringList folderIds) {
    // Works on the method's own copy and keeps the first of equal ids: a, b, a is stored as a, b.
    folderIds.removeDuplicates();
    boost::json::array list;
    for (const QString& id : folderIds) list.push_back(json::stringValue(id));
    co_await _storage->set(SimpleStorage::buildKeyForVault(vaultIndex, kName), boost::json::value(std::move(list)));
}

}  // namespace kelvaro
