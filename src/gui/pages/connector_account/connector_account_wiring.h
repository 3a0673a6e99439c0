#pragma once
// The connector-account pages and tile content over one device: its connector stories, its
// vault's description, the launcher of the partner's pages, the window's navigator and toasts.

#include "gui/frame/window_services.h"
#include "gui/pages/connector_account/connector_account_view_models.h"

#include <memory>

class QWidget;

namespace kelvaro {

class DeviceEnvironment;
class Page;
class UrlLauncher;

// backToVaultScreen closes every page above the vault screen.
ConnectorPageDependencies connectorPageDependencies(std::shared_ptr<DeviceEnvironment> environment,
                                                    WindowServices window, std::shared_ptr<UrlLauncher> urlLauncher,
                                                    std::function<void()> backToVaultScreen);
// The creation page for a partner's button, in the current vault.
Page* makeCreateConnectorAccountScreen(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                       std::shared_ptr<UrlLauncher> urlLauncher, QString url, QString buttonId,
                                       std::vector<ButtonFieldDeclaration> fields,
                                       std::function<void()> backToVaultScreen);
QWidget* makeConnectorAccountTile(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                  std::shared_ptr<UrlLauncher> urlLauncher,
                                  std::shared_ptr<const ConnectorAccountState> account, QWidget* parent);

}  // namespace kelvaro
