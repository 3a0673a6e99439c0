#pragma once
// The trusted contacts that can still be invited into a personal shared vault.

#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/vault_services.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvaro {

// The contacts of the current personal vault, in order, that are not yet recipients of the
// shared vault holding the element. A contact that has not confirmed (no server vault id) is
// no recipient, so it is listed. Empty unless a personal vault is open and unlocked.
std::vector<std::shared_ptr<const TrustedContactState>> invitableContactList(const StateRoots& roots,
                                                                             const VaultServices& services,
                                                                             const QString& elementId);

}  // namespace kelvaro
