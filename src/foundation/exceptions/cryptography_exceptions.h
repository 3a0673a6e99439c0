/*
 * Declares the exception types for failed decryption and badly formed encrypted data. The
 * shared-vault one also carries the vault's id and name, which its toString() writes out.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(BadCryptoFormatException, U)
class UnableToDecryptProSharedVaultException final : public ProgrammingError {
public:
    UnableToDecryptProSharedVaultException(std::int64_t sharedVaultId, QString name)
        : sharedVaultId(sharedVaultId), name(std::move(name)) {}
    ExceptionKind kind() const override { return ExceptionKind::UnableToDecryptProSharedVaultException; }
    QString toString() const override;

    // Const, so a caught exception still names the vault it was thrown for.
    const std::int64_t sharedVaultId;
    const QString name;
};

KELVARO_SIMPLE_EXCEPTION(DecryptionException, P)

}  // namespace kelvaro
