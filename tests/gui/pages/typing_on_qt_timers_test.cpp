// The forms typed into as a person types them, a few keys and then a pause, with the pages and
// the window on Qt's timers as in the program: the pause lets each field's own timer fire (the
// strength estimate, the search) while its page is on screen. Under the sanitizers a callback
// that frees what it runs on fails here, where the fake timers would hide it.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/controls/password_field.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_form_view_model.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/credentials/credentials_view_model.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/master_password/master_password_strength_widget.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/elements/element_stories.h"
#include "gui/gui_test_support.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

struct QtTimersFlow {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<ProgramPages> pages;
    std::unique_ptr<TestWindow> window;

    QtTimersFlow() {
        const WindowServices shown;
        ProgramPages::Options options;
        options.environment = device.env;
        options.window = shown;
        options.timers = &qtTimerFactory();
        options.elementServices = completeElementServices(options.elementServices);
        pages = ProgramPages::create(options);
        window = std::make_unique<TestWindow>([this] { return pages->vaultListScreen(); }, &qtTimerFactory(), shown);
    }

    // A new personal vault named through the creation page; its page's proposal of a password
    // is left open.
    ConfirmationDialog* createVault(const QStringList& nameBursts) {
        QTest::mouseClick(current<VaultListScreen>(*window)->addVaultButton(), Qt::LeftButton);
        QTest::mouseClick(current<CreateVaultScreen>(*window)->nextButton(), Qt::LeftButton);
        QTest::mouseClick(current<CreatePersoVaultScreen>(*window)->nextButton(), Qt::LeftButton);
        auto* virgin = current<CreateVirginVaultScreen>(*window);
        if (!virgin) return nullptr;
        for (const auto& burst : nameBursts) {
            QTest::keyClicks(virgin->nameField(), burst);
            settle();
        }
        virgin->termsCheckBox()->click();
        QTest::mouseClick(virgin->nextButton(), Qt::LeftButton);
        ConfirmationDialog* proposal = nullptr;
        spinUntil([&] {
            return current<VaultScreen>(*window) != nullptr &&
                   (proposal = dynamic_cast<ConfirmationDialog*>(window->dialogs().top()));
        });
        return proposal;
    }
    std::shared_ptr<const InternetAccountState> account(const QString& name) {
        for (const auto& account : device.env->vaultListStates->internetAccountListState.value())
            if (account->name == name) return account.account;
        return nullptr;
    }
    CredentialsView* credentials() {
        auto* screen = current<VaultScreen>(*window);
        return screen ? screen->findChild<CredentialsView*>() : nullptr;
    }
    void openAddEntry(AddMenuEntry entry) {
        auto* footer = credentials()->footer();
        QTest::mouseClick(footer->addButton(), Qt::LeftButton);
        settle();
        const auto entries = credentials()->actions().addEntries();
        const auto found = std::find(entries.begin(), entries.end(), entry);
        ASSERT_NE(found, entries.end());
        ASSERT_NE(footer->addMenu(), nullptr);
        QTest::mouseClick(footer->addMenu()->findChildren<QToolButton*>().at(found - entries.begin()), Qt::LeftButton);
    }
};

// Types each burst into the master password, then waits out the pause after it: until the
// strength bar shows its estimate of what stands in the field.
void typeIntoMasterPassword(CreateMasterPasswordScreen* screen, const QStringList& bursts) {
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.toStdString());
        QTest::keyClicks(screen->passwordField()->field(), burst);
        const auto expected = screen->viewModel().strengthOf(screen->passwordField()->field()->text());
        ASSERT_TRUE(spinUntil([&] {
            return screen->viewModel().state().strength == expected &&
                   screen->strengthWidget()->score() == expected.score;
        }));
    }
}

// The same for the account form, whose view-model tells of the estimate after the pause; a
// password of a usual length is weighed as it is typed, with no pause to wait out.
void typeIntoAccountPassword(InternetAccountForm* form, const QStringList& bursts) {
    QSignalSpy changes(&form->viewModel(), &InternetAccountFormViewModel::changed);
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.toStdString());
        QTest::keyClicks(form->passwordField(), burst);
        if (form->passwordField()->text().size() <= InternetAccountFormViewModel::kWeighedAtOnce) continue;
        const auto typed = changes.count();
        ASSERT_TRUE(spinUntil([&] { return changes.count() > typed; }));
    }
}

