/*
 * Maps a server's format text to an enumerator and back to its bare tag.
 */
#include "business_logic/external_models/crypto/password_encrypted_data_format.h"

#include "kelvaro_core_platform_interface/companion_errors.h"

namespace kelvaro {

PasswordEncryptedDataFormat XPasswordEncryptedDataFormat::fromString(const QString& text) {
    // Only the beginning counts: "formatP003-x" gives p003, and toName then returns "formatP003"
    // without the rest. The match is case-sensitive.
    if (text.startsWith(QLatin1String("formatP002"))) return PasswordEncryptedDataFormat::deprecatedP002;
    if (text.startsWith(QLatin1String("formatP003"))) return PasswordEncryptedDataFormat::p003;
    throw UnimplementedOperationError("Unknown format in XPasswordEncryptionDataFormat.fromString");
}

QString toName(PasswordEncryptedDataFormat format) {
    switch (format) {
        case PasswordEncryptedDataFormat::deprecatedP002:
            return QStringLiteral("formatP002");
        case PasswordEncryptedDataFormat::p003:
            return QStringLiteral("formatP003");
    }
    // Reached only by a value outside the enumerators, as the switch returns for both.
    return {};
}

}  // namespace kelvaro
