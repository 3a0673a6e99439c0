// The settings of an open vault as the program shows them: a personal vault's to their foot, the
// auto-lock delays, the renaming, deletion and export questions, and the password page of a vault
// without a password and the question before one is removed; a pro vault's, with the delays its
// company allows, its password page, and the export its company forbids; the browser extensions'
// dialog, with the strengthened security chosen by the user or by the company.
#include "app/screenshot_worlds.h"

#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/browser_extension/browser_extension_statuses.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

VaultSettingsScreen* settingsPage(RunningProgram& p) {
    auto* page = openVaultSettings(p);
    p.passTime();
    return page;
}

void tapRow(RunningProgram& p, SettingsRow* (VaultSettingsScreen::*row)() const) {
    auto* page = settingsPage(p);
    ASSERT_NE(page, nullptr);
    (page->*row)()->tap();
    p.passTime();
}

VaultPassword* passwordPage(RunningProgram& p) {
    tapRow(p, &VaultSettingsScreen::passwordRow);
    return pageShown<VaultPassword>(p);
}

std::shared_ptr<PersoVaultOrchestrator> annasVault(RunningProgram& p) {
    const auto current = p.environment().roots->currentVault.value();
    return current ? p.environment().personalVault(current->index) : nullptr;
}

void openAutolockDelays(RunningProgram& p) {
    auto* page = settingsPage(p);
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->autolockBox(), Qt::LeftButton);
    settle();
}

// The browser extensions' dialog, from the vault screen's button.
BrowserExtensionStatuses* browserStatuses(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultScreen>()->browserExtensionButton(), Qt::LeftButton);
    BrowserExtensionStatuses* statuses = nullptr;
    spinUntil([&] {
        settle();
        statuses = p.dialogs().count() == 1 ? p.dialogs().top()->findChild<BrowserExtensionStatuses*>() : nullptr;
        return statuses != nullptr;
    });
    p.passTime();
    return statuses;
}

// The strengthened security switched on or off; the choice is kept for the vault.
void switchSafeMode(RunningProgram& p) {
    auto* statuses = p.dialogs().count() ? p.dialogs().top()->findChild<BrowserExtensionStatuses*>() : nullptr;
    ASSERT_NE(statuses, nullptr);
    auto* safeMode = statuses->findChild<SettingsSwitch*>();
    ASSERT_NE(safeMode, nullptr);
    QTest::mouseClick(safeMode, Qt::LeftButton);
    p.passTime();
}

TEST(Screenshots, TheSettingsOfAnOpenPersonalVault) {
    FurnishedShots<PersoWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;

    const std::vector<Scene> scenes{
        {QStringLiteral("settings-vault-bottom"),
         [](RunningProgram& p) {
             auto* page = settingsPage(p);
             ASSERT_NE(page, nullptr);
             auto* scroll = page->findChild<QScrollArea*>();
             ASSERT_NE(scroll, nullptr);
             scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
         }},
        {QStringLiteral("settings-rename-vault"),
         [](RunningProgram& p) {
             tapRow(p, &VaultSettingsScreen::renameRow);
             ASSERT_NE(dialogOnTop<TextEditDialog>(p), nullptr);
         }},
        {QStringLiteral("settings-delete-vault"),
         [](RunningProgram& p) {
             tapRow(p, &VaultSettingsScreen::deleteRow);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("settings-export-format"),
         [](RunningProgram& p) {
             tapRow(p, &VaultSettingsScreen::exportRow);
             ASSERT_NE(p.dialogs().count(), 0);
         }},
        {QStringLiteral("settings-vault-password-removal"),
         [](RunningProgram& p) {
             auto* page = passwordPage(p);
             ASSERT_NE(page, nullptr);
             QTest::mouseClick(page->removeButton(), Qt::LeftButton);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        // Anna's password changed on this computer; her tablet keeps the one it had. Put back after
        // the shot, for the scenes that open the vault with it.
        {QStringLiteral("settings-vault-password-other-devices"),
         [](RunningProgram& p) {
             runTask(annasVault(p)->password().registerPassword(QStringLiteral("Another-Horse-43")));
             p.passTime();
             auto* page = passwordPage(p);
             ASSERT_NE(page, nullptr);
             ASSERT_TRUE(page->viewModel().state().showsDevicesWarning());
         },
         [](RunningProgram& p) {
             runTask(annasVault(p)->password().registerPassword(kVaultPassword));
             p.passTime();
         }},
        // Firefox's extension connected: its check mark beside the others' crosses.
        {QStringLiteral("browser-statuses"),
         [](RunningProgram& p) {
             p.program->browserExtensionSetups()->browserChannelSessionsNotifier.setValue(
                 {{BrowserApp::firefox, QStringLiteral("firefox-session")}});
             ASSERT_NE(browserStatuses(p), nullptr);
         }},
        {QStringLiteral("browser-statuses-safe-mode"),
         [](RunningProgram& p) {
             ASSERT_NE(browserStatuses(p), nullptr);
             switchSafeMode(p);
         },
         switchSafeMode},
    };
    shootScenes(world.anna, kOpenedWithItsPassword, scenes);

    // Dora's vault opens without a password.
    const Opening open{
        [](RunningProgram& p) { return p.start(); },
        [](RunningProgram& p) {
            auto* list = p.current<VaultListScreen>();
            ASSERT_NE(list, nullptr);
            ASSERT_FALSE(list->tiles().empty());
            QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
            ASSERT_TRUE(spinUntil([&] { return credentials(p) != nullptr && p.dialogs().count() == 0; }));
            p.passTime();
        }};
    shootScenes(world.dora, open, {{QStringLiteral("settings-vault-password-none"), [](RunningProgram& p) {
                                        ASSERT_NE(passwordPage(p), nullptr);
                                    }}});
}

TEST(Screenshots, TheSettingsOfAnOpenProVault) {
    FurnishedShots<ProWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const Opening opening = proOpening(world);
    const std::vector<Scene> scenes{
        {QStringLiteral("settings-vault-pro-limited"), [](RunningProgram& p) { ASSERT_NE(settingsPage(p), nullptr); }},
        {QStringLiteral("settings-vault-autolock-list"), openAutolockDelays},
        {QStringLiteral("settings-vault-password-pro"), [](RunningProgram& p) { ASSERT_NE(passwordPage(p), nullptr); }},
    };
    shootScenes(world.world, opening, scenes);

    // The company forbids exports, as its configuration tells the vault when it opens.
    world.net.server->settings.allowedToExport = false;
    shootScenes(world.world, opening, {{QStringLiteral("settings-export-not-allowed"), [](RunningProgram& p) {
                                            tapRow(p, &VaultSettingsScreen::exportRow);
                                            ASSERT_NE(dialogOnTop<InformationDialog>(p), nullptr);
                                        }}});
    world.net.server->settings.allowedToExport = true;

    // The company's administrator has every browser set up the safe way; none is found here.
    world.net.server->settings.adminForceSafeBrowserSetup = true;
    shootScenes(world.world, opening, {{QStringLiteral("browser-statuses-none-admin"), [](RunningProgram& p) {
                                            ASSERT_NE(browserStatuses(p), nullptr);
                                        }}});
    world.net.server->settings.adminForceSafeBrowserSetup = false;
}

}  // namespace
}  // namespace kelvaro::testing
