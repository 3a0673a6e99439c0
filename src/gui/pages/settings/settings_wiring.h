#pragma once
// The settings pages over one device: its stories and states, the window's navigator, dialogs,
// toasts and save-file dialog.

#include "gui/frame/window_services.h"
#include "gui/pages/settings/global_settings_view_model.h"
#include "gui/pages/settings/vault_password_view_model.h"
#include "gui/pages/settings/vault_settings_view_model.h"

#include <memory>

namespace kelvaro {

class AppRating;
class AppUpdateStories;
class DeviceEnvironment;
class ScreenCaptureStories;
class SecureClipboardPreferenceStories;
class SupportStories;

struct VaultSettingsWiring {
    std::shared_ptr<DeviceEnvironment> environment;
    WindowServices window;
    // The one instance whose state the copy stories read.
    std::shared_ptr<SecureClipboardPreferenceStories> secureClipboard;
    // Pushes the vault password page.
    std::function<void()> openVaultPassword;
};
VaultSettingsPorts vaultSettingsPorts(const VaultSettingsWiring& wiring);

struct GlobalSettingsWiring {
    WindowServices window;
    std::shared_ptr<AppRating> rating;
    bool canRateApp = false;
    // None where the platform cannot protect the window: the entry is then not shown.
    std::shared_ptr<ScreenCaptureStories> screenCapture;
    std::shared_ptr<SupportStories> support;
    std::shared_ptr<AppUpdateStories> updates;
    bool isStoreApp = false;
    QString appVersion;
};
GlobalSettingsPorts globalSettingsPorts(const GlobalSettingsWiring& wiring);

class VaultPassword;
struct VaultPasswordWiring {
    std::shared_ptr<DeviceEnvironment> environment;
    WindowServices window;
    // The shared define-password sequence (it calls the completion after a success).
    std::function<void(std::function<void()> completion)> definePassword;
    // The forgotten-password procedure block, when the program has it.
    std::function<QWidget*()> forgottenPasswordBlock;
};
VaultPassword* makeVaultPasswordScreen(const VaultPasswordWiring& wiring);

// The save-file dialog over the window: the chosen path, or none.
QCoro::Task<std::optional<QString>> chooseExportSavePath(WindowServices window, QString title, QString fileName,
                                                         QString extension);

}  // namespace kelvaro
