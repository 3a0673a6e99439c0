#pragma once
// The pro server's answer to a request for the professional vault's data.

#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro {

struct ProDataResponse {
    QString encryptedData;  // the content document, password-encrypted
    QString lastUpdatedAt;  // handed back with the next upload
    std::vector<ProSharedVaultRemoteData> sharedVaults;
    bool allowedToExport = false;
    bool allowedOffline = false;                       // false: the offline cache is deleted
    std::optional<std::int64_t> defaultAutolockDelay;  // seconds
    std::optional<std::int64_t> maxAutolockDelay;      // seconds
    bool needsPasswordBackup = false;

    // Texts and flags required; the delays JSON integers, missing or null for none.
    static ProDataResponse fromMap(const boost::json::object& json);
};

}  // namespace kelvaro
