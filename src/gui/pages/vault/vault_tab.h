#pragma once
// The tabs of the open vault.

#include <QString>

namespace kelvaro {

enum class IconName;

// In the order the tab row shows them.
enum class VaultTab { credentials, payment, devices, contacts };

QString vaultTabTitle(VaultTab tab);
// The picture this program draws for the tab.
IconName vaultTabIcon(VaultTab tab);

}  // namespace kelvaro
