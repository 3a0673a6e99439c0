// The trusted contacts of an open vault as the program shows them: the tab, empty and with a
// contact and a pending invitation, its menus, the new-contact pages, the questions before a
// backup is entrusted or handed back, and the forgotten-password block of the vault's password
// page in each of its states.
#include "app/screenshot_worlds.h"

#include "gui/pages/contacts/forgotten_password_config.h"

#include <QPushButton>

#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Returns null when the tab can't be reached, so contactTile passes the null on and the scenes
// assert on the result before they use it.
ContactListView* contactsTab(RunningProgram& p) {
    chooseTab(p, VaultTab::contacts);
    // The contacts' statuses, which the server gives, are in.
    p.passTime();
    return tabBody<ContactListView>(p);
}

TrustedContactTile* contactTile(RunningProgram& p, const QString& name) {
    auto* tab = contactsTab(p);
    return tab ? tab->tileOf(name) : nullptr;
}

// A failed ASSERT leaves only this helper, not the scene that called it. That is why the steps
// after a helper check again for the page or dialog they need.
void openContactMenu(RunningProgram& p, const QString& name) {
    auto* tile = contactTile(p, name);
    ASSERT_NE(tile, nullptr) << name.toStdString();
    ASSERT_NE(tile->menuButton(), nullptr);
    QTest::mouseClick(tile->menuButton(), Qt::LeftButton);
    settle();
}

// From the tab's add menu: 0 scan an invitation code, 1 generate an invitation.
void addContact(RunningProgram& p, int entry) {
    auto* tab = contactsTab(p);
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(tab->addMenu(), nullptr);
    const auto entries = tab->addMenu()->findChildren<QToolButton*>();
    // The entry is counted from 0 and must be below the number of buttons found: with two entries,
    // 0 and 1 pass and 2 fails here instead of reading past the end of the list.
    ASSERT_LT(entry, entries.size());
    QTest::mouseClick(entries[entry], Qt::LeftButton);
    p.passTime();
}

// Bruno's menu for Anna: that entry chosen.
void chooseForAnna(RunningProgram& p, const char* entry) {
    openContactMenu(p, QStringLiteral("Anna"));
    // The entry is named by its translation id, which qtTrId turns into the text the menu shows,
    // so the scenes hold no wording that a change of translation would break.
    chooseInMenu(qtTrId(entry));
    p.passTime();
}

// The vault's password page, from its settings.
PersonalForgottenPasswordConfig* forgottenPasswordBlock(RunningProgram& p) {
    auto* settings = openVaultSettings(p);
    if (!settings) return nullptr;
    settings->passwordRow()->tap();
    if (!pageShown<VaultPassword>(p)) return nullptr;
    p.passTime();
    // The block is searched for at any depth under the page, and the result is null if the page
    // has none. A block that is found says nothing of its state: the scenes get one for Carla,
    // Anna and Bruno alike, and only its buttons tell the states apart.
    return p.current<VaultPassword>()->findChild<PersonalForgottenPasswordConfig*>();
}

