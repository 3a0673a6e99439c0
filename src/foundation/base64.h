#pragma once
// Standard Base64 (RFC 4648 alphabet with padding), decoded strictly.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

QString base64Encode(const QByteArray& bytes);
std::string base64EncodeStd(std::string_view bytes);
// None unless the text is canonical standard Base64: only the alphabet, correct padding,
// length a multiple of four, and zero trailing bits.
std::optional<QByteArray> base64Decode(const QString& text);
std::optional<QByteArray> base64Decode(std::string_view text);

}  // namespace kelvaro
