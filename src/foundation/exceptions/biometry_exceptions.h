/*
 * Declares the exception types for biometric unlocking and its set-up. Most come from the shared
 * macro, while the two classes written out have a toString() of their own, defined in
 * exceptions_text.cpp, to put their message in the diagnostic text.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(BiometricDisabledByPolicyException, U)
KELVARO_SIMPLE_EXCEPTION(BiometricNotEnrolledException, U)
KELVARO_SIMPLE_EXCEPTION(BiometricMissingDeviceException, U)
KELVARO_SIMPLE_EXCEPTION(BiometricDeviseBusyException, U)
KELVARO_SIMPLE_EXCEPTION(BiometricSecurityUpdateRequiredException, U)
KELVARO_SIMPLE_EXCEPTION(BiometricLockoutException, U)
KELVARO_SIMPLE_EXCEPTION(BiometricFailedAuthException, U)
KELVARO_SIMPLE_EXCEPTION(BiometricCancelledByUserException, U)
KELVARO_SIMPLE_EXCEPTION(BiometryNotUsedException, U)
class BiometrySetupException final : public ProgrammingError {
public:
    // The message may be left out; toString() then gives the bare class name.
    explicit BiometrySetupException(std::optional<QString> message = std::nullopt)
        : ProgrammingError(std::move(message)) {}
    ExceptionKind kind() const override { return ExceptionKind::BiometrySetupException; }
    QString toString() const override;
};

class BiometricOtherException final : public ProgrammingError {
public:
    // Unlike BiometrySetupException, this one cannot be built without a message, so callers have
    // to say what happened.
    explicit BiometricOtherException(QString message) : ProgrammingError(std::move(message)) {}
    ExceptionKind kind() const override { return ExceptionKind::BiometricOtherException; }
    QString toString() const override;
};

KELVARO_SIMPLE_EXCEPTION(BiometricOkButCorruptException, P)
KELVARO_SIMPLE_EXCEPTION(BiometricFailedDecryptionException, P)

}  // namespace kelvaro
