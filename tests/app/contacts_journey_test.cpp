// Two people, each with the program on a device of their own over the same servers, become
// trusted contacts from the contacts tab; one entrusts the other with backups, and a code the
// contact generates restores the vault on a new device and replaces a forgotten password. A
// contact is renamed and deleted; the forgotten-password procedure is switched off and on from
// the vault password page.
#include "app/running_program.h"

#include "business_logic/stories/setup/perso_vault_recovery_stories.h"
#include "gui/controls/buttons.h"
#include "gui/pages/contacts/contact_code_pages.h"
#include "gui/pages/contacts/contact_list_view.h"
#include "gui/pages/contacts/forgotten_password_config.h"
#include "gui/pages/contacts/new_contact_screens.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/vault_password.h"
#include "gui/pages/settings/vault_settings.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/vault/vault_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

const QString kContactsNewPassword = QStringLiteral("Battery-Staple-77");

// Clicks the contacts segment on each call, even if that tab is already shown. It gives null when
// the current page is not the vault screen or its body is not the contact list, so code that polls
// can call it while pages are still changing.
ContactListView* contactsTab(RunningProgram& p) {
    auto* screen = p.current<VaultScreen>();
    if (!screen) return nullptr;
    for (auto* segment : screen->segments())
        if (segment->tab() == VaultTab::contacts) QTest::mouseClick(segment, Qt::LeftButton);
    return dynamic_cast<ContactListView*>(screen->body());
}

// The entry of the tile's menu with that text, triggered.
void chooseInMenu(TrustedContactTile* tile, const QString& text) {
    // The entry must match the text exactly and be enabled: a greyed entry with the right text
    // counts as absent and fails. FAIL leaves only this helper, so the caller goes on to its next
    // wait.
    ASSERT_NE(tile, nullptr);
    QMenu* menu = tile->buildMenu();
    for (QAction* action : menu->actions())
        if (action->text() == text && action->isEnabled()) {
            // The action is triggered directly, without showing the menu. Returning straight after
            // it means that at most one entry is triggered, even if two had the same text.
            action->trigger();
            settle();
            return;
        }
    FAIL() << "no entry " << text.toStdString();
}

// Waits until the top dialog is a D and gives null if that never happens. The result of spinUntil
// can be dropped because the pointer itself tells the outcome. A D lying under another dialog is
// not found.
template <typename D>
D* dialog(RunningProgram& p) {
    D* found = nullptr;
    spinUntil([&] { return (found = dynamic_cast<D*>(p.dialogs().top())) != nullptr; });
    return found;
}

// Accepts whichever ConfirmationDialog is on top, without reading its text, and does not wait for
// it to close. Callers follow it with the toast that shows the action was done.
void confirmDialog(RunningProgram& p) {
    auto* confirm = dialog<ConfirmationDialog>(p);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
}

// The toast is looked for before time is passed as well as after, so one that is already up is not
// lost by letting the clock run first. A toast that never comes is a non-fatal failure: the
// journey goes on.
void waitForToast(RunningProgram& p, const QString& text) {
    EXPECT_TRUE(spinUntil([&] {
        if (p.toastShown(text)) return true;
        p.passTime();
        return p.toastShown(text);
    })) << text.toStdString();
}

// Looks the tab up afresh on each pass, so it can be called right after a page closes or while the
// list is still filling. Gives null if no tile of that name appears.
TrustedContactTile* tileOf(RunningProgram& p, const QString& name) {
    TrustedContactTile* tile = nullptr;
    spinUntil([&] {
        auto* tab = contactsTab(p);
        return tab && (tile = tab->tileOf(name)) != nullptr;
    });
    return tile;
}

