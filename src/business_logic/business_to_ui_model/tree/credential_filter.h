#pragma once
// The check boxes of the credential list's filter screen and what a search looks at.

#include <QString>

#include <cstddef>
#include <optional>

namespace kelvaro {

struct CredentialFilter {
    bool hideRootElements = false;       // leave out credentials placed directly at the root
    bool showUnsharedItems = false;      // only what lies outside shared vaults
    bool showSharedItems = false;        // only what lies inside shared vaults
    bool showInternetAccounts = false;   // internet accounts (and connector accounts) only
    bool showSecureCodes = false;        // secure codes only
    bool showWeakPasswords = false;      // internet accounts whose strength is orange
    bool showVeryWeakPasswords = false;  // internet accounts whose strength is red
    // Stored, shown and counted, but a search always looks at folder names.
    bool searchInFolderNames = true;
    bool searchInCredentialNames = true;
    bool searchInUrlOrigins = true;
    bool searchInLogins = false;
    bool searchInNotes = false;

    static CredentialFilter none() { return {}; }
    // The folder picker's search: folder names only.
    static CredentialFilter searchInAllFolders();

    // Any field differs from none().
    bool hasFilters() const { return *this != none(); }

    bool operator==(const CredentialFilter&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

// One check box changed (or several): a field left none keeps its current value.
struct CredentialFilterChange {
    std::optional<bool> hideRootElements{};
    std::optional<bool> showUnsharedItems{};
    std::optional<bool> showSharedItems{};
    std::optional<bool> showInternetAccounts{};
    std::optional<bool> showSecureCodes{};
    std::optional<bool> showWeakPasswords{};
    std::optional<bool> showVeryWeakPasswords{};
    std::optional<bool> searchInFolderNames{};
    std::optional<bool> searchInCredentialNames{};
    std::optional<bool> searchInUrlOrigins{};
    std::optional<bool> searchInLogins{};
    std::optional<bool> searchInNotes{};
};

// The filter after the change, with the exclusions between the kinds (a strength filter
// implies internet accounts; accounts and codes exclude each other; shared and unshared
// exclude each other). The exclusions look at what was given, not at what they set.
CredentialFilter applyFilterChange(const CredentialFilter& current, const CredentialFilterChange& change);

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::CredentialFilter> {
    std::size_t operator()(const kelvaro::CredentialFilter& f) const noexcept { return f.hash(); }
};
