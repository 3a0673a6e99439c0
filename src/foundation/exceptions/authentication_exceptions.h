#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

KELVARO_SIMPLE_EXCEPTION(WrongMasterPasswordException, U)
KELVARO_SIMPLE_EXCEPTION(VaultLockedException, P)
KELVARO_SIMPLE_EXCEPTION(CorruptedVaultDataException, U)

}  // namespace kelvaro
