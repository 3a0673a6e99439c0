#pragma once
// Builds the vault list's pages wired to one device: its vault list, its stories, the window's
// navigator, dialogs and toasts.

#include "business_logic/services/password/passphrase.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/clock.h"
#include "gui/pages/adapters/device_stories.h"
#include "gui/pages/unlock/select_vault_to_unlock.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"

#include <memory>

namespace kelvaro {

class ChooseVaultToUnlock;
class CreateMasterPasswordScreen;
class DeviceEnvironment;
class Page;
struct VaultScreenOptions;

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
    struct Options {
        std::shared_ptr<DeviceEnvironment> environment;
        SetupPages setupPages;
        TimerFactory* timers = &qtTimerFactory();
        Passphrase::UniformDraw draw;  // libsodium's when none
        // Copies and links from the opened vault (the device's own when left empty).
        ElementStoryServices elementServices;
    };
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
    UnlockScreens unlockScreens();

    const DeviceStories& stories() const { return _stories; }

private:
    void _openVaultScreen(const VaultScreenOptions& options);

    Options _options;
    DeviceStories _stories;
};

// The home page of the program over its own device (an empty page before the start-up has
// built it, as in tests of the frame alone).
Page* makeVaultListHome();

}  // namespace kelvaro
