// The elements of an open vault as the program shows them: an account's tile open (its cards,
// its one-time code, its password history, its note and the question over an insecure address),
// the account and secure-code pages from the add menu, a row's menu and a link, the
// one-time-password key page, and the import page with the export steps of other managers.
#include "app/import_page.h"
#include "app/screenshot_worlds.h"

#include "gui/controls/buttons.h"
#include "gui/pages/account_tile/account_tile_wiring.h"
#include "gui/pages/account_tile/password_history.h"
#include "gui/pages/account_tile/totp_card.h"
#include "gui/pages/import/export_password_from_another_manager_dialog.h"
#include "gui/pages/import/import_credentials_screen.h"
#include "gui/pages/import/password_manager_card.h"
#include "gui/pages/secure_code/secure_code_screens.h"
#include "gui/pages/totp/new_totp_scan_screen.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Brings an open vault into one state after another and has it pictured, with assertions that the
// wanted page, dialog or tile was reached. The helpers navigate as a user would, through tiles,
// row menus and the add menu, and return null or raise a fatal failure when a step is missed. The
// first test lists named scenes, each a function working on a running program, and hands them to
// shootScenes with one furnished world. They count on entries that world must hold, such as "Cloud
// console", "Mailbox", "Router" and "Front door". The second test builds a fresh world per shot,
// because its picture depends on the clock.
InternetAccountTileContent* openAccount(RunningProgram& p, const QString& name) {
    InternetAccountTileContent* content = nullptr;
    // A timeout leaves the pointer null, which is how callers learn that the account was not found
    // or did not open.
    spinUntil([&] { return (content = expandedAccount(p, name)) != nullptr; });
    settle();
    return content;
}

// The first of the card's buttons of that kind.
template <typename Button = QToolButton>
Button* buttonOf(InternetAccountTileContent* content, AccountCardKind card) {
    // Null content is accepted so that the result of openAccount can be passed straight in; a
    // missing account, card or button all end as a null button.
    QWidget* widget = content ? content->card(card) : nullptr;
    if (!widget) return nullptr;
    // The search goes through the card's nested children and also matches classes derived from the
    // asked type, so a narrower type is given when a particular button is wanted.
    const auto buttons = widget->findChildren<Button*>();
    return buttons.empty() ? nullptr : buttons.front();
}

void clickCardButton(RunningProgram& p, const QString& account, AccountCardKind card) {
    auto* button = buttonOf(openAccount(p, account), card);
    // This leaves the helper only. A scene that calls it goes on and fails at its own check of the
    // dialog.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    p.passTime();
}

// From the credentials' add menu: 0 an account, 1 a secure code.
void add(RunningProgram& p, int entry) {
    // On a failure this returns before any time passes. As nothing is returned, callers find out
    // by the page they wait for not being shown.
    ASSERT_NO_FATAL_FAILURE(chooseAddEntry(credentials(p)->footer(), entry));
    p.passTime();
}

// Opens a new account page from entry 0 of the add menu. The form belongs to that page, so it is
// usable only while the page lives.
InternetAccountForm* newAccountForm(RunningProgram& p) {
    add(p, 0);
    auto* page = pageShown<InternetAccountCreationScreen>(p);
    return page ? page->form() : nullptr;
}

// The form's "Add a field" menu, and its entry at that position chosen.
void addField(AddFieldButton* button, int entry) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    ASSERT_NE(button->menu(), nullptr);
    // Positions count the menu's actions as they are, separators included. As used below, 0 adds
    // an address row, 1 adds the note and 2 leads to the one-time-password key page.
    const auto actions = button->menu()->actions();
    ASSERT_LT(entry, actions.size());
    // Triggering does not close the popup, so it is closed by hand; left open, it would stay over
    // the form.
    actions[entry]->trigger();
    button->menu()->close();
    settle();
}

// The key page is reached through a new account's form, so a form that fails to open gives null
// here before its menu is touched.
NewTotpScanScreen* totpPage(RunningProgram& p) {
    auto* form = newAccountForm(p);
    if (!form) return nullptr;
    addField(form->addFieldButton(), 2);
    return pageShown<NewTotpScanScreen>(p);
}

void edit(RunningProgram& p, const QString& name) {
    openRowMenu(p, name, false);
    // The entry is picked by its text, asked for at this moment through the trailing call, rather
    // than by a fixed English string.
    chooseInMenu(credentialActionText(CredentialAction::edit)());
    p.passTime();
}

// The import page, from the add menu.
ImportCredentialsScreen* importPage(RunningProgram& p) {
    // The position is searched in the list the credentials offer instead of being fixed: if the
    // import came third, add would receive 2. When it is not offered, the result is null and no
    // menu is opened.
    const auto entries = credentials(p)->actions().addEntries();
    const auto entry = std::find(entries.begin(), entries.end(), AddMenuEntry::importCredentials);
    if (entry == entries.end()) return nullptr;
    add(p, int(entry - entries.begin()));
    return pageShown<ImportCredentialsScreen>(p);
}

