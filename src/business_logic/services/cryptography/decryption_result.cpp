/*
 * Describes a result without its plaintext and hashes it in step with equality: a missing value
 * hashes as an empty string, beside the success flag.
 */
#include "business_logic/services/cryptography/decryption_result.h"

namespace kelvaro {

QString DecryptionResult::debugText() const {
    return authenticationSuccess ? QStringLiteral("DecryptionResult(authenticationSuccess: true, value: <hidden>)")
                                 : QStringLiteral("DecryptionResult(authenticationSuccess: false)");
}

size_t qHash(const DecryptionResult& result, size_t seed) noexcept {
    return qHashMulti(seed, result.authenticationSuccess, result.value.value_or(QString()));
}

}  // namespace kelvaro
