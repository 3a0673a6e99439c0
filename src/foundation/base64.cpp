/*
 * Encodes bytes to padded standard Base64 and decodes such text strictly, with libsodium doing the
 * conversion both ways. The std::string_view functions do the work; the Qt ones convert their
 * argument and call them.
 */
#include "foundation/base64.h"

#include <sodium.h>

namespace kelvaro {

std::string base64EncodeStd(std::string_view bytes) {
    // Counts the terminating NUL too: 3 bytes give 5 here and 4 characters in the result.
    const std::size_t len = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(len, '\0');
    sodium_bin2base64(out.data(), len, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(len - 1);  // drop the terminating NUL
    return out;
}

QString base64Encode(const QByteArray& bytes) {
    return QString::fromLatin1(base64EncodeStd(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

std::optional<QByteArray> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // An upper bound: "QQ==" reserves 3 bytes and binLen then cuts them to 1.
    QByteArray out(qsizetype(text.size() / 4 * 3), Qt::Uninitialized);
    std::size_t binLen = 0;
    const char* end = nullptr;
    // libsodium rejects non-zero padding bits and characters outside the alphabet.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), std::size_t(out.size()), text.data(),
                          text.size(), nullptr, &binLen, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    // Given an end pointer, libsodium may stop early and still succeed.
    if (end != text.data() + text.size()) return std::nullopt;
    out.resize(qsizetype(binLen));
    return out;
}

std::optional<QByteArray> base64Decode(const QString& text) {
    // toLatin1 could alter such characters, so they are refused before it runs.
    for (QChar ch : text)
        if (ch.unicode() > 0x7f) return std::nullopt;
    const QByteArray latin = text.toLatin1();
    return base64Decode(std::string_view(latin.constData(), std::size_t(latin.size())));
}

}  // namespace kelvaro
