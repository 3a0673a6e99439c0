#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(WrongMasterPasswordException, U)
KELVARO_SIMPLE_EXCEPTION(VaultLockedException, P)
// A damaged vault file or content, not a fault of the program: the user is told the data may be
// corrupted. The message, when there is one, says what in the file did not fit.
class CorruptedVaultDataException final : public UserException {
public:
    explicit CorruptedVaultDataException(std::optional<QString> message = std::nullopt)
        : UserException(std::move(message)) {}
    ExceptionKind kind() const override { return ExceptionKind::CorruptedVaultDataException; }
};

}  // namespace kelvaro
