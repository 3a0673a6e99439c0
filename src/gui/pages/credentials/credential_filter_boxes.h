#pragma once
// The check boxes of the credential filter dialog, each naming one field of the filter: what it
// shows, how it reads the filter and the change a click on it makes.

#include "business_logic/business_to_ui_model/tree/credential_filter.h"
#include "gui/pages/credentials/credentials_view_model.h"

#include <QString>

namespace kelvaro {

enum class CredentialFilterBox {
    hideRootElements,
    showUnsharedItems,
    showSharedItems,
    showInternetAccounts,
    showWeakPasswords,
    showVeryWeakPasswords,
    showSecureCodes,
    searchInLogins,
    searchInNotes,
    searchInFolderNames,
    searchInCredentialNames,
    searchInUrlOrigins,
};

// Whether the box is ticked for this filter.
bool filterBoxValue(const CredentialFilter& filter, CredentialFilterBox box);
// The box's field set to `on`; every other field left as it is.
CredentialFilterChange filterBoxChange(CredentialFilterBox box, bool on);
// In the current language; the strength boxes say how many of the vault's passwords they show.
QString filterBoxLabel(CredentialFilterBox box, const ShieldCounts& counts);

}  // namespace kelvaro
