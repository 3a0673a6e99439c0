#pragma once
// A folder's content as the state shows it, depth first, as one flat list of steps: entering
// a folder, then its internet accounts, connector accounts and secure codes, then each
// sub-folder the same way, then leaving the folder. Folders deletions and moves across
// containers go through it one step at a time.
//
// The walk is iterative and visits each folder once, so a parent cycle that two devices made
// (folders moved into each other) or a deep tree from a shared vault ends.

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_state/vault_state/pro_vault_state.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvaro {

struct FolderWalkStep {
    enum class Kind { enter, element, leave };
    Kind kind;
    // The folder entered or left, or the folder holding the element.
    QString folderId;
    // enter: the folder's parent; element: none.
    QString parentId;
    std::shared_ptr<const CredentialElementState> element;  // element steps; the folder on enter
};

std::vector<FolderWalkStep> walkFolder(const PersoVaultStateUnlocked& state, const QString& folderId);
std::vector<FolderWalkStep> walkFolder(const ProVaultStateUnlocked& state, const QString& folderId);

}  // namespace kelvaro
