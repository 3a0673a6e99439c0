#pragma once
// The pro vault that the vault list should open first: set by the pro set-up once the new
// vault is in the list. Never cleared; setting the same index again triggers nothing.

#include "foundation/observable.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

Observable<std::optional<std::int64_t>>& initialProVaultIndexNotifier();
void setInitialProVaultIndex(std::int64_t vaultIndex);

}  // namespace kelvaro
