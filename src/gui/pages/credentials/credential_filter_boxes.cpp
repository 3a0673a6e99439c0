/*
 * Ties each filter checkbox to one field of the credential filter, through three switches over the
 * same enum: one reads the box's state, one builds the change for a click, one gives the label. A
 * new box needs a case in all three. One left out would read as off, produce a change that sets
 * nothing, or show an empty label.
 */
#include "gui/pages/credentials/credential_filter_boxes.h"

namespace kelvaro {

// Reads the filter and changes nothing; a value outside the enum reads as off.
bool filterBoxValue(const CredentialFilter& f, CredentialFilterBox box) {
    switch (box) {
        case CredentialFilterBox::hideRootElements:
            return f.hideRootElements;
        case CredentialFilterBox::showUnsharedItems:
            return f.showUnsharedItems;
        case CredentialFilterBox::showSharedItems:
            return f.showSharedItems;
        case CredentialFilterBox::showInternetAccounts:
            return f.showInternetAccounts;
        case CredentialFilterBox::showWeakPasswords:
            return f.showWeakPasswords;
        case CredentialFilterBox::showVeryWeakPasswords:
            return f.showVeryWeakPasswords;
        case CredentialFilterBox::showSecureCodes:
            return f.showSecureCodes;
        case CredentialFilterBox::searchInLogins:
            return f.searchInLogins;
        case CredentialFilterBox::searchInNotes:
            return f.searchInNotes;
        case CredentialFilterBox::searchInFolderNames:
            return f.searchInFolderNames;
        case CredentialFilterBox::searchInCredentialNames:
            return f.searchInCredentialNames;
        case CredentialFilterBox::searchInUrlOrigins:
            return f.searchInUrlOrigins;
    }
    return false;
}

// Builds a change that sets the field of this box alone and leaves the rest at their defaults.
// Clearing a box is also a change: hideRootElements with false stores false in that field, it does
// not leave it untouched.
CredentialFilterChange filterBoxChange(CredentialFilterBox box, bool on) {
    CredentialFilterChange c;
    switch (box) {
        case CredentialFilterBox::hideRootElements:
            c.hideRootElements = on;
            break;
        case CredentialFilterBox::showUnsharedItems:
            c.showUnsharedItems = on;
            break;
        case CredentialFilterBox::showSharedItems:
            c.showSharedItems = on;
            break;
        case CredentialFilterBox::showInternetAccounts:
            c.showInternetAccounts = on;
            break;
        case CredentialFilterBox::showWeakPasswords:
            c.showWeakPasswords = on;
            break;
        case CredentialFilterBox::showVeryWeakPasswords:
            c.showVeryWeakPasswords = on;
            break;
        case CredentialFilterBox::showSecureCodes:
            c.showSecureCodes = on;
            break;
        case CredentialFilterBox::searchInLogins:
            c.searchInLogins = on;
            break;
        case CredentialFilterBox::searchInNotes:
            c.searchInNotes = on;
            break;
        case CredentialFilterBox::searchInFolderNames:
            c.searchInFolderNames = on;
            break;
        case CredentialFilterBox::searchInCredentialNames:
            c.searchInCredentialNames = on;
            break;
        case CredentialFilterBox::searchInUrlOrigins:
            c.searchInUrlOrigins = on;
            break;
    }
    // For a value outside the enum no case has run, so the change comes back as it was first
    // built.
    return c;
}

// Returns a finished string, not a text function, so the caller has to ask again when the language
// or the counts change.
QString filterBoxLabel(CredentialFilterBox box, const ShieldCounts& counts) {
    switch (box) {
        case CredentialFilterBox::hideRootElements:
            return qtTrId("filter_hide_root");
        case CredentialFilterBox::showUnsharedItems:
            return qtTrId("filter_not_shared");
        case CredentialFilterBox::showSharedItems:
            return qtTrId("filter_shared");
        case CredentialFilterBox::showInternetAccounts:
            return qtTrId("filter_internet_account");
        // The two password boxes show a count: orange goes with weak and red with very weak. With
        // 3 in counts.orange, the place marker of the weak label becomes 3. Swapping the two would
        // put the wrong number beside each box.
        case CredentialFilterBox::showWeakPasswords:
            return qtTrId("show_weak_passwords").arg(counts.orange);
        case CredentialFilterBox::showVeryWeakPasswords:
            return qtTrId("show_very_weak_passwords").arg(counts.red);
        case CredentialFilterBox::showSecureCodes:
            return qtTrId("filter_secret_code");
        case CredentialFilterBox::searchInLogins:
            return qtTrId("filter_search_logins");
        case CredentialFilterBox::searchInNotes:
            return qtTrId("filter_search_notes");
        case CredentialFilterBox::searchInFolderNames:
            return qtTrId("filter_search_folder_names");
        case CredentialFilterBox::searchInCredentialNames:
            return qtTrId("filter_search_credential_names");
        case CredentialFilterBox::searchInUrlOrigins:
            return qtTrId("filter_search_url_origins");
    }
    // An empty string, for a value outside the enum.
    return {};
}

}  // namespace kelvaro
