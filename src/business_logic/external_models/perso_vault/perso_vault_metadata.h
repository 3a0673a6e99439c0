#pragma once
// The synchronisation metadata of this device's copy of a personal vault. A value: a
// change builds a new record (copy and assign).

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvaro {

struct PersoVaultMetadata {
    std::int64_t currentDeviceIndex = -1;
    // Null while the vault is not registered with the server.
    std::optional<QString> syncID;
    QString syncAuthCode;
    QString syncKey;
    // The last number used in this device's element ids; -1 before the first.
    std::int64_t lastElementIndex = -1;

    // -1, the empty text (not null) three times, -1.
    static PersoVaultMetadata virgin();

    // Both integers any JSON number (truncated); "syncID" a string, null or missing;
    // the two other texts required.
    static PersoVaultMetadata fromJson(const boost::json::object& json);
    // {"currentDeviceIndex", "syncID" (null when none), "syncAuthCode", "syncKey", "lastElementIndex"}
    boost::json::object toJson() const;

    bool operator==(const PersoVaultMetadata&) const = default;
    std::size_t hash() const;
    QString toString() const;  // the code and the key hidden
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::PersoVaultMetadata> {
    std::size_t operator()(const kelvaro::PersoVaultMetadata& v) const noexcept { return v.hash(); }
};
