/*
 * Keeps pairs of shared vault id and folder id in a vector, searched from the front, and converts
 * them from and to a JSON object. The constructor and fromJson both add entries through set, which
 * keeps each vault id unique.
 */
#include "business_logic/external_models/pro_vault/shared_vault_parent_map.h"

#include "foundation/json_io.h"

namespace kelvaro {

// A repeated id keeps its first place and takes its last folder: (3, a), (5, b), (3, c) gives (3,
// c), (5, b).
SharedVaultParentMap::SharedVaultParentMap(std::initializer_list<Entry> entries) {
    for (const auto& [sharedVaultId, folderId] : entries) set(sharedVaultId, folderId);
}

SharedVaultParentMap SharedVaultParentMap::fromJson(const boost::json::object& json, std::string_view key) {
    SharedVaultParentMap map;
    for (const auto& [sharedVaultId, folderId] : json)
        map.set(json::toQString(sharedVaultId), json::asString(folderId, key));
    return map;
}

boost::json::object SharedVaultParentMap::toJson() const {
    boost::json::object o;
    for (const auto& [sharedVaultId, folderId] : _entries)
        o[json::fromQString(sharedVaultId)] = json::stringValue(folderId);
    return o;
}

std::optional<QString> SharedVaultParentMap::value(const QString& sharedVaultId) const {
    for (const auto& [id, folderId] : _entries)
        if (id == sharedVaultId) return folderId;
    return std::nullopt;
}

void SharedVaultParentMap::set(const QString& sharedVaultId, const QString& folderId) {
    for (auto& [id, current] : _entries) {
        if (id == sharedVaultId) {
            current = folderId;
            return;
        }
    }
    _entries.emplace_back(sharedVaultId, folderId);
}

}  // namespace kelvaro
