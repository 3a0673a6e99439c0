#pragma once

#include <QByteArray>
#include <QString>

namespace kelvaro {

// Drops every character outside the standard base64 alphabet and "=" (line breaks,
// spaces, anything else) and decodes the rest; throws CryptoFormatError when malformed.
QByteArray safeBase64Decode(const QString& text);

}  // namespace kelvaro
