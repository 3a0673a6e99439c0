#pragma once
// Whether two folds of a personal vault gave the same view: the same element states, in the
// same order, and equal records. A rebuild whose fold gave back what is shown publishes nothing,
// so that the lists, trees and search texts of a large vault are not gone through again for
// nothing.

#include "business_logic/business_state/vault_state/perso_vault_state.h"

namespace kelvaro {

// Element states compare by identity: one made anew with the same fields counts as changed.
bool sameFoldedContents(const PersoVaultStateUnlocked& a, const PersoVaultStateUnlocked& b);

}  // namespace kelvaro
