// The secret-key ciphertext text ("formatK002-<nonce>-<ciphertext>").
#include "business_logic/services/cryptography/crypto_errors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/base64.h"
#include "foundation/exceptions/kelvaro_exception.h"
#include "fuzz/fuzz_target.h"

#include <stdexcept>

using namespace kelvaro;

namespace {

// One fixed key for both directions, built on first use, so whatever is encrypted here can also be
// decrypted here.
const QByteArray& key() {
    static const QByteArray bytes = QByteArray::fromBase64("xIfSiuwWws577LpWdtQkN8phaGwB3ve/JDIwZGmNLoM=");
    return bytes;
}

// Folds the refusals into an empty result. A text can also come back with authenticationSuccess
// false, so callers test both.
std::optional<DecryptionResult> decrypt(const QString& text) {
    try {
        return KelvaroCryptographyV2::decryptWithSecretKey(text, key());
    } catch (const KelvaroException&) {  // another prefix
    } catch (const CryptoFormatError&) {
    } catch (const std::out_of_range&) {  // a nonce or ciphertext of the wrong size
    }
    return std::nullopt;
}

}  // namespace

KELVARO_FUZZ_TARGET(cipher_k002) {
    static const KelvaroCryptographyV2 crypto;
    const QString text = fuzz::asQString(data, size);
    const auto result = decrypt(text);
    if (result && result->authenticationSuccess) {
        KELVARO_FUZZ_CHECK(result->value.has_value());
        // Compares plaintexts, not ciphertexts: encrypting the value again need not reproduce the
        // input text.
        const auto again = decrypt(crypto.encryptWithSecretKey(*result->value, key()));
        KELVARO_FUZZ_CHECK(again && again->authenticationSuccess && again->value == result->value);
    }
    // Any text the program holds encrypts and decrypts back to itself.
    const auto roundTrip = decrypt(crypto.encryptWithSecretKey(text, key()));
    // value is an optional compared with a plain string, so a missing value fails even when text
    // is empty.
    KELVARO_FUZZ_CHECK(roundTrip && roundTrip->authenticationSuccess && roundTrip->value == text);
    return 0;
}
