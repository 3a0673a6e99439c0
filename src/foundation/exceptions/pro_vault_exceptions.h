/*
 * Declares exceptions that are told apart by kind, two of which carry data for the code that
 * catches them. AuthBlockedException holds a date and works out the remaining wait against a
 * clock, while NewEmailAddressException holds an address and has its own diagnostic text.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"
#include "foundation/clock.h"
#include "foundation/date_time.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(ForbiddenOperationWhenOffline, U)
KELVARO_SIMPLE_EXCEPTION(PasswordResetRequestExpiredTokenException, U)
KELVARO_SIMPLE_EXCEPTION(PasswordResetRequestBadTokenException, U)
KELVARO_SIMPLE_EXCEPTION(PasswordResetRequestNotFoundException, U)
KELVARO_SIMPLE_EXCEPTION(PasswordResetRequestNotYetAuthorizedException, U)
KELVARO_SIMPLE_EXCEPTION(OutdatedDataException, U)
class AuthBlockedException final : public UserException {
public:
    // toString() is not overridden here, so the diagnostic text is the class name without the
    // date.
    explicit AuthBlockedException(DateTime nextRetryDate) : nextRetryDate(nextRetryDate) {}
    ExceptionKind kind() const override { return ExceptionKind::AuthBlockedException; }
    // Whole seconds from now until the next allowed attempt, truncated toward zero.
    std::int64_t seconds(const Clock& clock = systemClock()) const;

    // A point in time, not a duration, so seconds() gives the wait still left whenever it is
    // called.
    const DateTime nextRetryDate;
};

class NewEmailAddressException final : public UserException {
public:
    explicit NewEmailAddressException(QString newEmailAddress) : newEmailAddress(std::move(newEmailAddress)) {}
    ExceptionKind kind() const override { return ExceptionKind::NewEmailAddressException; }
    QString toString() const override;

    const QString newEmailAddress;
};

KELVARO_SIMPLE_EXCEPTION(RevokedByAdminException, U)
KELVARO_SIMPLE_EXCEPTION(ProDeviceRevokedException, U)
KELVARO_SIMPLE_EXCEPTION(BadDeviceChallengeResponse, P)

}  // namespace kelvaro
