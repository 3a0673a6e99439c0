#pragma once
// Builds the vault screen over one device: its current vault and lists, its session, auto-lock
// and settings stories, the window's navigator, dialogs and toasts. What other pages provide
// (tab bodies, the selection, the master-password flow, the rating request, the biometry
// sheet) comes from the caller; what is not given is not offered.

#include "business_logic/stories/session/session_stories.h"
#include "gui/frame/window_services.h"
#include "gui/pages/vault/vault_screen.h"

#include <memory>

namespace kelvaro {

class DeviceEnvironment;
struct VaultScreenOptions;

struct VaultScreenWiring {
    std::shared_ptr<DeviceEnvironment> environment;
    // The window the screen shows in: its navigator, dialogs and toasts.
    WindowServices window;
    // Tab bodies, the selection app bar, the browser-extension and settings openers.
    VaultScreenWidgets widgets;
    VaultSelectionPort selection;
    // Loads the folded folders of the current vault.
    std::function<QCoro::Task<void>()> initFoldedFolders;
    // The master-password flow, run when the user accepts the proposal.
    std::function<void()> definePassword;
    std::function<void()> suggestAppRatingIfNeeded;
    std::function<void()> showBiometrySuggestion;
};

VaultScreen* makeVaultScreen(VaultScreenWiring wiring, const VaultScreenOptions& options);

}  // namespace kelvaro
