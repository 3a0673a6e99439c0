#pragma once
// Records the personal vault state derives from events; never serialised.

#include "foundation/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro {

// One device of the vault, from its "addDevice" event; compared by value.
struct DeviceDTO {
    std::int64_t index = 0;
    QString name;
    QString appVersion;
    DateTime creationDate;

    bool operator==(const DeviceDTO&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

// One recipient of a personal shared vault, from its "sharedVaultAddRecipient" event.
struct PersoSharedVaultRecipient {
    std::int64_t idx = 0;
    QString name;
    QString serverId;

    QString toString() const;
};

// A personal shared vault seen from its parent vault. Identity equality: no operator==
// (hold it through a shared pointer where identity matters).
struct SharedVaultDTO {
    QString name;
    std::vector<PersoSharedVaultRecipient> recipients;

    // An omitted argument keeps the current value.
    SharedVaultDTO copyWith(std::optional<QString> newName = std::nullopt,
                            std::optional<std::vector<PersoSharedVaultRecipient>> newRecipients = std::nullopt) const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::DeviceDTO> {
    std::size_t operator()(const kelvaro::DeviceDTO& v) const noexcept { return v.hash(); }
};
