/*
 * Gives the two value types their hashes and debug texts, and key pairs their JSON form in both
 * directions. The hashes draw on the same members as the defaulted comparisons, so equal values
 * hash alike. The secret members go into hash and JSON but are left out of the debug texts.
 */
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include "foundation/json_io.h"

namespace kelvaro {

QString DecryptionResult::debugText() const {
    return authenticationSuccess ? QStringLiteral("DecryptionResult(authenticationSuccess: true, value: <hidden>)")
                                 : QStringLiteral("DecryptionResult(authenticationSuccess: false)");
}

size_t qHash(const DecryptionResult& result, size_t seed) noexcept {
    // A missing value hashes like an empty text; operator== still tells them apart, so the cost is
    // at most a collision.
    return qHashMulti(seed, result.authenticationSuccess, result.value.value_or(QString()));
}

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

size_t qHash(const Base64KeyPair& pair, size_t seed) noexcept {
    return qHashMulti(seed, pair.publicKey, pair.privateKey);
}

}  // namespace kelvaro
