#include "app/not_offered.h"

#include <algorithm>

namespace kelvaro {

const std::vector<NotOffered>& notOffered() {
    using E = NotOfferedEntry;
    static const std::vector<NotOffered> entries = {
        {E::persoVaultPairing, QStringLiteral("vault creation: pairing with another device")},
        {E::persoVaultRecovery, QStringLiteral("vault creation: recovery from a backup")},
        {E::forgottenPassword, QStringLiteral("unlock dialog: forgotten password")},
        {E::devicePairingLinks, QStringLiteral("links: device pairing")},
        {E::biometryOnboarding, QStringLiteral("vault screen: biometry suggestion")},
    };
    return entries;
}

bool isNotOffered(NotOfferedEntry entry) {
    const auto& entries = notOffered();
    return std::any_of(entries.begin(), entries.end(), [entry](const NotOffered& e) { return e.entry == entry; });
}

}  // namespace kelvaro