// Alice invites Bob; the invitation's code is what she hands him.
QString invite(ProgramWorld& alice) {
    // The program runs only for the length of this function; what it leaves in the world is what
    // Alice's next run starts from. ASSERT can't be used in a function that returns a value, so
    // each needed step is an EXPECT followed by a return of an empty code, which the tests check
    // for.
    RunningProgram p(alice);
    EXPECT_TRUE(p.start());
    unlock(p);
    auto* tab = contactsTab(p);
    EXPECT_NE(tab, nullptr);
    if (!tab) return {};
    // With no contact yet both warnings are on. entrust() expects both to be off once Bob keeps
    // the two backups.
    EXPECT_TRUE(tab->viewModel().state().showDataBackupWarning);
    EXPECT_TRUE(tab->viewModel().state().showPasswordBackupWarning);
    EXPECT_TRUE(tab->emptyLabel()->isVisible());
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    QTest::mouseClick(tab->addMenu()->findChildren<QToolButton*>().at(1), Qt::LeftButton);  // "Generate an invitation"
    auto* first = p.current<NewContactScreen>();
    EXPECT_NE(first, nullptr);
    if (!first) return {};
    // The name filled in for Alice is carried along: it appears as name=Home in both links below,
    // and Bob finds it in his name field when he accepts.
    EXPECT_EQ(first->myNameField()->text(), QStringLiteral("Home"));
    QTest::keyClicks(first->contactNameField(), QStringLiteral("Bob"));
    QTest::mouseClick(first->nextButton(), Qt::LeftButton);
    NewContactQRScreen* qr = nullptr;
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return (qr = p.current<NewContactQRScreen>()) != nullptr;
    }));
    if (!qr) return {};
    // Taken as a copy before Finish is clicked, since the code is needed after the page has gone.
    const QString code = qr->invitation().code;
    EXPECT_TRUE(qr->qrLink().startsWith(QStringLiteral("kelvaro://contact-protocol?name=Home&code=")));
    EXPECT_TRUE(
        qr->message().contains(QStringLiteral("https://app.kelvaro.test/contact-protocol?name=Home&code=") + code));
    QTest::mouseClick(qr->finishButton(), Qt::LeftButton);
    // Alice's list shows Bob as soon as she finishes, but as pending: he has not accepted yet.
    auto* bob = tileOf(p, QStringLiteral("Bob"));
    EXPECT_NE(bob, nullptr);
    if (bob) {
        EXPECT_TRUE(bob->pendingLabel() && bob->pendingLabel()->isVisible());
    }
    return code;
}

// Bob types the code and chooses the name Alice appears under.
void accept(ProgramWorld& bob, const QString& code) {
    // Needs a code from invite() made over the same servers. This function returns nothing, so it
    // can stop at the first failure with ASSERT; the tests then ask HasFatalFailure before going
    // on.
    RunningProgram p(bob);
    ASSERT_TRUE(p.start());
    unlock(p);
    auto* tab = contactsTab(p);
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    QTest::mouseClick(tab->addMenu()->findChildren<QToolButton*>().at(0), Qt::LeftButton);  // "Scan an invitation code"
    auto* scan = p.current<NewContactScanScreen>();
    ASSERT_NE(scan, nullptr);
    QTest::keyClicks(scan->codeField(), code);
    QTest::mouseClick(scan->validateButton(), Qt::LeftButton);
    NewContactSetNameScreen* name = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return (name = p.current<NewContactSetNameScreen>()) != nullptr;
    }));
    EXPECT_EQ(name->nameField()->text(), QStringLiteral("Home"));  // the inviter's name for the invitation
    // keyClicks adds to what the field holds, so without the clearing the contact would be named
    // something like HomeAlice and the toast and tile below would not be found.
    name->nameField()->clear();
    QTest::keyClicks(name->nameField(), QStringLiteral("Alice"));
    QTest::mouseClick(name->validateButton(), Qt::LeftButton);
    waitForToast(p, QStringLiteral("Trusted contact Alice added"));
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
    auto* alice = tileOf(p, QStringLiteral("Alice"));
    ASSERT_NE(alice, nullptr);
    // On the accepting side the contact is complete at once, so the tile has no pending label at
    // all. Alice's side stays pending until her program learns of the acceptance.
    EXPECT_EQ(alice->pendingLabel(), nullptr);
}

// Alice, once Bob's confirmation reached her, entrusts him with both backups.
void entrust(ProgramWorld& alice) {
    RunningProgram p(alice);
    ASSERT_TRUE(p.start());
    unlock(p);
    auto* bob = tileOf(p, QStringLiteral("Bob"));
    ASSERT_NE(bob, nullptr);
    // The tile found above may still be pending. Each pass lets time run and fetches the tile
    // again instead of keeping the old pointer, until the contact is no longer pending; the
    // entrusting steps start only then.
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        bob = tileOf(p, QStringLiteral("Bob"));
        return bob && !bob->contact()->invitationPending;
    }));
    chooseInMenu(bob, QStringLiteral("Entrust data backup"));
    confirmDialog(p);
    waitForToast(p, QStringLiteral("Encrypted copy of your data sent to Bob"));
    // The tile is looked up again after the first backup instead of reusing the earlier pointer.
    // This entry is followed by no confirmation, unlike the data backup, so the toast comes
    // straight after it.
    chooseInMenu(tileOf(p, QStringLiteral("Bob")), QStringLiteral("Send a backup of my master password"));
    waitForToast(p, QStringLiteral("Forgotten password procedure activated"));
    // The lines are compared as a whole list, in order: the heading first, then the data backup,
    // then the password backup. A tile showing only one of the two backups keeps the wait going.
    ASSERT_TRUE(spinUntil([&] {
        auto* tile = tileOf(p, QStringLiteral("Bob"));
        return tile && tile->subtitleLines() == QStringList{"My data", "My data backup", "My master password backup"};
    }));
    EXPECT_FALSE(contactsTab(p)->viewModel().state().showDataBackupWarning);
    EXPECT_FALSE(contactsTab(p)->viewModel().state().showPasswordBackupWarning);
}

