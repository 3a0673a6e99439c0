/*
 * Builds credential filters and merges partial changes into them while keeping related switches
 * consistent. A change holds optional booleans, where an absent one means "leave as it is". Some
 * given values also force others: a strength filter selects internet accounts, and asking for
 * shared items alone drops unshared ones. The result is a new filter; the current one is not
 * modified.
 */
#include "business_logic/business_to_ui_model/tree/credential_filter.h"

#include "foundation/record_support.h"

namespace kelvaro {

// Starts from the default filter and switches off matching by credential name and URL origin; the
// other fields keep their defaults.
CredentialFilter CredentialFilter::searchInAllFolders() {
    CredentialFilter filter;
    filter.searchInCredentialNames = false;
    filter.searchInUrlOrigins = false;
    return filter;
}

std::size_t CredentialFilter::hash() const {
    // Covers the same twelve fields as toString; a field added to the filter belongs in both
    // lists.
    return records::hashFields("CredentialFilter", hideRootElements, showUnsharedItems, showSharedItems,
                               showInternetAccounts, showSecureCodes, showWeakPasswords, showVeryWeakPasswords,
                               searchInFolderNames, searchInCredentialNames, searchInUrlOrigins, searchInLogins,
                               searchInNotes);
}

QString CredentialFilter::toString() const {
    return records::TextForm(QStringLiteral("CredentialFilter"))
        .field("hideRootElements", hideRootElements)
        .field("showUnsharedItems", showUnsharedItems)
        .field("showSharedItems", showSharedItems)
        .field("showInternetAccounts", showInternetAccounts)
        .field("showSecureCodes", showSecureCodes)
        .field("showWeakPasswords", showWeakPasswords)
        .field("showVeryWeakPasswords", showVeryWeakPasswords)
        .field("searchInFolderNames", searchInFolderNames)
        .field("searchInCredentialNames", searchInCredentialNames)
        .field("searchInUrlOrigins", searchInUrlOrigins)
        .field("searchInLogins", searchInLogins)
        .field("searchInNotes", searchInNotes)
        .done();
}

CredentialFilter applyFilterChange(const CredentialFilter& current, const CredentialFilterChange& c) {
    CredentialFilter r = current;
    auto take = [](bool& field, const std::optional<bool>& given) {
        if (given) field = *given;
    };

    // A strength filter only makes sense on internet accounts.
    if (c.showWeakPasswords == true || c.showVeryWeakPasswords == true) {
        r.showInternetAccounts = true;
        r.showSecureCodes = false;
    } else {
        take(r.showInternetAccounts, c.showInternetAccounts);
        take(r.showSecureCodes, c.showSecureCodes);
    }
    if (c.showInternetAccounts == true) r.showSecureCodes = false;
    bool strengthsSet = false;
    // Strengths have no meaning without internet accounts, so they are cleared too. The flag keeps
    // the later step from taking a strength given in the same change.
    if (c.showInternetAccounts == false) {
        r.showSecureCodes = false;
        r.showWeakPasswords = false;
        r.showVeryWeakPasswords = false;
        strengthsSet = true;
    }
    if (c.showSecureCodes == true) {
        r.showInternetAccounts = false;
        r.showWeakPasswords = false;
        r.showVeryWeakPasswords = false;
        strengthsSet = true;
    }
    // The negation tests for absence, not for false. From unshared only, a change of
    // showSharedItems = true gives shared only; a change naming both as true shows both, as each
    // is taken as given below.
    if (!c.showUnsharedItems && c.showSharedItems == true) r.showUnsharedItems = false;
    if (!c.showSharedItems && c.showUnsharedItems == true) r.showSharedItems = false;

    if (!strengthsSet) {
        take(r.showWeakPasswords, c.showWeakPasswords);
        take(r.showVeryWeakPasswords, c.showVeryWeakPasswords);
    }
    // These fields force no others, apart from the two sharing switches handled above, whose given
    // values are applied here.
    take(r.hideRootElements, c.hideRootElements);
    take(r.showUnsharedItems, c.showUnsharedItems);
    take(r.showSharedItems, c.showSharedItems);
    take(r.searchInFolderNames, c.searchInFolderNames);
    take(r.searchInCredentialNames, c.searchInCredentialNames);
    take(r.searchInUrlOrigins, c.searchInUrlOrigins);
    take(r.searchInLogins, c.searchInLogins);
    take(r.searchInNotes, c.searchInNotes);
    return r;
}

}  // namespace kelvaro