TEST(Screenshots, TheTrustedContactsOfAnOpenVault) {
    FurnishedShots<PersoWorld> shots;
    // A fatal failure while the shots are set up does not end the test by itself. It is asked for
    // here, before the world is used by the scenes.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;

    // Carla has no contact.
    shootScenes(world.carla, kOpenedWithItsPassword,
                {
                    {QStringLiteral("contacts-empty"), [](RunningProgram& p) { ASSERT_NE(contactsTab(p), nullptr); }},
                    {QStringLiteral("contacts-forgotten-cannot-activate"),
                     [](RunningProgram& p) { ASSERT_NE(forgottenPasswordBlock(p), nullptr); }},
                });

    // None of these scenes confirms a dialog. The deactivation scene in particular stops at its
    // question, so Anna's procedure stays activated.
    const std::vector<Scene> annas{
        {QStringLiteral("contacts-list"), [](RunningProgram& p) { ASSERT_NE(contactsTab(p), nullptr); }},
        {QStringLiteral("contacts-add-menu"),
         [](RunningProgram& p) {
             auto* tab = contactsTab(p);
             ASSERT_NE(tab, nullptr);
             QTest::mouseClick(tab->addButton(), Qt::LeftButton);
             settle();
         }},
        {QStringLiteral("contacts-tile-menu"), [](RunningProgram& p) { openContactMenu(p, QStringLiteral("Bruno")); }},
        {QStringLiteral("contacts-tile-menu-pending"),
         [](RunningProgram& p) { openContactMenu(p, QStringLiteral("Eric")); }},
        {QStringLiteral("contacts-new"),
         [](RunningProgram& p) {
             addContact(p, 1);
             ASSERT_NE(pageShown<NewContactScreen>(p), nullptr);
         }},
        {QStringLiteral("contacts-new-name-taken"),
         [](RunningProgram& p) {
             addContact(p, 1);
             auto* page = pageShown<NewContactScreen>(p);
             ASSERT_NE(page, nullptr);
             // Bruno is already one of Anna's contacts, the one whose tile menu is opened in a
             // scene above. The name is checked only on Next, so typing it is not enough to get
             // the error.
             QTest::keyClicks(page->contactNameField(), QStringLiteral("Bruno"));
             QTest::mouseClick(page->nextButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("contacts-scan-refused"),
         [](RunningProgram& p) {
             addContact(p, 0);
             auto* page = pageShown<NewContactScanScreen>(p);
             ASSERT_NE(page, nullptr);
             QTest::keyClicks(page->codeField(), QStringLiteral("b3c5a2f1-Xk29Lm7-p8Rt4Wz2"));
             QTest::mouseClick(page->validateButton(), Qt::LeftButton);
             p.passTime();
         }},
        {QStringLiteral("contacts-forgotten-activated"),
         [](RunningProgram& p) { ASSERT_NE(forgottenPasswordBlock(p), nullptr); }},
        {QStringLiteral("contacts-forgotten-deactivation-dialog"),
         [](RunningProgram& p) {
             auto* block = forgottenPasswordBlock(p);
             ASSERT_NE(block, nullptr);
             // Calling front() on an empty container is undefined, so a block with no deactivate
             // button has to stop the scene before the click.
             ASSERT_FALSE(block->deactivateButtons().empty());
             QTest::mouseClick(block->deactivateButtons().front(), Qt::LeftButton);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
    };
    shootScenes(world.anna, kOpenedWithItsPassword, annas);

    // Bruno keeps Anna's backups and has entrusted her with none of his.
    const std::vector<Scene> brunos{
        {QStringLiteral("contacts-entrust-dialog"),
         [](RunningProgram& p) {
             // This entry suits Bruno because he has entrusted Anna with nothing yet. The question
             // is left unanswered, which keeps that true for the not-activated and picker scenes
             // further down.
             chooseForAnna(p, "contacts_entrust_data_backup");
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("contacts-identity-dialog"),
         [](RunningProgram& p) {
             chooseForAnna(p, "contacts_menu_data_code");
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        // Asked once the contact's identity is confirmed.
        {QStringLiteral("contacts-version-dialog"),
         [](RunningProgram& p) {
             chooseForAnna(p, "contacts_menu_password_code");
             auto* identity = dialogOnTop<ConfirmationDialog>(p);
             ASSERT_NE(identity, nullptr);
             QTest::mouseClick(identity->confirmButton(), Qt::LeftButton);
             // Both questions can be ConfirmationDialogs, so asking for that type alone could find
             // the identity question still on top. The wait ends when exactly one dialog is left
             // and it is another one. The old pointer is only compared, never followed, since its
             // dialog may be gone by then.
             ASSERT_TRUE(spinUntil([&] {
                 settle();
                 return p.dialogs().count() == 1 && p.dialogs().top() != identity;
             }));
         }},
        {QStringLiteral("contacts-forgotten-not-activated"),
         [](RunningProgram& p) { ASSERT_NE(forgottenPasswordBlock(p), nullptr); }},
        {QStringLiteral("contacts-picker"),
         [](RunningProgram& p) {
             auto* block = forgottenPasswordBlock(p);
             ASSERT_NE(block, nullptr);
             // The activate button goes with the state where nobody keeps the backup. The scene
             // ends with the picker open and no contact chosen, so nothing is entrusted.
             QTest::mouseClick(block->activateButton(), Qt::LeftButton);
             ASSERT_NE(dialogOnTop<TrustedContactPicker>(p), nullptr);
         }},
    };
    shootScenes(world.bruno, kOpenedWithItsPassword, brunos);
}

}  // namespace
}  // namespace kelvaro::testing
