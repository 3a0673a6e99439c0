#pragma once
// The secure-code pages and tile content over one device: its stories, its vault's codes and
// folders, the window's dialogs and toasts.

#include "business_logic/stories/elements/element_stories.h"
#include "gui/frame/window_services.h"
#include "gui/pages/secure_code/secure_code_tile_content.h"
#include "gui/pages/secure_code/secure_code_view_models.h"

#include <memory>

namespace kelvaro {

class DeviceEnvironment;

// backToVaultScreen closes every page above the vault screen.
SecureCodeScreenDependencies secureCodeScreenDependencies(std::shared_ptr<DeviceEnvironment> environment,
                                                          WindowServices window,
                                                          std::function<void()> backToVaultScreen);
SecureCodeTileDependencies secureCodeTileDependencies(std::shared_ptr<DeviceEnvironment> environment,
                                                      WindowServices window, ElementStoryServices services,
                                                      std::function<AccessLevel(const QString&)> accessLevel);

}  // namespace kelvaro
