#pragma once
// The page of an opened vault over one device: the vault screen whose credentials tab is the
// credential list, with the internet account forms and tile contents it opens.

#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/clock.h"
#include "gui/frame/window_services.h"

#include <functional>

class QWidget;
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
struct AccountFormServices;
struct DevicesServices;
struct PaymentsServices;
class VaultScreen;
struct VaultScreenOptions;

struct OpenedVaultServices {
    std::shared_ptr<DeviceEnvironment> environment;
    WindowServices window;
    TimerFactory* timers = &qtTimerFactory();
    KelvaroPasswordGenerator::UniformDraw draw;  // libsodium's when none
    // Copies and links of the tiles and the generator; every member is given.
    ElementStoryServices elementServices;
    // The master-password flow, run when the user accepts the vault screen's proposal.
    std::function<void()> definePassword;
    // The pages this build may not have: an empty one is not offered.
    std::function<QCoro::Task<std::optional<TotpUrlDescriptor>>()> openTotpSetup;
    std::function<void()> showBrowserExtensionSetups;
    std::function<void()> openVaultSettings;
    std::function<void()> openImport;
    // The biometry offer over the vault screen (only where biometry is available).
    std::function<void()> showBiometryOnboarding;
    // The request to rate the program, after the vault screen's first frame.
    std::function<void()> suggestAppRatingIfNeeded;
    // The payments tab's body over the page's services.
    std::function<QWidget*(const PaymentsServices&, QWidget* parent)> paymentsTab;
    // The trusted-contacts tab's body over the device.
    std::function<QWidget*(std::shared_ptr<DeviceEnvironment>, QWidget* parent)> contactsTab;
    // The devices tab's body, personal or pro.
    std::function<QWidget*(const DevicesServices&, bool isPro, QWidget* parent)> devicesTab;
};

// Closes every page above the vault screen that opened them.
void backToVaultScreen(const WindowServices& window);

VaultScreen* makeOpenedVaultScreen(OpenedVaultServices services, const VaultScreenOptions& options);

// The internet account pages of the open vault; closing them returns to its vault screen.
AccountFormServices openedVaultFormServices(const OpenedVaultServices& services);

}  // namespace kelvaro
