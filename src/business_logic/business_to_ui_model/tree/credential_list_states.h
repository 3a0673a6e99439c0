#pragma once
// What the credential list keeps beside the tree states: the folded folders of the current vault
// and the multiple selection. The vault screen and the credential list share one instance.
//
// The list's rows are rebuilt after every change of the vault, so a selected state and the row
// shown for the same element are different objects: selection questions are answered by
// (kind, id), never by the address of a state.

#include "business_logic/business_state/selection/folded_folders.h"
#include "business_logic/business_state/selection/selected_credentials.h"
#include "business_logic/business_state/element_states/credential_element_state.h"

#include <QString>

#include <memory>

namespace kelvaro {

using SelectedCredentialList = SelectedCredentials<std::shared_ptr<const CredentialElementState>>;
using CredentialSelectionList = CredentialSelection<std::shared_ptr<const CredentialElementState>>;

// An element as a selection or an expanded row knows it.
struct CredentialKey {
    CredentialKind kind = CredentialKind::folder;
    QString id;
    bool operator==(const CredentialKey&) const = default;
};
CredentialKey credentialKeyOf(const CredentialElementState& element);

class CredentialListStates {
public:
    explicit CredentialListStates(FoldedFolders::Dependencies folding) : foldedFolders(std::move(folding)) {}
    CredentialListStates(const CredentialListStates&) = delete;
    CredentialListStates& operator=(const CredentialListStates&) = delete;

    FoldedFolders foldedFolders;
    SelectedCredentialList selectedCredentials;
};

// The selected entry that stands for the element, or null.
std::shared_ptr<const CredentialElementState> selectedEntryFor(const CredentialElementState& element,
                                                               const CredentialSelectionList& selection);
bool isSelectedByKey(const CredentialElementState& element, const CredentialSelectionList& selection);
// Unselects the entry that stands for the element, whichever state object it was selected as.
void unselectByKey(SelectedCredentialList& selected, const CredentialElementState& element);

}  // namespace kelvaro