TEST(TypingOnQtTimers, AVaultIsNamedGivenAPasswordLockedAndUnlocked) {
    QtTimersFlow f;
    auto* proposal = f.createVault({QStringLiteral("Fa"), QStringLiteral("mily")});
    ASSERT_NE(proposal, nullptr);
    QTest::mouseClick(proposal->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return current<CreateMasterPasswordScreen>(*f.window) != nullptr; }));
    const auto index = vaultIndexOf(f.device.env->vaultListOrchestrator->value().front());
    auto vault = f.device.vault(index);
    EXPECT_EQ(vault->publicDescription().name, QStringLiteral("Family"));

    // The strength shows after each pause; the repeat field has no bar and waits for nothing.
    auto* choose = current<CreateMasterPasswordScreen>(*f.window);
    typeIntoMasterPassword(choose, {QStringLiteral("C"), QStringLiteral("orrect-Hor"), QStringLiteral("se-42")});
    EXPECT_GE(choose->strengthWidget()->score(), 2);
    for (const auto& burst : {QStringLiteral("Correct-"), QStringLiteral("Horse-42")}) {
        QTest::keyClicks(choose->repeatField()->field(), burst);
        settle();
    }
    QTest::mouseClick(choose->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(
        spinUntil([&] { return current<VaultScreen>(*f.window) != nullptr && vault->password().hasPassword(); }));
    EXPECT_TRUE(vault->password().checkPassword(QStringLiteral("Correct-Horse-42")));

    // Locked, then unlocked through the password prompt: a wrong password first.
    QTest::mouseClick(current<VaultScreen>(*f.window)->lockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return current<VaultListScreen>(*f.window) != nullptr && !vault->isUnlocked(); }));
    QTest::mouseClick(current<VaultListScreen>(*f.window)->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(f.window->dialogs().top())); }));
    for (const auto& burst : {QStringLiteral("Correct-"), QStringLiteral("Horse")}) {
        QTest::keyClicks(prompt->passwordField()->field(), burst);
        settle();
    }
    QTest::mouseClick(prompt->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !prompt->errorText().isEmpty(); }));
    EXPECT_FALSE(vault->isUnlocked());
    // The refused text is selected: typing replaces it.
    EXPECT_EQ(prompt->passwordField()->field()->selectedText(), QStringLiteral("Correct-Horse"));
    for (const auto& burst : {QStringLiteral("Correct-Horse"), QStringLiteral("-42")}) {
        QTest::keyClicks(prompt->passwordField()->field(), burst);
        settle();
    }
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return current<VaultScreen>(*f.window) != nullptr && vault->isUnlocked(); }));
}

TEST(TypingOnQtTimers, AnAccountIsCreatedAFolderAddedAndTheAccountFound) {
    QtTimersFlow f;
    auto* proposal = f.createVault({QStringLiteral("Home")});
    ASSERT_NE(proposal, nullptr);
    QTest::mouseClick(proposal->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return f.credentials() != nullptr && f.window->dialogs().count() == 0; }));

    // The creation form weighs a long password after each pause; nothing typed is lost.
    f.openAddEntry(AddMenuEntry::account);
    auto* creation = current<InternetAccountCreationScreen>(*f.window);
    ASSERT_NE(creation, nullptr);
    auto* form = creation->form();
    QTest::keyClicks(form->titleField(), QStringLiteral("Mail"));
    settle();
    QTest::keyClicks(form->titleField(), QStringLiteral("box"));
    QTest::keyClicks(form->loginField(), QStringLiteral("me@example.com"));
    typeIntoAccountPassword(form, {QStringLiteral("p"), QStringLiteral("assword")});
    EXPECT_FALSE(form->warningRow()->isHidden());
    EXPECT_FALSE(form->warningLabel()->text().isEmpty());
    typeIntoAccountPassword(
        form, {QStringLiteral("-Xq7#Lm2"), QStringLiteral("!v-and-a-passphrase-tail"), QStringLiteral("-of-words")});
    EXPECT_TRUE(form->warningRow()->isHidden());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return current<VaultScreen>(*f.window) != nullptr && f.account("Mailbox"); }));
    EXPECT_EQ(f.account("Mailbox")->login, QStringLiteral("me@example.com"));
    EXPECT_EQ(f.account("Mailbox")->password, QStringLiteral("password-Xq7#Lm2!v-and-a-passphrase-tail-of-words"));

    // A folder named in its dialog.
    f.openAddEntry(AddMenuEntry::folder);
    FolderCreationDialog* folderDialog = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (folderDialog = dynamic_cast<FolderCreationDialog*>(f.window->dialogs().top())); }));
    QTest::keyClicks(folderDialog->nameField(), QStringLiteral("Bi"));
    settle();
    QTest::keyClicks(folderDialog->nameField(), QStringLiteral("lls"));
    QTest::mouseClick(folderDialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& folder : f.device.env->vaultListStates->folderListState.value())
            if (folder->name == QStringLiteral("Bills")) return true;
        return false;
    }));

    // The search runs once the pause after the last key has passed.
    runTask(storyAddInternetAccount(f.device.env, {"Blog", "me", "pw-1", std::nullopt, "0_0", std::nullopt, {}}, {}));
    const auto shows = [&](const QString& name) {
        for (const auto& row : f.credentials()->viewModel().rows())
            if (row.element && row.element->name == name) return true;
        return false;
    };
    ASSERT_TRUE(spinUntil([&] { return shows("Blog") && shows("Mailbox"); }));
    auto* search = f.credentials()->footer()->field();
    QTest::keyClicks(search, QStringLiteral("ma"));
    settle();
    QTest::keyClicks(search, QStringLiteral("il"));
    ASSERT_TRUE(spinUntil([&] { return !shows("Blog"); }));
    EXPECT_TRUE(shows("Mailbox"));
}

}  // namespace
}  // namespace kelvaro
