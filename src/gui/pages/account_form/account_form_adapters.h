#pragma once
// The internet account pages wired to one device: its stories, its vault's websites, logins,
// folders and accounts, the window's dialogs and toasts, and the generator sheet.

#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/clock.h"
#include "gui/frame/window_services.h"
#include "gui/pages/account_form/internet_account_screens.h"

#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class DialogHost;

struct AccountFormServices {
    std::shared_ptr<DeviceEnvironment> environment;
    // The window the pages show in: its navigator, dialogs and toasts.
    WindowServices window;
    TimerFactory* timers = &qtTimerFactory();
    // The copy of a generated password (the secure-clipboard preference and the copy itself).
    ElementStoryServices clipboard;
    KelvaroPasswordGenerator::UniformDraw draw;  // libsodium's when none
    // The folder field of the creation page; none until the folder picker exists.
    FolderPickerFactory folderPicker;
    // The set-up page of a one-time-password key; none until it exists (the form then offers none).
    std::function<QCoro::Task<std::optional<TotpUrlDescriptor>>()> openTotpSetup;
    // Closes every page above the vault screen; none: the account pages close themselves.
    std::function<void()> backToVaultScreen;
    // Where the sheet and the confirmation open; the window's navigator when none.
    std::function<DialogHost*()> dialogs;
};

InternetAccountScreenDependencies internetAccountScreenDependencies(const AccountFormServices& services);

}  // namespace kelvaro
