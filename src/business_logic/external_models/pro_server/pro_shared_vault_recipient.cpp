/*
 * Reads the two forms of a recipient, one with an email and an access level, one with a public
 * key, each from its own JSON object.
 */
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"

#include "foundation/json_io.h"

namespace kelvaro {

ProSharedVaultRecipientWithEmail ProSharedVaultRecipientWithEmail::fromMap(const boost::json::object& o) {
    // Braces fill the fields by position, so this order must follow the struct's declaration.
    return ProSharedVaultRecipientWithEmail{json::readStrictInt(o, "id"), json::readString(o, "email"),
                                            fromName<AccessLevel>(json::readOptString(o, "accessLevel"))};
}

ProSharedVaultRecipientWithPublicKey ProSharedVaultRecipientWithPublicKey::fromMap(const boost::json::object& o) {
    return ProSharedVaultRecipientWithPublicKey{json::readStrictInt(o, "id"), json::readString(o, "publicKey")};
}

}  // namespace kelvaro
