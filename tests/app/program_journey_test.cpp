// A user's first session with the program as main() composes it: a vault created and given a
// password, an account added and its address opened, a one-time-password link received, the
// session locked from outside the vault screen, and the clipboard kept or cleared as the vault's
// preference says, across a restart.
#include "app/running_program.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/session/session_stories.h"
#include "gui/controls/password_field.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

TEST(ProgramJourney, AFirstSessionThroughThePagesOfTheRunningProgram) {
    ProgramWorld world;
    {
        RunningProgram p(world);
        ASSERT_TRUE(p.start());
        ASSERT_NE(p.current<VaultListScreen>(), nullptr);

        // A vault, whose page proposes a password: defined, and confirmed by a toast.
        createVaultWithPassword(p, QStringLiteral("Home"));
        p.passTime();

        // An account with an address, which the tile opens in the browser.
        addAccount(p, QStringLiteral("Mailbox"), QStringLiteral("https://mail.example.test/login"),
                   QStringLiteral("ann@example.test"), QStringLiteral("first-Secret-81"));
        InternetAccountTileContent* content = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (content = expandedAccount(p, QStringLiteral("Mailbox"))) != nullptr; }));
        auto* open =
            buttonWithToolTip(content->card(AccountCardKind::link), QStringLiteral("Open this url in browser"));
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !world.launcher->opened.isEmpty(); }));
        EXPECT_EQ(world.launcher->opened, QList<QUrl>{QUrl(QStringLiteral("https://mail.example.test/login"))});
        EXPECT_TRUE(p.reporter->reports.empty());

        // A one-time-password link: the vault is chosen on its page, and the creation page of
        // that vault opens prefilled with the link's key.
        p.links->receive(QUrl(QStringLiteral("otpauth://totp/Shop:bob@shop.test?secret=JBSWY3DPEHPK3PXP&issuer=Shop")));
        ChooseVaultToUnlock* choice = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (choice = p.current<ChooseVaultToUnlock>()) != nullptr; }));
        ASSERT_EQ(choice->rows().size(), 1u);
        QTest::mouseClick(choice->rows().front(), Qt::LeftButton);
        InternetAccountCreationScreen* creation = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (creation = p.current<InternetAccountCreationScreen>()) != nullptr; }));
        EXPECT_FALSE(creation->form()->totpRow()->isHidden());
        EXPECT_EQ(creation->form()->titleField()->text(), QStringLiteral("Shop"));
        EXPECT_EQ(creation->form()->loginField()->text(), QStringLiteral("bob@shop.test"));
        // Above the vault screen of the chosen vault.
        EXPECT_EQ(p.navigator().pageCount(), 3);
        EXPECT_NE(p.navigator().findChild<VaultScreen*>(), nullptr);

        // The session locks while the creation page shows: every vault locks and the vault list
        // is the page shown.
        runTask(storySetShouldAutolockWithSession(p.program->environment(), true));
        runTask(world.platformChannel.sendToProgram(QStringLiteral("platformSessionLock")));
        ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
        EXPECT_EQ(p.navigator().pageCount(), 1);
        EXPECT_FALSE(
            p.environment().personalVault(vaultIndexOf(p.environment().vaultListOrchestrator->value().front()))->isUnlocked());

        // The secure clipboard (the preference of a new vault) clears a copied password after its
        // time to live; with the preference off, the copy stays.
        unlock(p);
        copyPassword(p, QStringLiteral("Mailbox"));
        EXPECT_FALSE(keptAfterTimeToLive(p, QStringLiteral("first-Secret-81")));
        runTask(p.program->clipboardPreference().changePref(false));
        copyPassword(p, QStringLiteral("Mailbox"));
        EXPECT_TRUE(keptAfterTimeToLive(p, QStringLiteral("first-Secret-81")));
        QTest::mouseClick(p.current<VaultScreen>()->lockButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
        // Nothing of the session is reported, not even a lock that ends the backups' refresh the
        // unlock started in the background.
        EXPECT_TRUE(p.reporter->reports.empty()) << p.reporter->reports.front().storyName.toStdString();
    }

    // After a restart the vault's preference is read again when it opens.
    RunningProgram again(world);
    ASSERT_TRUE(again.start());
    QGuiApplication::clipboard()->clear();
    unlock(again);
    copyPassword(again, QStringLiteral("Mailbox"));
    EXPECT_TRUE(keptAfterTimeToLive(again, QStringLiteral("first-Secret-81")));
}

// Each opening of a vault screen runs the rating request after its first frame; not being a
// store install, the program asks nothing and counts nothing.
TEST(ProgramJourney, TheVaultScreenAsksForARatingOnlyWhereAStoreCouldTakeIt) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    // The story logs to the device's reporter.
    ASSERT_TRUE(spinUntil([&] { return p.engineReporter->logs.contains(QStringLiteral("storyRequestReviewOnce")); }));
    settle();
    EXPECT_EQ(p.dialogs().count(), 0);
    EXPECT_FALSE(runTask(AppRatingPersistor(p.environment().settings).get()));
    EXPECT_TRUE(p.engineReporter->reports.empty());
    EXPECT_TRUE(p.reporter->reports.empty());
}

}  // namespace
}  // namespace kelvaro