// Bob hands one of Alice's backups back: the code of the page it opens.
QString handBack(ProgramWorld& bob, bool masterPassword) {
    // masterPassword picks the menu entry, whether the version question is expected, and the kind
    // of page. Bob may call this again for the other backup, as the first test does, because
    // handing one back does not remove it from his tile.
    RunningProgram p(bob);
    EXPECT_TRUE(p.start());
    unlock(p);
    TrustedContactTile* alice = nullptr;
    // Waits for both backups even when only one is to be handed back, because the tile's lines are
    // then compared with the full list.
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        alice = tileOf(p, QStringLiteral("Alice"));
        return alice && alice->contact()->iHaveHisDataBackup && alice->contact()->iHaveHisMasterPasswordBackup;
    }));
    if (!alice) return {};
    EXPECT_EQ(alice->subtitleLines(),
              (QStringList{"My contact's data", "Their data backup", "Their master password backup"}));
    chooseInMenu(alice, masterPassword ? QStringLiteral("Generate a master password recovery code")
                                       : QStringLiteral("Generate a data recovery code"));
    auto* identity = dialog<ConfirmationDialog>(p);
    EXPECT_NE(identity, nullptr);
    if (!identity) return {};
    EXPECT_EQ(identity->confirmButton()->text(), QStringLiteral("THIS IS ALICE, PROCEED"));
    QTest::mouseClick(identity->confirmButton(), Qt::LeftButton);
    // Only the master password code asks for the version of the other program. That question has
    // the same type as the identity question, so it is recognised by its button text; otherwise
    // the identity dialog could be taken for it while still on top.
    if (masterPassword) {
        ConfirmationDialog* version = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            version = dynamic_cast<ConfirmationDialog*>(p.dialogs().top());
            return version && version->confirmButton()->text() == QStringLiteral("7.4 or higher");
        }));
        if (!version) return {};
        QTest::mouseClick(version->confirmButton(), Qt::LeftButton);
    }
    ContactRestoreCodeScreen* page = nullptr;
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return (page = p.current<ContactRestoreCodeScreen>()) != nullptr;
    }));
    if (!page) return {};
    EXPECT_EQ(page->kind(), masterPassword ? ContactRestoreCodeScreen::Kind::masterPassword
                                           : ContactRestoreCodeScreen::Kind::dataBackup);
    const QString code = page->codeBlock()->codeLabel()->text();
    QTest::mouseClick(page->finishButton(), Qt::LeftButton);
    EXPECT_NE(p.current<VaultScreen>(), nullptr);
    return code;
}

// Stands in for the user in the restore story: runs the story's own check on the vault password,
// waits for it to finish, then answers with that password. The check is taken by value so that it
// lives as long as the suspended coroutine.
QCoro::Task<std::optional<QString>> typePassword(PasswordCheck check) {
    auto checked = check(kVaultPassword);
    co_await std::move(checked);
    co_return kVaultPassword;
}

// Answers at once, with nothing to wait for, and never with an empty optional.
QCoro::Task<std::optional<QString>> chooseNewPassword() {
    co_return kContactsNewPassword;
}

// Alice's and Bob's furnished programs over the same servers, and the code of the invitation
// Alice made for Bob (empty after a failure).
QString furnishBothAndInvite(ProgramWorld& alice, ProgramWorld& bob) {
    // A fatal failure inside furnish() returns only from furnish(), so it is asked for after each
    // call. Bob's world must already have been built on Alice's servers by the caller, or her code
    // would mean nothing to him.
    furnish(alice);
    if (::testing::Test::HasFatalFailure()) return {};
    furnish(bob);
    if (::testing::Test::HasFatalFailure()) return {};
    return invite(alice);
}

