#pragma once
// Strict UTF-8 at the boundaries: decrypted, imported and received bytes.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvaro {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool isValidUtf8(std::string_view bytes);
// The text, or none when the bytes are not well-formed UTF-8.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);
std::optional<QString> decodeUtf8Strict(std::string_view bytes);
// UTF-8 of a text; lone surrogates (which have no UTF-8 form) make it fail.
std::optional<QByteArray> encodeUtf8Strict(const QString& text);
// The length in bytes of that UTF-8 form, or none as above; with writeUtf8, a text goes into a
// buffer of exactly its size (Qt's encoder wants room for three bytes a unit).
std::optional<std::size_t> utf8LengthStrict(QStringView text);
// Writes the UTF-8 form of a text that utf8LengthStrict accepted, that many bytes from `out`.
void writeUtf8(QStringView text, char* out);

}  // namespace kelvaro
