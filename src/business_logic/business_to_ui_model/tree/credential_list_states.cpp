/*
 * Finds selected entries by scanning the list for an equal key; the selection test and the removal
 * both rest on that one scan.
 */
#include "business_logic/business_to_ui_model/tree/credential_list_states.h"

namespace kelvaro {

// The kind belongs to the key, so a folder and a credential with the same id stay apart.
CredentialKey credentialKeyOf(const CredentialElementState& element) { return {element.kind(), element.id}; }

std::shared_ptr<const CredentialElementState> selectedEntryFor(const CredentialElementState& element,
                                                               const CredentialSelectionList& selection) {
    // A null list counts as an empty selection.
    if (!selection) return nullptr;
    const CredentialKey key = credentialKeyOf(element);
    for (const auto& entry : *selection)
        if (entry && credentialKeyOf(*entry) == key) return entry;
    return nullptr;
}

bool isSelectedByKey(const CredentialElementState& element, const CredentialSelectionList& selection) {
    return selectedEntryFor(element, selection) != nullptr;
}

// The selection is read anew on each pass, and the loop ends once no entry matches.
void unselectByKey(SelectedCredentialList& selected, const CredentialElementState& element) {
    // Every entry for the element goes, in case it was selected twice through two rebuilds.
    while (auto entry = selectedEntryFor(element, selected.valueNotifier.value())) selected.unselect(entry);
}

}  // namespace kelvaro