TEST(ContactsJourney, InviteAcceptEntrustAndRestoreWithTheContactsCodes) {
    ProgramWorld alice;
    // Bob has his own device but shares Alice's servers, which is how the invitation and the
    // backups pass between them. Declared after Alice, he is also destroyed before her.
    ProgramWorld bob(alice.servers);
    furnish(alice);
    ASSERT_FALSE(HasFatalFailure());
    furnish(bob);
    ASSERT_FALSE(HasFatalFailure());

    const QString code = invite(alice);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(code.isEmpty());
    accept(bob, code);
    ASSERT_FALSE(HasFatalFailure());
    entrust(alice);
    ASSERT_FALSE(HasFatalFailure());

    // Alice loses every device: a new one restores her vault with the data code Bob gives.
    const QString dataCode = handBack(bob, false);
    ASSERT_FALSE(dataCode.isEmpty());
    {
        // This world is not furnished: the device starts with no vault and shares only the
        // servers, so the restored vault can come only from Bob's code and what the servers hold.
        ProgramWorld newDevice(alice.servers);
        RunningProgram p(newDevice);
        ASSERT_TRUE(p.start());
        // Collecting the names, rather than setting a flag, makes the final comparison check that
        // one vault was created, once, and under the name asked for. The other callbacks fail the
        // test if they are called, except leave, which may be.
        QStringList created;
        SubmitPersoVaultRecoveryCodeCallbacks cb;
        cb.askPassword = typePassword;
        cb.created = [&](QString name) { created << name; };
        cb.leave = [] {};
        cb.nameTaken = [](QString) { ADD_FAILURE() << "name taken"; };
        cb.onError = [](StoryFailure) { ADD_FAILURE() << "restore failed"; };
        cb.onUnexpectedError = [] { ADD_FAILURE() << "restore failed"; };
        runTask(storySubmitPersoVaultRecoveryCode(p.program->environment(), dataCode, QStringLiteral("Restored"), cb));
        p.passTime();
        EXPECT_EQ(created, QStringList{"Restored"});
    }

    // Alice forgets her master password: the master-password code replaces it.
    const QString passwordCode = handBack(bob, true);
    ASSERT_FALSE(passwordCode.isEmpty());
    {
        RunningProgram p(alice);
        ASSERT_TRUE(p.start());
        // The story needs the index of the vault whose password is replaced. Alice's first vault
        // is taken from the list without unlocking it, as someone who forgot the password would
        // have to.
        const std::int64_t index = vaultIndexOf(p.environment().vaultListOrchestrator->value().front());
        int updated = 0;
        SubmitPersoPasswordForgottenCodeCallbacks cb;
        cb.askNewPassword = chooseNewPassword;
        cb.passwordUpdated = [&] { ++updated; };
        cb.openVault = [] {};
        cb.onError = [](StoryFailure) { ADD_FAILURE() << "reset failed"; };
        cb.onUnexpectedError = [] { ADD_FAILURE() << "reset failed"; };
        runTask(storySubmitPersoPasswordForgottenCode(p.program->environment(), passwordCode, index, cb));
        p.passTime();
        EXPECT_EQ(updated, 1);
        // unlock() is not called in this run, so finding the account shows that the story itself
        // opened the vault and that its content outlived the change of password.
        EXPECT_EQ(account(p, QStringLiteral("Mailbox")) != nullptr, true);
    }
}

// An invitation link: a malformed code is said to be so; a well-formed one asks for the vault
// that accepts it, which is unlocked, and its name page opens.
TEST(ContactsJourney, AnInvitationLinkOpensTheNamePageOfTheChosenVault) {
    ProgramWorld alice;
    ProgramWorld bob(alice.servers);
    const QString code = furnishBothAndInvite(alice, bob);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(code.isEmpty());

    RunningProgram p(bob);
    ASSERT_TRUE(p.start());
    // The malformed link goes first, so that finding no vault choice after its toast proves it was
    // refused before any vault was asked for.
    p.links->receive(QUrl(QStringLiteral("kelvaro://contact-protocol?code=ABCDEFGH-IJKLMNO-QRSTUVWX")));
    waitForToast(p, QStringLiteral("Invalid format"));
    EXPECT_EQ(p.current<ChooseVaultToUnlock>(), nullptr);

    p.links->receive(QUrl(QStringLiteral("kelvaro://contact-protocol?name=Home&code=") + code));
    ChooseVaultToUnlock* choice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (choice = p.current<ChooseVaultToUnlock>()) != nullptr; }));
    // Bob has one vault, so one row is expected. The check also guards front() below.
    ASSERT_EQ(choice->rows().size(), 1u);
    QTest::mouseClick(choice->rows().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())); }));
    QTest::keyClicks(prompt->passwordField()->field(), kVaultPassword);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    NewContactSetNameScreen* name = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return (name = p.current<NewContactSetNameScreen>()) != nullptr;
    }));
    EXPECT_EQ(name->nameField()->text(), QStringLiteral("Home"));
    name->nameField()->clear();
    QTest::keyClicks(name->nameField(), QStringLiteral("Alice"));
    QTest::mouseClick(name->validateButton(), Qt::LeftButton);
    waitForToast(p, QStringLiteral("Trusted contact Alice added"));
    EXPECT_NE(tileOf(p, QStringLiteral("Alice")), nullptr);
    // Even the malformed link must be handled as an ordinary mistake: nothing may have been sent
    // to the reporter during the whole run.
    EXPECT_TRUE(p.reporter->reports.empty());
}

