#pragma once
// The pro set-up pages as the program opens them: over one device, in the window's navigator,
// with the program's toasts; from the vault creation's pro choice, from a pro set-up link and
// from the unlock of a vault whose device still waits for its confirmation.

#include "gui/pages/adapters/program_pages.h"
#include "gui/shell/app_links.h"

#include <QString>

#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;
class Page;

// The set-up address page; with an address (a link's), submitted by itself after the first frame.
Page* createProVaultPage(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                         std::optional<QString> url);
Page* proVaultEmailSetupPage(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                             ProVaultConfig config, QString url);
Page* emailConfirmationPage(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                            std::int64_t vaultIndex);

// Fills the pro members of the set-up pages: the preset's check, the three pages.
void useProSetupPages(ProgramPages::SetupPages& pages, std::shared_ptr<DeviceEnvironment> environment,
                      WindowServices window);
// A pro set-up link opens the address page with the link's server address.
AppLinkHandlers::Handler proSetupLinkHandler(std::shared_ptr<DeviceEnvironment> environment, WindowServices window);

}  // namespace kelvaro
