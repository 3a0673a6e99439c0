#pragma once
// The content of the vault list file: every vault of this device and the counter from
// which new vault indexes are drawn. Changed by building a new list (copy and assign).

#include "business_logic/external_models/vault_list/vault_public_description.h"

#include <boost/json/fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaro {

struct PersistableVaultList {
    std::int64_t nextVaultIndex = 1;
    std::vector<PersoVaultPublicDescription> persoVaultList;
    std::vector<ProVaultPublicDescription> proVaultList;

    // "nextVaultIndex" any number (truncated); both lists required arrays of objects.
    static PersistableVaultList fromJson(const boost::json::object& json);
    boost::json::object toJson() const;  // {"nextVaultIndex", "persoVaultList", "proVaultList"}

    bool operator==(const PersistableVaultList&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro
