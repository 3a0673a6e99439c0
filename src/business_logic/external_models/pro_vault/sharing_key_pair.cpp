/*
 * Reads, writes, hashes and prints a pair of key texts, using the short JSON names "public" and
 * "private" for the two members.
 */
#include "business_logic/external_models/pro_vault/sharing_key_pair.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

SharingKeyPair SharingKeyPair::fromJson(const boost::json::object& json) {
    return SharingKeyPair{json::readString(json, "public"), json::readString(json, "private")};
}

boost::json::object SharingKeyPair::toJson() const {
    boost::json::object o;
    o["public"] = json::stringValue(publicKey);
    o["private"] = json::stringValue(privateKey);
    return o;
}

std::size_t SharingKeyPair::hash() const {
    return element_records::hashFields("SharingKeyPair", publicKey, privateKey);
}

// The private key is passed by name only, without its value, so the resulting text cannot contain
// it.
QString SharingKeyPair::toString() const {
    return element_records::TextForm("SharingKeyPair").field("publicKey", publicKey).secret("privateKey").done();
}

}  // namespace kelvaro
