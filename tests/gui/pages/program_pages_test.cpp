// The program's first path through its pages, against a simulated device: create a personal
// vault, accept its page's proposal of a password, see it listed, lock it, unlock it with a
// wrong then the right password.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "gui/controls/password_field.h"
#include "gui/gui_test_support.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/simulated_device.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Walks the pages in one window by mouse and keyboard and checks the outcome both on screen and in
// the simulated device's own state. Each test builds a fresh fixture, in which the pages are made
// over the device's environment and the window opens on the list page that they supply. Actions
// that finish later are awaited with spinUntil or settle before their effects are read. The
// members' order counts: the device is built on the network, and destruction runs backwards, from
// the window to the network.
struct ProgramFixture {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<ProgramPages> pages;
    std::unique_ptr<TestWindow> window;

    ProgramFixture() {
        const WindowServices shown;
        ProgramPages::Options options;
        options.environment = device.env;
        options.window = shown;
        options.timers = network.timers.get();
        options.elementServices = completeElementServices(options.elementServices);
        pages = ProgramPages::create(options);
        // The factory reads pages through this, so pages is set before the window is built, and
        // the fixture must stay where it is for as long as the window may call it.
        window = std::make_unique<TestWindow>([this] { return pages->vaultListScreen(); }, nullptr, shown);
    }
    // Null while another page is on top, which the tests use to wait for the return to the list.
    VaultListScreen* list() { return current<VaultListScreen>(*window); }
};

TEST(ProgramPages, CreateListLockAndUnlockAPersonalVault) {
    ProgramFixture f;
    auto& window = *f.window;
    ASSERT_NE(f.list(), nullptr);
    EXPECT_TRUE(f.list()->tiles().empty());
    EXPECT_FALSE(f.list()->welcomeLabel()->isHidden());

    // Add a vault → personal → a new empty vault.
    QTest::mouseClick(f.list()->addVaultButton(), Qt::LeftButton);
    auto* kind = current<CreateVaultScreen>(window);
    ASSERT_NE(kind, nullptr);
    QTest::mouseClick(kind->nextButton(), Qt::LeftButton);
    auto* way = current<CreatePersoVaultScreen>(window);
    ASSERT_NE(way, nullptr);
    QTest::mouseClick(way->nextButton(), Qt::LeftButton);
    auto* virgin = current<CreateVirginVaultScreen>(window);
    ASSERT_NE(virgin, nullptr);
    // Next needs both a name and the accepted terms; they are supplied in turn to show that the
    // name alone is not enough.
    EXPECT_FALSE(virgin->nextButton()->isEnabled());
    QTest::keyClicks(virgin->nameField(), QStringLiteral("Family"));
    EXPECT_FALSE(virgin->nextButton()->isEnabled());  // the terms are not accepted yet
    virgin->termsCheckBox()->click();
    ASSERT_TRUE(virgin->nextButton()->isEnabled());
    QTest::mouseClick(virgin->nextButton(), Qt::LeftButton);

    // The vault exists, the toast says so, and its page proposes a master password.
    ConfirmationDialog* proposal = nullptr;
    // Both conditions are needed, since the page and its dialog may not appear together; the &&
    // looks for the dialog only once the vault page is current.
    ASSERT_TRUE(spinUntil([&] {
        return current<VaultScreen>(window) != nullptr &&
               (proposal = dynamic_cast<ConfirmationDialog*>(window.dialogs().top()));
    }));
    EXPECT_EQ(toastTexts(*window.app), std::vector<QString>{QStringLiteral("Vault Family created")});
    QTest::mouseClick(proposal->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return current<CreateMasterPasswordScreen>(window) != nullptr; }));
    ASSERT_EQ(f.device.env->vaultListOrchestrator->value().size(), 1u);
    const auto index = vaultIndexOf(f.device.env->vaultListOrchestrator->value().front());
    auto vault = f.device.vault(index);
    // Creation leaves the vault open although no password has been chosen yet.
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_EQ(f.device.env->roots->currentVault.value()->index, index);

    auto* choose = current<CreateMasterPasswordScreen>(window);
    const QString password = QStringLiteral("Correct-Horse-42");
    QTest::keyClicks(choose->passwordField()->field(), password);
    QTest::keyClicks(choose->repeatField()->field(), password);
    QTest::keyClick(choose->repeatField()->field(), Qt::Key_Return);
    // The page change alone does not prove that the password was stored, so the wait covers both.
    ASSERT_TRUE(spinUntil([&] { return current<VaultScreen>(window) != nullptr && vault->password().hasPassword(); }));
    EXPECT_TRUE(vault->password().checkPassword(password));

    // Lock: back to the list, which shows the vault.
    QTest::mouseClick(current<VaultScreen>(window)->lockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return f.list() != nullptr && !vault->isUnlocked(); }));
    ASSERT_EQ(f.list()->tiles().size(), 1u);
    EXPECT_TRUE(f.list()->welcomeLabel()->isHidden());

    // Unlock: the prompt refuses a wrong password and opens with the right one.
    QTest::mouseClick(f.list()->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(window.dialogs().top())); }));
    QTest::keyClicks(prompt->passwordField()->field(), QStringLiteral("wrong-one"));
    QTest::mouseClick(prompt->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !prompt->errorText().isEmpty(); }));
    EXPECT_EQ(prompt->errorText(), QStringLiteral("Wrong password"));
    EXPECT_FALSE(vault->isUnlocked());

    // Replaces whatever is left of the refused text, which typing could extend instead.
    prompt->passwordField()->field()->setText(password);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return current<VaultScreen>(window) != nullptr; }));
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_EQ(window.dialogs().count(), 0);
    // The list and the vault page: unlocking put one page on top of the list, and none of the
    // creation pages is left beneath.
    EXPECT_EQ(window.navigator().pageCount(), 2);
}

