/*
 * Converts a key pair to and from its JSON object, and supports hashing and a debug text. The key
 * texts are not checked to be base64.
 */
#include "business_logic/external_models/crypto/base64_key_pair.h"

#include "foundation/json_io.h"

namespace kelvaro {

boost::json::object Base64KeyPair::toJson() const {
    boost::json::object o;
    o["public"] = json::fromQString(publicKey);
    o["private"] = json::fromQString(privateKey);
    return o;
}

Base64KeyPair Base64KeyPair::fromJson(const boost::json::value& value) {
    const auto& o = json::asObject(value);
    return {json::readString(o, "public"), json::readString(o, "private")};
}

QString Base64KeyPair::debugText() const {
    return QStringLiteral("Base64KeyPair(public: %1, private: <hidden>)").arg(publicKey);
}

// Both halves are hashed, as equality compares both, so equal pairs get equal hashes for the same
// seed.
size_t qHash(const Base64KeyPair& pair, size_t seed) noexcept {
    return qHashMulti(seed, pair.publicKey, pair.privateKey);
}

}  // namespace kelvaro
