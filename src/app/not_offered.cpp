/*
 * Keeps one fixed table of the features left out of this build and finds by linear search whether
 * an entry is in it.
 */
#include "app/not_offered.h"

#include <algorithm>

namespace kelvaro {

const std::vector<NotOffered>& notOffered() {
    using E = NotOfferedEntry;
    // Built on the first call and shared by later ones, so callers get a reference to the same
    // vector, not a copy.
    static const std::vector<NotOffered> entries = {
        {E::proVaultSetup, QStringLiteral("vault creation: pro vault")},
        {E::proVaultEmailConfirmation, QStringLiteral("pro vault unlock: e-mail confirmation")},
        {E::proSetupLinks, QStringLiteral("links: pro vault set-up")},
        {E::devicesTab, QStringLiteral("vault screen: synchronised devices tab")},
        {E::trustedContactsTab, QStringLiteral("vault screen: trusted contacts tab")},
        {E::contactLinks, QStringLiteral("links: trusted-contact invitation")},
    };
    return entries;
}

bool isNotOffered(NotOfferedEntry entry) {
    const auto& entries = notOffered();
    return std::any_of(entries.begin(), entries.end(), [entry](const NotOffered& e) { return e.entry == entry; });
}

}  // namespace kelvaro
