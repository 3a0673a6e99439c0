#pragma once
// Builds the program's pages over one device: its vault list, its stories, the window's
// navigator, dialogs and toasts. Every port a page needs is given here; the pages this build
// does not have are empty functions, and the entries that would reach them are not shown.

#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "business_logic/services/password/passphrase.h"
#include "business_logic/stories/connector/connector_stories.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/otp/totp_link_story.h"
#include "foundation/clock.h"
#include "gui/frame/window_services.h"
#include "gui/pages/adapters/device_stories.h"
#include "gui/pages/unlock/select_vault_to_unlock.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"

#include <memory>

class QWidget;

namespace kelvaro {

class ChooseVaultToUnlock;
class CreateMasterPasswordScreen;
class DeviceEnvironment;
class Page;
struct OpenedVaultServices;
struct DevicesServices;
struct PaymentsServices;
struct VaultScreenOptions;
class WindowControl;

class ProgramPages final : public std::enable_shared_from_this<ProgramPages> {
    struct Private {};

public:
    // The set-up pages built elsewhere (pro set-up, pairing, restore, e-mail confirmation,
    // forgotten passwords); one left empty is not offered by these pages.
    struct SetupPages {
        StoryCreateProVaultWithPreconfig storyCreateProVaultWithPreconfig;
        std::function<Page*()> createProVault;  // the manual set-up, without an address
        std::function<Page*(ProVaultConfig config, QString serverUrl)> proVaultEmailSetup;
        std::function<Page*()> pairing;  // without a code
        std::function<Page*()> recover;
        std::function<Page*(std::int64_t vaultIndex)> emailConfirmation;
        std::function<Page*(std::int64_t vaultIndex)> forgottenPassword;
        std::function<Page*(std::int64_t vaultIndex)> proVaultResetPassword;
    };
    // Pages of other screens that the vault list and the vault screen open; one left empty is
    // not offered.
    struct OtherPages {
        std::function<void()> openSettings;
        std::function<void()> showBrowserExtensionSetups;
        std::function<void()> openVaultSettings;
        std::function<QCoro::Task<std::optional<TotpUrlDescriptor>>()> openTotpSetup;
        // The biometry offer for the open vault, after a pairing or a first master password.
        std::function<void()> showBiometryOnboarding;
        // The request to rate the program, which decides by itself whether to ask.
        std::function<void()> suggestAppRatingIfNeeded;
        // The body of the vault screen's payments tab.
        std::function<QWidget*(const PaymentsServices&, QWidget* parent)> paymentsTab;
        // The body of the vault screen's trusted-contacts tab.
        std::function<QWidget*(std::shared_ptr<DeviceEnvironment>, QWidget* parent)> contactsTab;
        // The body of the vault screen's devices tab, personal or pro.
        std::function<QWidget*(const DevicesServices&, bool isPro, QWidget* parent)> devicesTab;
    };
    struct Options {
        // Required.
        std::shared_ptr<DeviceEnvironment> environment;
        // The window the pages show in, filled once its frame is built.
        WindowServices window;
        // Required, every member: copies, the address launcher, the HTTP basic question and the
        // current vault's secure-clipboard preference.
        ElementStoryServices elementServices;
        SetupPages setupPages;
        OtherPages otherPages;
        TimerFactory* timers = &qtTimerFactory();
        Passphrase::UniformDraw draw;  // libsodium's when none
    };
    // std::invalid_argument naming the first required port that is missing.
    static std::shared_ptr<ProgramPages> create(Options options);
    ProgramPages(Private, Options options);

    Page* vaultListScreen();
    Page* createVaultScreen();
    Page* createPersoVaultScreen();
    Page* createVirginVaultScreen();
    CreateMasterPasswordScreen* createMasterPasswordScreen(QString title, bool requireSpecialCharacters);
    ChooseVaultToUnlock* chooseVaultToUnlock(QString message, bool personalVaultsOnly,
                                             std::function<void(std::int64_t, bool)> onChoice,
                                             std::function<void()> onCancel);
    // The import into the open vault.
    Page* importCredentialsScreen();
    // The creation page of an internet account in the open vault, prefilled from a link.
    Page* internetAccountCreationScreen(std::optional<TotpInitialData> totpInitialData);
    UnlockScreens unlockScreens();
    // Pushes the vault screen of the current vault.
    void openVaultScreen(const VaultScreenOptions& options);

    // The first master password of the open vault, with its confirmation or its error toast;
    // onDefined runs after the confirmation.
    QCoro::Task<void> onDefinePasswordPressed(std::function<void()> onDefined = {});
    // A browser extension's unlock: back to the vault list, every vault locked, the window
    // brought forward and the vault's unlock prompted; true once it is open (its page shown),
    // false when the user gave up. std::invalid_argument for a vault the list does not have.
    QCoro::Task<bool> unlockVaultForBrowser(std::int64_t vaultIndex, std::shared_ptr<WindowControl> window);
    // A browser extension's lock: back to the vault list, then the vault locked.
    QCoro::Task<void> lockVaultForBrowser(std::int64_t vaultIndex);
    // The reactions of the one-time-password link story: the choice of a vault, the account
    // questions, the prefilled creation page and the toasts.
    TotpLinkCallbacks totpLinkCallbacks();
    // The reactions of a partner's link: the choice of a vault, the title of an imported
    // account, the creation page and the toasts.
    ConnectorStories::LinkCallbacks connectorLinkCallbacks();
    // A personal vault chosen on the choose-vault page, which unlocks and opens it; none when
    // the user gives up.
    QCoro::Task<std::optional<std::int64_t>> choosePersonalVault(QString message);

    const DeviceStories& stories() const { return _stories; }
    const Options& options() const { return _options; }

private:
    OpenedVaultServices _openedVaultServices();

    Options _options;
    DeviceStories _stories;
};

}  // namespace kelvaro
