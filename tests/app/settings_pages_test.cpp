// The settings pages as the running program opens them: the vault screen's settings button and
// the vault list's corner button push them, and what is changed there reaches the rest of the
// program (the auto-lock timer, the copies, the export, the language of every open page).
#include "app/running_program.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/controls/buttons.h"
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/settings/settings_dialogs.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/vault_password.h"
#include "gui/pages/settings/vault_settings.h"
#include "gui/shell/shell_frame.h"
#include "gui/support/support_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;
using std::chrono::seconds;

// From the vault list: the vault unlocked, then its settings page.
VaultSettingsScreen* openVaultSettings(RunningProgram& p) {
    unlock(p);
    auto* screen = p.current<VaultScreen>();
    if (!screen || !screen->settingsButton()->isVisible()) return nullptr;
    QTest::mouseClick(screen->settingsButton(), Qt::LeftButton);
    settle();
    return p.current<VaultSettingsScreen>();
}

// From the vault list: the program's settings, then the support dialog.
SupportInfoDialog* openSupportDialog(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultListScreen>()->settingsButton(), Qt::LeftButton);
    auto* settings = p.current<SettingsScreen>();
    if (!settings) return nullptr;
    QTest::mouseClick(settings->list()->supportRow(), Qt::LeftButton);
    SupportInfoDialog* support = nullptr;
    spinUntil([&] { return (support = dynamic_cast<SupportInfoDialog*>(p.dialogs().top())) != nullptr; });
    return support;
}

bool vaultUnlocked(RunningProgram& p) {
    const auto vault =
        p.environment().personalVault(vaultIndexOf(p.environment().vaultListOrchestrator->value().front()));
    return vault && vault->isUnlocked();
}

class SettingsPages : public ::testing::Test {
protected:
    void SetUp() override {
        furnish(world);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(p.start());
    }
    void TearDown() override { Localization::instance().setLanguage(Language::en); }

    ProgramWorld world;
    RunningProgram p{world};
};

TEST_F(SettingsPages, TheChosenAutolockDelayLocksTheVaultAfterItAndNotBefore) {
    auto* page = openVaultSettings(p);
    ASSERT_NE(page, nullptr);
    QComboBox* box = page->autolockBox();
    const int oneMinute = box->findText(QStringLiteral("1min"));
    ASSERT_GE(oneMinute, 0);
    box->setCurrentIndex(oneMinute);
    emit box->activated(oneMinute);
    ASSERT_TRUE(spinUntil([&] { return p.environment().autolockDelayStates->autolockDelayNotifier.value() == 60; }));

    // The delay runs while the window is out of sight.
    p.window->hide();
    ASSERT_TRUE(spinUntil([&] { return !p.environment().isAppVisibleNotifier->value(); }));
    p.world.network.timers->advance(seconds(59));
    settle();
    EXPECT_TRUE(vaultUnlocked(p));
    EXPECT_NE(p.current<VaultSettingsScreen>(), nullptr);
    p.world.network.timers->advance(seconds(1));
    EXPECT_TRUE(spinUntil([&] { return !vaultUnlocked(p); }));
    // Back on the vault list, not on a page of the locked vault.
    EXPECT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr && p.navigator().pageCount() == 1; }));
    EXPECT_TRUE(p.reporter->reports.empty());
}

TEST_F(SettingsPages, WithTheSecureClipboardTurnedOffTheNextCopyStays) {
    auto* page = openVaultSettings(p);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->secureClipboardSwitch()->isChecked());
    QTest::mouseClick(page->secureClipboardSwitch(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !p.program->clipboardPreference().shouldUseSecureClipboardState().value(); }));
    p.navigator().pop();
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
    copyPassword(p, QStringLiteral("Mailbox"));
    EXPECT_TRUE(keptAfterTimeToLive(p, QStringLiteral("first-Secret-81")));
}

