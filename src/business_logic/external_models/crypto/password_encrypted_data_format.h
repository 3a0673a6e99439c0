#pragma once
// The password formats a pro server announces for its challenges.

#include <QString>

namespace kelvaro {

enum class PasswordEncryptedDataFormat { deprecatedP002, p003 };

struct XPasswordEncryptedDataFormat {
    // By the text's beginning: "formatP002" then "formatP003"; anything else throws
    // UnimplementedOperationError("Unknown format in XPasswordEncryptionDataFormat.fromString").
    static PasswordEncryptedDataFormat fromString(const QString& text);
};
// The format's tag: "formatP002" or "formatP003".
QString toName(PasswordEncryptedDataFormat format);

}  // namespace kelvaro
