#pragma once
// The company's configuration kept in a professional vault's entry of the vault list.

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>
#include <optional>

namespace kelvaro {

struct ProVaultConfig {
    QString bankName;
    // None in entries that never had it; true on any pro vault turns the update check off.
    std::optional<bool> preventUpdatePopup;

    // A new bankName and, when given, a new preventUpdatePopup (which may be none).
    ProVaultConfig copyWith(const QString& newBankName,
                            std::optional<std::optional<bool>> newPreventUpdatePopup = std::nullopt) const;

    static ProVaultConfig fromJson(const boost::json::object& json);
    boost::json::object toJson() const;  // {"bankName", "preventUpdatePopup" (null when none)}

    bool operator==(const ProVaultConfig&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::ProVaultConfig> {
    std::size_t operator()(const kelvaro::ProVaultConfig& v) const noexcept { return v.hash(); }
};