// The copy buttons of the code pages (devices, contacts) follow the same setting as the tiles.
TEST_F(SettingsPages, ACopyButtonFollowsTheSecureClipboardSettingOfTheVault) {
    auto* page = openVaultSettings(p);
    ASSERT_NE(page, nullptr);
    const QString code = QStringLiteral("K7QW2PXA-9TRBD4ZM-H3JCV8NE");
    const auto copyCode = [&] {
        ClipboardButton copy(
            code, [] { return QStringLiteral("Code"); }, true);
        copy.setParent(p.navigator().currentPage());
        copy.click();
        settle();
    };
    copyCode();
    EXPECT_FALSE(keptAfterTimeToLive(p, code));

    QTest::mouseClick(page->secureClipboardSwitch(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !p.program->clipboardPreference().shouldUseSecureClipboardState().value(); }));
    copyCode();
    EXPECT_TRUE(keptAfterTimeToLive(p, code));
    EXPECT_TRUE(p.reporter->reports.empty());
}

TEST_F(SettingsPages, TheVaultIsExportedAsCsvFromItsSettingsPage) {
    auto* page = openVaultSettings(p);
    ASSERT_NE(page, nullptr);
    page->exportRow()->tap();
    ExportFormatDialog* formats = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (formats = dynamic_cast<ExportFormatDialog*>(p.dialogs().top())) != nullptr; }));
    const auto csv = std::find_if(formats->entries().begin(), formats->entries().end(),
                                  [](const auto& entry) { return entry.first == ExportFormat::csv; });
    ASSERT_NE(csv, formats->entries().end());
    QTest::mouseClick(csv->second, Qt::LeftButton);

    // The save dialog over the window: the proposed name kept, in a folder of the test's.
    QFileDialog* save = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (save = p.window->findChild<QFileDialog*>()) != nullptr && save->isVisible(); }));
    save->setDirectory(p.world.dir.path());
    const QString path = save->selectedFiles().value(0);
    ASSERT_TRUE(path.startsWith(p.world.dir.path()) && path.endsWith(QStringLiteral(".csv"))) << path.toStdString();
    static_cast<QDialog*>(save)->accept();

    ASSERT_TRUE(spinUntil([&] { return QFile::exists(path); }));
    p.passTime();
    EXPECT_TRUE(p.toasts().empty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* expected : {"Mailbox", "ann@example.test", "first-Secret-81", "https://mail.example.test", "Blog"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(p.reporter->reports.empty());
}

// Every open page follows the language at once: the settings page on top, the vault screen and
// the vault list under it, and the shell's tray menu.
TEST_F(SettingsPages, OpenPagesAndTheShellSwitchToFrenchAndBack) {
    auto* page = openVaultSettings(p);
    ASSERT_NE(page, nullptr);
    auto* vaultScreen = p.navigator().findChild<VaultScreen*>();
    auto* vaultList = p.navigator().findChild<VaultListScreen*>();
    ASSERT_TRUE(vaultScreen && vaultList);
    QMenu* tray = p.program->frame()->tray()->menu();
    ASSERT_NE(tray, nullptr);
    ASSERT_FALSE(tray->actions().isEmpty());
    const auto autolockTitle = [&] {
        return static_cast<SettingsRow*>(page->autolockBox()->parentWidget())->title()->text();
    };

    struct Expected {
        Language language;
        const char* heading;
        const char* autolock;
        const char* vaultScreenSettings;
        const char* vaultListSettings;
        const char* quit;
    };
    const std::vector<Expected> languages = {
        {Language::fr, "Paramètres du coffre-fort", "Délai de verrouillage automatique", "Accéder aux paramètres",
         "Accéder aux paramètres généraux", "Quitter"},
        {Language::en, "Settings for vault", "Auto-lock delay", "Access settings", "Access global settings", "Quit"},
    };
    for (const auto& expected : languages) {
        SCOPED_TRACE(localeName(expected.language).toStdString());
        Localization::instance().setLanguage(expected.language);
        settle();
        EXPECT_TRUE(page->heading()->text().startsWith(QString::fromUtf8(expected.heading)));
        EXPECT_EQ(autolockTitle(), QString::fromUtf8(expected.autolock));
        EXPECT_EQ(vaultScreen->settingsButton()->toolTip(), QString::fromUtf8(expected.vaultScreenSettings));
        EXPECT_EQ(vaultList->settingsButton()->toolTip(), QString::fromUtf8(expected.vaultListSettings));
        EXPECT_EQ(tray->actions().front()->text(), QString::fromUtf8(expected.quit));
    }

    // The program's settings from the vault list, opened in French.
    Localization::instance().setLanguage(Language::fr);
    p.navigator().popToRoot();
    settle();
    QTest::mouseClick(p.current<VaultListScreen>()->settingsButton(), Qt::LeftButton);
    auto* settings = p.current<SettingsScreen>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->list()->supportRow()->title()->text(), QStringLiteral("Contacter le support"));
}