TEST(ProgramPages, ANameAlreadyUsedIsRefusedBeforeAnythingIsCreated) {
    ProgramFixture f;
    f.device.createVault(QStringLiteral("Family"));
    auto* screen = dynamic_cast<CreateVirginVaultScreen*>(f.pages->createVirginVaultScreen());
    f.window->navigator().push(screen);
    QTest::keyClicks(screen->nameField(), QStringLiteral("Family"));
    EXPECT_EQ(screen->nameErrorLabel()->text(), QStringLiteral("Name \"Family\" is already used."));
    // With the terms accepted, the used name is the one thing left to hold back the submission by
    // Return.
    screen->termsCheckBox()->click();
    QTest::keyClick(screen->nameField(), Qt::Key_Return);
    // Gives a creation started by mistake time to show up; the expected count of 1 is the vault
    // made above.
    settle();
    EXPECT_EQ(f.device.env->vaultListOrchestrator->value().size(), 1u);
    EXPECT_EQ(current<CreateVirginVaultScreen>(*f.window), screen);
}

TEST(ProgramPages, DeletingAPersonalVaultAsksFirstAndRemovesItOnlyWhenConfirmed) {
    ProgramFixture f;
    f.device.createVault(QStringLiteral("Old"));
    settle();
    // Refusal comes first because it leaves the vault in place for the confirmed pass; the reverse
    // order would find no tile to act on.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        ASSERT_EQ(f.list()->tiles().size(), 1u);
        f.list()->tiles().front()->deleteAction()->trigger();
        ConfirmationDialog* question = nullptr;
        ASSERT_TRUE(
            spinUntil([&] { return (question = dynamic_cast<ConfirmationDialog*>(f.window->dialogs().top())); }));
        QTest::mouseClick(confirm ? question->confirmButton() : question->cancelButton(), Qt::LeftButton);
        // On refusal the list is non-empty from the start, so empty() == confirm holds at once and
        // the wait is really for the dialog to close. On confirmation it waits for the removal as
        // well.
        spinUntil(
            [&] { return f.device.env->vaultListOrchestrator->value().empty() == confirm && f.window->dialogs().count() == 0; });
        EXPECT_EQ(f.device.env->vaultListOrchestrator->value().size(), confirm ? 0u : 1u);
        EXPECT_TRUE(toastTexts(*f.window.get()->app).empty());
    }
    EXPECT_TRUE(f.list()->tiles().empty());
}

TEST(ProgramPages, EscapeGoesBackOnePageAndCancelGoesHome) {
    ProgramFixture f;
    auto& window = *f.window;
    // A field receives the keyboard focus only in an active window, and setFocus below depends on
    // that.
    window.app->activateWindow();
    QTest::mouseClick(f.list()->addVaultButton(), Qt::LeftButton);
    QTest::mouseClick(current<CreateVaultScreen>(window)->nextButton(), Qt::LeftButton);
    QTest::mouseClick(current<CreatePersoVaultScreen>(window)->nextButton(), Qt::LeftButton);
    auto* virgin = current<CreateVirginVaultScreen>(window);
    ASSERT_NE(virgin, nullptr);
    virgin->nameField()->setFocus();
    QTest::keyClick(virgin->nameField(), Qt::Key_Escape);
    settle();
    ASSERT_NE(current<CreatePersoVaultScreen>(window), nullptr);
    // Four pages were open, from the list to the name form; Escape removed one.
    EXPECT_EQ(window.navigator().pageCount(), 3);
    // The first click must take effect at once, because the next line already looks for the page
    // beneath; the two clicks bring the count from 3 to 1.
    QTest::mouseClick(current<CreatePersoVaultScreen>(window)->backButton(), Qt::LeftButton);
    QTest::mouseClick(current<CreateVaultScreen>(window)->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.list(), window.navigator().currentPage());
}

}  // namespace
}  // namespace kelvaro
