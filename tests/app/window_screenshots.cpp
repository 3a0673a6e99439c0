// What comes over the pages of the window, shot over the page it comes over: the banners of a
// vault not saved, the update, rating and support dialogs, the tray's menu, the questions after an
// import and before a browser is let go, the account picker of a one-time-password link; and the
// pro vault's devices tab while it loads, its set-up address and the unlock prompt's countdown.
#include "app/screenshot_worlds.h"

#include "foundation/async.h"
#include "gui/app_updates/app_update_dialog.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/pages/browser_extension/browser_extension_pages.h"
#include "gui/pages/import/import_platform.h"
#include "gui/pages/master_password/password_dialog.h"
#include "gui/pages/settings/global_settings.h"
#include "gui/shell/shell_frame.h"
#include "gui/support/support_dialogs.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

void lock(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultScreen>()->lockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
    p.passTime();
}

// A question the program asks through a story, left waiting for its answer.
void ask(QCoro::Task<bool> question) {
    detach(std::move(question), QStringLiteral("screenshot"));
    settle();
}

// The version that the update server names, optional or required.
void offerUpdate(RunningProgram& p, bool blocking) {
    showAppUpdateDialog(p.dialogs(), {QStringLiteral("6.0.0"), QStringLiteral("6.1.0"), blocking}, [] {});
    settle();
}

// The tray's menu as the system opens it on a right click, near the window's corner.
void openTrayMenu(RunningProgram& p) {
    QMenu* menu = p.program->frame()->tray()->menu();
    ASSERT_NE(menu, nullptr);
    menu->ensurePolished();
    const QSize size = menu->sizeHint();
    menu->popup(
        p.window->mapToGlobal(QPoint(p.window->width() - size.width() - 16, p.window->height() - size.height() - 16)));
    settle();
}

TEST(Screenshots, WhatComesOverThePagesOfAPersonalVault) {
    FurnishedShots<PersoWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const std::vector<Scene> scenes{
        {QStringLiteral("vault-not-saved-banner"),
         [](RunningProgram& p) { p.environment().indicators->vaultSaveFailing().setValue(true); },
         [](RunningProgram& p) { p.environment().indicators->vaultSaveFailing().setValue(false); }},
        // What could not be saved is told once the vault is locked.
        {QStringLiteral("vault-changes-lost-banner"),
         [](RunningProgram& p) {
             lock(p);
             p.environment().indicators->vaultChangesLostAtLock().setValue({QStringLiteral("Home")});
         },
         [](RunningProgram& p) { p.environment().indicators->vaultChangesLostAtLock().setValue({}); }},
        {QStringLiteral("app-update-available"), [](RunningProgram& p) { offerUpdate(p, false); }},
        {QStringLiteral("app-update-blocking"), [](RunningProgram& p) { offerUpdate(p, true); }},
        {QStringLiteral("tray-menu"), [](RunningProgram& p) { openTrayMenu(p); }},
        // The file just imported into the vault.
        {QStringLiteral("import-delete-question"),
         [](RunningProgram& p) { ask(askDeleteImportedFile(&p.navigator())); }},
        // Asked over the extensions' dialog, whose browser row was tapped.
        {QStringLiteral("browser-disconnect-question"),
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultScreen>()->browserExtensionButton(), Qt::LeftButton);
             ASSERT_TRUE(spinUntil([&] { return p.dialogs().count() == 1; }));
             p.passTime();
             ask(showDisconnectConfirmation(&p.navigator(), QStringLiteral("Mozilla Firefox")));
         }},
        // A one-time-password link that more than one account of the vault may take.
        {QStringLiteral("dialog-account-picker"),
         [](RunningProgram& p) {
             std::vector<std::shared_ptr<const InternetAccountState>> accounts;
             for (const char* name : {"Mailbox", "Bookshop"})
                 if (auto found = account(p, QString::fromLatin1(name))) accounts.push_back(found);
             ASSERT_EQ(accounts.size(), 2u);
             p.dialogs().show(new InternetAccountPicker(std::move(accounts)));
             settle();
         }},
        // From the program's settings, reached from the vault list.
        {QStringLiteral("support-dialog"),
         [](RunningProgram& p) {
             lock(p);
             QTest::mouseClick(p.current<VaultListScreen>()->settingsButton(), Qt::LeftButton);
             auto* settings = pageShown<SettingsScreen>(p);
             ASSERT_NE(settings, nullptr);
             QTest::mouseClick(settings->list()->supportRow(), Qt::LeftButton);
             ASSERT_NE(dialogOnTop<SupportInfoDialog>(p), nullptr);
             p.passTime();
         }},
    };
    shootScenes(world.anna, kOpenedWithItsPassword, scenes);
}

