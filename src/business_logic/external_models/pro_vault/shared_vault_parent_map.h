#pragma once
// Where the user placed each professional shared vault: shared vault id (decimal text) to
// the id of a folder of the professional vault. Entries keep the order in which they were
// read or first set, so a document read and written back keeps its order.

#include <boost/json/fwd.hpp>

#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro {

class SharedVaultParentMap {
public:
    using Entry = std::pair<QString, QString>;  // shared vault id, folder id

    SharedVaultParentMap() = default;
    SharedVaultParentMap(std::initializer_list<Entry> entries);

    // Every value must be a text; throws JsonFormatError naming `key`.
    static SharedVaultParentMap fromJson(const boost::json::object& json, std::string_view key);
    boost::json::object toJson() const;

    std::optional<QString> value(const QString& sharedVaultId) const;
    // Replaces the folder of a present entry at its place, or appends a new entry.
    void set(const QString& sharedVaultId, const QString& folderId);

    const std::vector<Entry>& entries() const { return _entries; }
    bool isEmpty() const { return _entries.empty(); }

    bool operator==(const SharedVaultParentMap& other) const = default;

private:
    std::vector<Entry> _entries;
};

}  // namespace kelvaro
