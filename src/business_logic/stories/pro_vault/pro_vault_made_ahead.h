#pragma once
// What the worker that reads a pro vault's content at its opening makes beside it: the states
// of its own elements, their password counts and the whole tree. The first rebuild keeps those
// states where the content still reads the same, takes the counts and offers the tree; reading
// and placing every element of a large vault takes longer than a frame. Internal to the pro
// vault orchestrator.

#include "business_logic/business_state/vault_state/pro_vault_state.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/services/password/password_occurrences.h"

#include <memory>
#include <optional>

namespace kelvaro {

struct ProVaultMadeAhead {
    std::shared_ptr<const ProVaultStateUnlocked> state;
    std::optional<PasswordOccurrences> counts;
    std::optional<FolderTreeStates::TreeMadeAhead> tree;
};

}  // namespace kelvaro