TEST(ContactsJourney, RenameDeleteAndTheForgottenPasswordProcedureOffAndOn) {
    ProgramWorld alice;
    ProgramWorld bob(alice.servers);
    const QString code = furnishBothAndInvite(alice, bob);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(code.isEmpty());
    accept(bob, code);
    ASSERT_FALSE(HasFatalFailure());
    entrust(alice);
    ASSERT_FALSE(HasFatalFailure());

    RunningProgram p(alice);
    ASSERT_TRUE(p.start());
    unlock(p);

    // The vault password page: Bob keeps the backup; switched off, then on again.
    QTest::mouseClick(p.current<VaultScreen>()->settingsButton(), Qt::LeftButton);
    auto* settings = p.current<VaultSettingsScreen>();
    ASSERT_NE(settings, nullptr);
    settings->passwordRow()->tap();
    VaultPassword* passwordPage = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (passwordPage = p.current<VaultPassword>()) != nullptr; }));
    // The same block is kept through the switching off and on, so the checks below also show that
    // it updates itself without the page being opened again.
    auto* block = passwordPage->findChild<PersonalForgottenPasswordConfig*>();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(block->holderNames(), QStringList{"Bob"});
    EXPECT_FALSE(block->addButton()->isVisible());  // every confirmed contact already keeps it
    QTest::mouseClick(block->deactivateButtons().front(), Qt::LeftButton);
    confirmDialog(p);
    waitForToast(p, QStringLiteral("Forgotten password procedure deactivated"));
    // The toast and the block are waited for separately: the toast alone does not show that the
    // block has changed its buttons.
    ASSERT_TRUE(spinUntil([&] { return block->activateButton()->isVisible(); }));
    EXPECT_TRUE(block->holderNames().isEmpty());
    QTest::mouseClick(block->activateButton(), Qt::LeftButton);
    auto* picker = dialog<TrustedContactPicker>(p);
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->okButton()->isEnabled());
    // Bob is the only contact, so the list holds one row and index 0 is the only choice. OK stays
    // disabled until it is made.
    ASSERT_EQ(picker->list()->count(), 1);
    picker->list()->setCurrentIndex(0);
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    waitForToast(p, QStringLiteral("Forgotten password procedure activated"));
    ASSERT_TRUE(spinUntil([&] { return block->holderNames() == QStringList{"Bob"}; }));
    // Two pages lie over the vault screen, the password page and the settings, so it takes two
    // pops to get back to where the contacts tab can be reached.
    p.navigator().pop();
    p.navigator().pop();
    ASSERT_NE(p.current<VaultScreen>(), nullptr);

    // Renamed, then deleted.
    chooseInMenu(tileOf(p, QStringLiteral("Bob")), QStringLiteral("Edit name"));
    auto* rename = dialog<TextEditDialog>(p);
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->field()->text(), QStringLiteral("Bob"));
    // Without the clearing, the typed text would be added to the old name, giving something like
    // BobBobby.
    rename->field()->clear();
    QTest::keyClicks(rename->field(), QStringLiteral("Bobby"));
    QTest::mouseClick(rename->saveButton(), Qt::LeftButton);
    waitForToast(p, QStringLiteral("Contact updated"));
    ASSERT_NE(tileOf(p, QStringLiteral("Bobby")), nullptr);

    chooseInMenu(tileOf(p, QStringLiteral("Bobby")), QStringLiteral("Delete"));
    confirmDialog(p);
    waitForToast(p, QStringLiteral("Contact deleted"));
    // The tab is tested for null before its tiles are read, and the wait allows for a list that
    // empties after the toast. With the last contact gone, the empty label from the start of
    // invite() is back.
    ASSERT_TRUE(spinUntil([&] { return contactsTab(p) && contactsTab(p)->tiles().empty(); }));
    EXPECT_TRUE(contactsTab(p)->emptyLabel()->isVisible());
}

}  // namespace
}  // namespace kelvaro::testing