// "Contact support" from the program's settings: the context names this build's install type,
// a build from the sources, not the installer's.
TEST_F(SettingsPages, TheSupportContextNamesThisBuildsInstallType) {
    SupportInfoDialog* support = openSupportDialog(p);
    ASSERT_NE(support, nullptr);
    ASSERT_TRUE(spinUntil([&] { return support->contextLabel()->text().contains(QStringLiteral("Install type")); }));
    EXPECT_TRUE(support->contextLabel()->text().contains(QStringLiteral("\nInstall type: source\n")))
        << support->contextLabel()->text().toStdString();
}

// "Copy app logs" in the support dialog copies as the tiles do: with the open vault's
// secure-clipboard setting turned off, the logs stay in the clipboard.
TEST_F(SettingsPages, TheAppLogsAreCopiedWithTheSecureClipboardSettingOfTheVault) {
    auto* page = openVaultSettings(p);
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->secureClipboardSwitch(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !p.program->clipboardPreference().shouldUseSecureClipboardState().value(); }));
    p.navigator().popToRoot();
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
    ASSERT_FALSE(p.program->clipboardPreference().shouldUseSecureClipboardState().value());

    SupportInfoDialog* support = openSupportDialog(p);
    ASSERT_NE(support, nullptr);
    p.environment().localLogger->write(QStringLiteral("a line for the support"));
    const QString logs = runTask(p.environment().localLogger->getLogs());
    ASSERT_TRUE(logs.contains(QStringLiteral("a line for the support")));
    QTest::mouseClick(support->copyLogsButton(), Qt::LeftButton);
    EXPECT_TRUE(keptAfterTimeToLive(p, logs));
    EXPECT_TRUE(p.reporter->reports.empty());
}

// The vault password page, reached from the vault settings: a password is defined there (on a
// new vault that has none), and the page shows the password it now has.
TEST_F(SettingsPages, APasswordDefinedFromTheVaultPasswordPageShowsOnIt) {
    // The proposal to define a password is declined: the vault has none.
    createVault(p, QStringLiteral("Bare"), false);
    ASSERT_FALSE(HasFatalFailure());

    QTest::mouseClick(p.current<VaultScreen>()->settingsButton(), Qt::LeftButton);
    auto* settings = p.current<VaultSettingsScreen>();
    ASSERT_NE(settings, nullptr);
    settings->passwordRow()->tap();
    VaultPassword* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<VaultPassword>()) != nullptr; }));
    ASSERT_TRUE(page->defineButton()->isVisible());
    QTest::mouseClick(page->defineButton(), Qt::LeftButton);
    typeNewPassword(p);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultPassword>() == page; }));
    EXPECT_TRUE(spinUntil([&] { return page->editButton()->isVisible() && !page->defineButton()->isVisible(); }));
    EXPECT_TRUE(p.reporter->reports.empty());
}

}  // namespace
}  // namespace kelvaro
