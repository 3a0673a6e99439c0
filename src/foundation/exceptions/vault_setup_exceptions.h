/*
 * Declares fieldless user exceptions, told apart by their kind and by the class name that serves
 * as their diagnostic text.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(ExpiredCodeException, U)
KELVARO_SIMPLE_EXCEPTION(WrongValidationCodeException, U)
KELVARO_SIMPLE_EXCEPTION(PendingAdminAuthorizationException, U)
KELVARO_SIMPLE_EXCEPTION(PendingAuthorizationException, U)
KELVARO_SIMPLE_EXCEPTION(UnauthorizedOSException, U)
KELVARO_SIMPLE_EXCEPTION(UnauthorizedEmailAddressException, U)

}  // namespace kelvaro
