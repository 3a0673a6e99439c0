/*
 * Gives each vault tab its translated title and its icon, through switches without a default so
 * that a compiler can warn when a new tab is not handled.
 */
#include "gui/pages/vault/vault_tab.h"

#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"

namespace kelvaro {

QString vaultTabTitle(VaultTab tab) {
    switch (tab) {
        case VaultTab::credentials:
            return qtTrId("vault_tab_credentials");
        case VaultTab::payment:
            return qtTrId("vault_tab_payment");
        case VaultTab::devices:
            return qtTrId("vault_tab_devices");
        case VaultTab::contacts:
            return qtTrId("vault_tab_contacts");
    }
    // Reached only by a value outside the enumeration, which gets an empty title.
    return {};
}

IconName vaultTabIcon(VaultTab tab) {
    switch (tab) {
        case VaultTab::credentials:
            return IconName::keys;
        case VaultTab::payment:
            return IconName::creditCard;
        case VaultTab::devices:
            return IconName::devices;
        case VaultTab::contacts:
            return IconName::users;
    }
    // The same fallback for icons, where some picture must be returned.
    return IconName::keys;
}

}  // namespace kelvaro
