#pragma once
// Recipients of a professional shared vault as the pro server gives them.

#include "business_logic/external_models/elements/access_level.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>

namespace kelvaro {

// One element of "recipients" in the answer to "get-recipients-for-shared-vault".
struct ProSharedVaultRecipientWithEmail {
    std::int64_t id = 0;
    QString email;
    AccessLevel accessLevel = AccessLevel::BlindAccess;

    static ProSharedVaultRecipientWithEmail fromMap(const boost::json::object& json);
};

// The answer to "get-recipient-public-key": whom to seal a shared vault's key to.
struct ProSharedVaultRecipientWithPublicKey {
    std::int64_t id = 0;
    QString publicKey;  // Base64 sharing public key

    static ProSharedVaultRecipientWithPublicKey fromMap(const boost::json::object& json);
};

}  // namespace kelvaro
