/*
 * Declares fieldless exceptions told apart by kind, with U deriving from UserException and P from
 * ProgrammingError.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(MissingVaultSyncIdException, U)
KELVARO_SIMPLE_EXCEPTION(PersoDeviceRevokedException, U)
KELVARO_SIMPLE_EXCEPTION(IncompleteServerUpdateException, P)
KELVARO_SIMPLE_EXCEPTION(EmptyVaultDataException, U)

}  // namespace kelvaro
