#pragma once
// One professional shared vault as the pro server describes it to a recipient; also kept
// in the offline cache.

#include "business_logic/external_models/elements/access_level.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>

namespace kelvaro {

struct ProSharedVaultRemoteData {
    std::int64_t id = 0;
    QString name;                                        // "-" for a one-element vault created without a name
    AccessLevel accessLevel = AccessLevel::BlindAccess;  // this user's level
    QString encryptedData;                               // the content, encrypted with the shared vault's secret key
    QString encryptedKey;                                // that key, sealed for this user's sharing key pair
    QString lastUpdatedAt;                               // the server's stamp, compared as text

    // "id" a JSON integer; "accessLevel" missing, null or unknown reads as blind.
    static ProSharedVaultRemoteData fromJson(const boost::json::object& json);
    // {"id", "name", "accessLevel", "encryptedData", "encryptedKey", "lastUpdatedAt"}
    boost::json::object toJson() const;
};

}  // namespace kelvaro