TEST(Screenshots, WhatComesOverThePagesOfAProVault) {
    FurnishedShots<ProWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const Opening opening = proOpening(world);
    const std::vector<Scene> scenes{
        // The address a new device of the account is set up with, from the devices tab.
        {QStringLiteral("dialog-url"),
         [](RunningProgram& p) {
             chooseTab(p, VaultTab::devices);
             p.passTime();
             auto* tab = tabBody<ProDeviceListView>(p);
             ASSERT_NE(tab, nullptr);
             QTest::mouseClick(tab->addButton(), Qt::LeftButton);
             ASSERT_NE(dialogOnTop<UrlDialog>(p), nullptr);
         }},
    };
    shootScenes(world.world, opening, scenes);

    // The list of the account's devices asked for again, as after a device is renamed or revoked,
    // and not answered yet.
    shootScenes(
        world.world, opening,
        {{QStringLiteral("devices-pro-loading"),
          [](RunningProgram& p) {
              chooseTab(p, VaultTab::devices);
              p.world.network.transport.delay("get-authorized-devices", std::chrono::minutes(1));
              detach(p.environment().deviceStates->fetchProDevices(), QStringLiteral("screenshot"));
              auto* tab = tabBody<ProDeviceListView>(p);
              ASSERT_NE(tab, nullptr);
              ASSERT_TRUE(spinUntil([&] {
                  return std::holds_alternative<ProDevicesLoading>(p.environment().deviceStates->proDevicesResult());
              }));
              settle();
          },
          // The answer comes in while the program that asked still runs.
          [](RunningProgram& p) {
              p.world.network.timers->advance(std::chrono::minutes(1));
              EXPECT_TRUE(spinUntil([&] {
                  return !std::holds_alternative<ProDevicesLoading>(p.environment().deviceStates->proDevicesResult());
              }));
          }}});
}

// After too many wrong passwords the company's server blocks the account: the unlock prompt counts
// down to the next try.
TEST(Screenshots, TheCountdownOfABlockedProAccount) {
    FurnishedShots<ProWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    shootEach(QStringLiteral("next-retry-timer"), [&](const Shot& shot) {
        startOnTheHour(world.world);
        RunningProgram p(world.world);
        Localization::instance().setLanguage(shot.language);
        EXPECT_TRUE(startPro(p, world));
        p.window->resize(shot.size);
        settle();
        auto* list = p.current<VaultListScreen>();
        EXPECT_NE(list, nullptr);
        if (!list || list->tiles().empty()) return grabWithPopups(*p.window);
        QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
        UnlockPasswordDialog* prompt = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())); }));
        if (!prompt) return grabWithPopups(*p.window);
        // The prompt counts down on the computer's own clock.
        const DateTime nextTry = sharedSystemClock()->now().toUtc().addSeconds(125);
        p.world.network.transport.forceStatus(
            "authenticate", 403, QStringLiteral(R"({"error":"blocked","nextRetryDate":"%1"})").arg(nextTry.toIso()));
        QTest::keyClicks(prompt->passwordField()->field(), QStringLiteral("not-her-password"));
        QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
        // The fake timers stand still meanwhile: the countdown would run out.
        EXPECT_TRUE(spinUntil([&] { return prompt->countdown() != nullptr; }))
            << p.reporter->logs.join('\n').right(1500).toStdString();
        settle();
        return grabWithPopups(*p.window);
    });
}

}  // namespace
}  // namespace kelvaro::testing
