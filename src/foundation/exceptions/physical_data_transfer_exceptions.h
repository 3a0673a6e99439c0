#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(PhysicalTransferAlreadyConsumed, U)
KELVARO_SIMPLE_EXCEPTION(PhysicalTransferExpired, U)
KELVARO_SIMPLE_EXCEPTION(PhysicalTransferBadCode, U)
KELVARO_SIMPLE_EXCEPTION(PhysicalTransferBadId, U)

}  // namespace kelvaro
