/*
 * Builds a filtered copy of the text and leaves every judgement on its form to the shared secret
 * decoder.
 */
#include "business_logic/services/cryptography/safe_base64_decode.h"

#include "business_logic/services/cryptography/crypto_internal.h"

namespace kelvaro {

QByteArray safeBase64Decode(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // "QUJD\r\nRA==" is kept as "QUJDRA==". An "=" stays wherever it stands, so misplaced
        // padding still reaches the decoder.
        const bool inAlphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                                c == u'/' || c == u'+' || c == u'=';
        if (inAlphabet) kept.append(ch);
    }
    return crypto_detail::decodeSecretBase64(kept, "base64 text");
}

}  // namespace kelvaro