// The export steps of the password manager whose card holds that name.
void showExportSteps(RunningProgram& p, const QString& manager) {
    auto* page = importPage(p);
    ASSERT_NE(page, nullptr);
    for (auto* card : page->cards()) {
        // Part of the title is enough, and the first matching card wins.
        if (!card->title().contains(manager)) continue;
        QTest::mouseClick(card, Qt::LeftButton);
        ASSERT_NE(dialogOnTop<ExportPasswordFromAnotherManagerDialog>(p), nullptr);
        // Returns at once: the failure after the loop is meant only for the case where no card
        // matched, and the list need not be walked once a dialog covers the page.
        return;
    }
    FAIL() << "no card for " << manager.toStdString();
}

TEST(Screenshots, TheElementsOfAnOpenVault) {
    FurnishedShots<PersoWorld> shots;
    // A fatal failure raised while the world was being furnished does not stop this test by
    // itself, so it is checked before any scene is shot.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;

    // The functions capture nothing and take what they need from the program they are given, so a
    // scene does not depend on what an earlier one left in local variables.
    const std::vector<Scene> scenes{
        {QStringLiteral("account-tile-owner"),
         [](RunningProgram& p) { ASSERT_NE(openAccount(p, QStringLiteral("Cloud console")), nullptr); }},
        {QStringLiteral("account-tile-strong"),
         [](RunningProgram& p) { ASSERT_NE(openAccount(p, QStringLiteral("Mailbox")), nullptr); }},
        {QStringLiteral("password-history"),
         [](RunningProgram& p) {
             auto* content = openAccount(p, QStringLiteral("Mailbox"));
             ASSERT_NE(content, nullptr);
             // Checked apart from the tile, so that a failure tells a tile that did not open from
             // one that has no history button.
             ASSERT_NE(content->historyButton(), nullptr);
             QTest::mouseClick(content->historyButton(), Qt::LeftButton);
             ASSERT_NE(pageShown<PasswordHistory>(p), nullptr);
         }},
        {QStringLiteral("account-tile-note-dialog"),
         [](RunningProgram& p) {
             clickCardButton(p, QStringLiteral("Cloud console"), AccountCardKind::note);
             ASSERT_NE(dialogOnTop<NoteDialog>(p), nullptr);
         }},
        {QStringLiteral("account-tile-insecure-link"),
         [](RunningProgram& p) {
             clickCardButton(p, QStringLiteral("Router"), AccountCardKind::link);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("account-form-new-empty"), [](RunningProgram& p) { ASSERT_NE(newAccountForm(p), nullptr); }},
        {QStringLiteral("account-form-new-filled"),
         [](RunningProgram& p) {
             auto* form = newAccountForm(p);
             ASSERT_NE(form, nullptr);
             QTest::keyClicks(form->titleField(), QStringLiteral("Ba"));
             QTest::keyClicks(form->loginField(), QStringLiteral("anna"));
             QTest::keyClicks(form->passwordField(), QStringLiteral("password1"));
             // A new form already has one address row, so this needs no menu entry; the note typed
             // below does.
             QTest::keyClicks(form->urlRows().front().field, QStringLiteral("https://bank.example.com"));
             addField(form->addFieldButton(), 1);
             QTest::keyClicks(form->noteField(), QStringLiteral("Joint account"));
             QTest::mouseClick(form->revealButton(), Qt::LeftButton);
             // Moves the focus back to the title, so that the picture does not depend on which
             // field or button was used last.
             form->titleField()->setFocus();
             p.passTime();
         }},
        // A weak and a strong password being typed: the advice on the weak one lies over the
        // fields under it, which stay where they were.
        {QStringLiteral("account-form-new-weak"),
         [](RunningProgram& p) {
             auto* form = newAccountForm(p);
             ASSERT_NE(form, nullptr);
             QTest::keyClicks(form->titleField(), QStringLiteral("Bank"));
             // In front, so that the password field holds the focus as it is typed in.
             p.window->activateWindow();
             QApplication::setActiveWindow(p.window.get());
             // Activation may take effect only after events are processed, and a field cannot hold
             // the focus before its window is active.
             ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == p.window.get(); }));
             // Revealed before the password field is clicked, so that the click on the field is
             // the last thing to move the focus.
             QTest::mouseClick(form->revealButton(), Qt::LeftButton);
             QTest::mouseClick(form->passwordField(), Qt::LeftButton);
             QTest::keyClicks(form->passwordField(), QStringLiteral("Password1"));
             p.passTime();
             EXPECT_TRUE(form->passwordField()->hasFocus());
             // On failure, the printed value shows whether the view model believed the password
             // field had the focus.
             EXPECT_TRUE(form->suggestionBlock()->isVisible()) << form->viewModel().state().passwordFocused;
         }},
        {QStringLiteral("account-form-new-strong"),
         [](RunningProgram& p) {
             auto* form = newAccountForm(p);
             ASSERT_NE(form, nullptr);
             QTest::keyClicks(form->titleField(), QStringLiteral("Bank"));
             // Unlike the previous scene, the window is not brought to the front here, so nothing
             // is asserted about the focus.
             form->passwordField()->setFocus();
             QTest::keyClicks(form->passwordField(), QStringLiteral("tq7#Vw-harbour-Lemon-93"));
             QTest::mouseClick(form->revealButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("account-form-new-errors"),
         [](RunningProgram& p) {
             auto* form = newAccountForm(p);
             ASSERT_NE(form, nullptr);
             // A second address, mistyped, and a third left empty.
             addField(form->addFieldButton(), 0);
             addField(form->addFieldButton(), 0);
             // One row from the start plus the two just added.
             ASSERT_EQ(form->urlRows().size(), 3u);
             // The space inside the host is the mistake. Nothing else is typed in this form, so
             // the first and third rows are still empty when it is saved.
             QTest::keyClicks(form->urlRows()[1].field, QStringLiteral("https://bank example.com"));
             QTest::mouseClick(form->saveButton(), Qt::LeftButton);
             p.passTime();
         }},
        // An "otpauth" link received while the vault is open.
        {QStringLiteral("account-form-new-from-link"),
         [](RunningProgram& p) {
             p.links->receive(QUrl(QStringLiteral("otpauth://totp/ACME:alice?secret=JBFHX9CSUMMI2IFV&issuer=ACME")));
             // The vault it goes to.
             auto* choice = pageShown<ChooseVaultToUnlock>(p);
             // The vault has to be chosen even though one is already open; the creation page is
             // expected only after that choice.
             ASSERT_NE(choice, nullptr);
             QTest::mouseClick(choice->rows().front(), Qt::LeftButton);
             ASSERT_NE(pageShown<InternetAccountCreationScreen>(p), nullptr);
             p.passTime();
         }},
        {QStringLiteral("account-form-edition"),
         [](RunningProgram& p) {
             edit(p, QStringLiteral("Cloud console"));
             ASSERT_NE(pageShown<InternetAccountEditionScreen>(p), nullptr);
         }},
        {QStringLiteral("totp-setup"), [](RunningProgram& p) { ASSERT_NE(totpPage(p), nullptr); }},
        {QStringLiteral("totp-setup-typed"),
         [](RunningProgram& p) {
             auto* page = totpPage(p);
             ASSERT_NE(page, nullptr);
             // Typed but not validated, so the page is pictured with the key still in its field.
             QTest::keyClicks(page->keyField(), QStringLiteral("JBFHX9CSUMMI2IFVJBFHX9CSUMMI2IFV"));
             p.passTime();
         }},
        {QStringLiteral("totp-setup-refused"),
         [](RunningProgram& p) {
             auto* page = totpPage(p);
             ASSERT_NE(page, nullptr);
             // The final 0 is what makes the key wrong: the base32 alphabet has the letters A to Z
             // and the digits 2 to 7 only.
             QTest::keyClicks(page->keyField(), QStringLiteral("JBSWY3DPEHPK3PX0"));
             QTest::mouseClick(page->validateButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("totp-setup-required"),
         [](RunningProgram& p) {
             auto* page = totpPage(p);
             ASSERT_NE(page, nullptr);
             // Validated with the field untouched, to show the message for a missing key.
             QTest::mouseClick(page->validateButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("secure-code-new"),
         [](RunningProgram& p) {
             add(p, 1);
             ASSERT_NE(pageShown<SecureCodeCreationScreen>(p), nullptr);
         }},
        {QStringLiteral("secure-code-new-refused"),
         [](RunningProgram& p) {
             add(p, 1);
             auto* page = pageShown<SecureCodeCreationScreen>(p);
             ASSERT_NE(page, nullptr);
             // Saved without anything typed, which is what brings up the form's errors.
             QTest::mouseClick(page->form()->saveButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("secure-code-edition"),
         [](RunningProgram& p) {
             edit(p, QStringLiteral("Front door"));
             ASSERT_NE(pageShown<SecureCodeEditionScreen>(p), nullptr);
         }},
        {QStringLiteral("import-credentials"), [](RunningProgram& p) { ASSERT_NE(importPage(p), nullptr); }},
        // Its foot: the column names a hand-made file must use.
        {QStringLiteral("import-credentials-columns"),
         [](RunningProgram& p) {
             auto* page = importPage(p);
             ASSERT_NE(page, nullptr);
             auto* scroll = page->findChild<QScrollArea*>();
             ASSERT_NE(scroll, nullptr);
             // The maximum is read when the scroll bar is set, so the foot is reached whatever the
             // window size or the length of the text.
             scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
         }},
        // A file the import refuses as a whole: the toast says why.
        {QStringLiteral("import-refused-file"),
         [](RunningProgram& p) {
             const QString path = p.world.dir.file(QStringLiteral("table.xlsx"));
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Plain comma-separated text under a spreadsheet's extension.
             file.write("name,password\nDoor,1234\n");
             // Closed before the import, so that the buffered bytes are on disk when the file is
             // read.
             file.close();
             importThroughPage(p, importPage(p), path);
             ASSERT_TRUE(spinUntil([&] { return !p.toasts().empty(); }));
             p.passTime();
         }},
        {QStringLiteral("import-help-chrome-desktop"),
         [](RunningProgram& p) { showExportSteps(p, QStringLiteral("Chrome")); }},
        {QStringLiteral("import-help-firefox"),
         [](RunningProgram& p) { showExportSteps(p, QStringLiteral("Firefox")); }},
        {QStringLiteral("secure-code-tile"),
         [](RunningProgram& p) {
             const int row = rowOf(p, QStringLiteral("Front door"), false);
             // The row number is negative when no entry has that name, and it must not reach
             // geometryOf.
             ASSERT_GE(row, 0);
             auto* list = credentials(p)->list();
             // The click goes to the viewport at the centre of the row's tap area, since the list
             // gives a row's position as a geometry.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).tap.center());
             ASSERT_TRUE(spinUntil([&] { return list->expandedWidget() != nullptr; }));
         }},
    };
    shootScenes(world.anna, kOpenedWithItsPassword, scenes);
}

// The one-time code of an account, shown at a fixed time in a world of its own for each shot: the
// code and its countdown are the same on every run.
TEST(Screenshots, TheOneTimeCodeOfAnOpenAccount) {
    const ProgramTheme theme;
    shootEach(QStringLiteral("account-tile-revealed-code"), [](const Shot& shot) {
        ProgramWorld world;
        furnish(world);
        // A null image is what the early returns give back. ASSERT macros need a function
        // returning nothing, so this lambda uses EXPECT with explicit returns instead.
        QImage image;
        if (::testing::Test::HasFatalFailure()) return image;
        {
            // A first program adds the account and is closed at the end of the block; the pictured
            // one then starts on the same world and finds the account stored there.
            RunningProgram p(world);
            EXPECT_TRUE(p.start());
            unlock(p);
            runTask(storyAddInternetAccount(p.program->environment(),
                                            {QStringLiteral("Cloud console"),
                                             QStringLiteral("anna.martin"),
                                             QStringLiteral("Harvest-Quill-Ember-40"),
                                             std::nullopt,
                                             QStringLiteral("0_0"),
                                             TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV")),
                                             {QStringLiteral("https://console.example.com/login")}},
                                            {}));
            p.passTime();
        }
        // Set before the second program is built, so that its widgets are created in the shot's
        // language.
        Localization::instance().setLanguage(shot.language);
        RunningProgram p(world);
        EXPECT_TRUE(p.start());
        p.window->resize(shot.size);
        settle();
        unlock(p);
        auto* content = openAccount(p, QStringLiteral("Cloud console"));
        EXPECT_NE(content, nullptr);
        if (!content) return image;
        // A missing reveal button is not a failure here; the password would simply stay hidden in
        // the picture.
        if (auto* reveal = buttonOf<ObscureTextButton>(content, AccountCardKind::password))
            QTest::mouseClick(reveal, Qt::LeftButton);
        auto* totp = content->findChild<TotpCard*>();
        EXPECT_NE(totp, nullptr);
        if (!totp) return image;
        // Set as late as possible, after the unlocking and opening that may move the clock, and
        // just before the code is generated. With the usual period of 30 seconds, 12 are gone and
        // 18 are left on the countdown.
        world.network.clock->set(DateTime::local(2026, 6, 1, 10, 0, 12));
        QTest::mouseClick(totp->generateButton(), Qt::LeftButton);
        // Only settles between looks and does not call passTime, so that waiting does not move the
        // countdown away from the chosen instant.
        EXPECT_TRUE(spinUntil([&] {
            settle();
            return !totp->shownCode().isEmpty();
        }));
        settle();
        // Taken while the program is still alive; the image is declared outside and outlives the
        // window.
        image = grabWithPopups(*p.window);
        return image;
    });
}

}  // namespace
}  // namespace kelvaro::testing
