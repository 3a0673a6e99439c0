#pragma once
// The entries of the vault list: what can be known of a vault without unlocking it.

#include "business_logic/external_models/vault_list/pro_vault_config.h"
#include "business_logic/external_models/vault_list/pro_vault_device_metadata.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

namespace kelvaro {

struct PersoVaultPublicDescription {
    std::int64_t index = 0;
    QString name;

    static PersoVaultPublicDescription fromJson(const boost::json::object& json);
    boost::json::object toJson() const;  // {"index", "name"}

    bool operator==(const PersoVaultPublicDescription&) const = default;
    std::size_t hash() const;
    QString toString() const;  // PersoVaultPublicDescription(index: 1, name: Perso)
};

struct ProVaultPublicDescription {
    std::int64_t index = 0;
    QString deviceId;
    QString email;
    ProVaultConfig config;
    QString serverUrl;
    // Compared by identity: two entries are equal only when they share this record. Never
    // null, so that every entry written can be read back.
    std::shared_ptr<const ProVaultDeviceMetadata> deviceMetadata = std::make_shared<const ProVaultDeviceMetadata>();

    static ProVaultPublicDescription fromJson(const boost::json::object& json);
    // {"index", "deviceId", "email", "config", "serverUrl", "deviceMetadata"}
    boost::json::object toJson() const;

    bool operator==(const ProVaultPublicDescription&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

using VaultPublicDescription = std::variant<PersoVaultPublicDescription, ProVaultPublicDescription>;

std::int64_t vaultIndexOf(const VaultPublicDescription& description);

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::PersoVaultPublicDescription> {
    std::size_t operator()(const kelvaro::PersoVaultPublicDescription& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<kelvaro::ProVaultPublicDescription> {
    std::size_t operator()(const kelvaro::ProVaultPublicDescription& v) const noexcept { return v.hash(); }
};
