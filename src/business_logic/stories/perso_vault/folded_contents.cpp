/*
 * Compares two unlocked vault states collection by collection and stops at the first difference.
 */
#include "business_logic/stories/perso_vault/folded_contents.h"

namespace kelvaro {

bool sameFoldedContents(const PersoVaultStateUnlocked& a, const PersoVaultStateUnlocked& b) {
    // A collection added to the state must join this chain too; otherwise a fold that changes only
    // that collection would pass as equal and stay unpublished.
    return a.internetAccounts == b.internetAccounts && a.folders == b.folders && a.secureCodes == b.secureCodes &&
           a.connectorAccounts == b.connectorAccounts && a.creditCards == b.creditCards && a.ibans == b.ibans &&
           a.devices == b.devices && a.trustedContacts == b.trustedContacts &&
           a.sharedVaults.entries() == b.sharedVaults.entries() &&
           a.sharedVaultParentMap.entries() == b.sharedVaultParentMap.entries();
}

}  // namespace kelvaro
