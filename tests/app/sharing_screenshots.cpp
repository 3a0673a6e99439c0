// Sharing in an open vault as the program shows it: a pro shared vault's accesses as an owner
// with two recipients ticked and their access-level question, the question before making one an
// owner, as its only owner, as a reader and
// when the server fails; the addition of colleagues with the company's addresses found, none and
// failing; what a blind recipient sees of an account and a code; a personal shared folder's
// contacts to invite, and its creation refused without a name.
#include "app/screenshot_worlds.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/pages/secure_code/secure_code_tile_content.h"
#include "gui/pages/sharing/access_level_dialog.h"
#include "gui/pages/sharing/perso_shared_vault_creation_form_dialog.h"
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_screen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

ProSharedVaultInfosScreen* accesses(RunningProgram& p, const QString& folder) {
    openAccesses(p, folder);
    auto* page = p.current<ProSharedVaultInfosScreen>();
    if (page)
        spinUntil([&] {
            p.passTime();
            return page->viewModel().state().status != ProSharedVaultInfosState::Status::loading;
        });
    return page;
}

// The recipients of "Team" with those addresses ticked.
ProSharedVaultInfosScreen* teamWithTicks(RunningProgram& p, const QStringList& emails) {
    auto* page = accesses(p, QStringLiteral("Team"));
    if (!page) return nullptr;
    // A tick renders the page again: the rows are read first.
    std::vector<std::int64_t> ids;
    for (const auto& group : page->viewModel().state().groups)
        for (const auto& row : group.rows)
            if (emails.contains(row.email)) ids.push_back(row.id);
    EXPECT_EQ(ids.size(), std::size_t(emails.size()));
    for (const std::int64_t id : ids) {
        EXPECT_NE(page->checkBox(id), nullptr);
        if (auto* box = page->checkBox(id)) box->click();
        settle();
    }
    settle();
    return page;
}

ProSharedVaultRecipientAdditionScreen* addition(RunningProgram& p) {
    auto* page = accesses(p, QStringLiteral("Team"));
    if (!page) return nullptr;
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    return pageShown<ProSharedVaultRecipientAdditionScreen>(p);
}

void typeSearch(RunningProgram& p, ProSharedVaultRecipientAdditionScreen* page, const QString& text) {
    QTest::keyClicks(page->searchField(), text);
    p.passTime();
}

void expand(RunningProgram& p, const QString& name) {
    int row = -1;
    ASSERT_TRUE(spinUntil([&] { return (row = rowOf(p, name, false)) >= 0; })) << name.toStdString();
    auto* list = credentials(p)->list();
    list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).tap.center());
    ASSERT_TRUE(spinUntil([&] { return list->expandedWidget() != nullptr; }));
    settle();
}

void clearFaults(RunningProgram& p) {
    p.world.network.transport.clearFaults();
}

TEST(Screenshots, SharingInAnOpenProVault) {
    FurnishedShots<ProWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const Opening opening = proOpening(world);
    const std::vector<Scene> scenes{
        {QStringLiteral("pro-shared-vault-accesses"),
         [](RunningProgram& p) {
             ASSERT_NE(teamWithTicks(p, {kEddy, kBill}), nullptr);
         }},
        {QStringLiteral("pro-access-level-dialog"),
         [](RunningProgram& p) {
             auto* page = teamWithTicks(p, {kEddy, kBill});
             ASSERT_NE(page, nullptr);
             ASSERT_NE(page->editButton(), nullptr);
             QTest::mouseClick(page->editButton(), Qt::LeftButton);
             ASSERT_TRUE(spinUntil([&] {
                 settle();
                 return p.dialogs().count() == 1;
             }));
         }},
        // Eddy is to be made an owner: the question before it.
        {QStringLiteral("pro-make-owner-question"),
         [](RunningProgram& p) {
             auto* page = teamWithTicks(p, {kEddy});
             ASSERT_NE(page, nullptr);
             ASSERT_NE(page->editButton(), nullptr);
             QTest::mouseClick(page->editButton(), Qt::LeftButton);
             auto* levels = dialogOnTop<AccessLevelDialog>(p);
             ASSERT_NE(levels, nullptr);
             QTest::mouseClick(levels->choice(EditAccessLevelResult::owner), Qt::LeftButton);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("pro-shared-vault-accesses-last-owner"),
         [](RunningProgram& p) { ASSERT_NE(accesses(p, QStringLiteral("Projects")), nullptr); }},
        {QStringLiteral("pro-shared-vault-accesses-reader"),
         [](RunningProgram& p) { ASSERT_NE(accesses(p, QStringLiteral("Handbook")), nullptr); }},
        {QStringLiteral("pro-shared-vault-accesses-error"),
         [](RunningProgram& p) {
             p.world.network.transport.forceStatus("get-recipients-for-shared-vault", 500, {}, 1 << 10);
             ASSERT_NE(accesses(p, QStringLiteral("Team")), nullptr);
         },
         clearFaults},
        // The company's addresses, which all hold "corp": Rita's is already a recipient; Robert and
        // Rose are picked, which empties the field but keeps what it found.
        {QStringLiteral("pro-recipient-addition"),
         [](RunningProgram& p) {
             auto* page = addition(p);
             ASSERT_NE(page, nullptr);
             typeSearch(p, page, QStringLiteral("corp"));
             for (const QString& email : {QStringLiteral("robert@corp.test"), QStringLiteral("rose@corp.test")}) {
                 auto* row = page->candidateRow(email);
                 ASSERT_NE(row, nullptr) << email.toStdString();
                 QTest::mouseClick(row, Qt::LeftButton);
                 settle();
             }
         }},
        {QStringLiteral("pro-recipient-addition-empty"), [](RunningProgram& p) { ASSERT_NE(addition(p), nullptr); }},
        {QStringLiteral("pro-recipient-addition-error"),
         [](RunningProgram& p) {
             auto* page = addition(p);
             ASSERT_NE(page, nullptr);
             p.world.network.transport.forceStatus("get-matching-email-addresses-for-sharing", 500, {}, 1 << 10);
             typeSearch(p, page, QStringLiteral("corp"));
         },
         clearFaults},
        // Bob's "Board", where Alice is blind.
        {QStringLiteral("account-tile-blind"), [](RunningProgram& p) { expand(p, QStringLiteral("Payroll portal")); }},
        {QStringLiteral("secure-code-tile-blind"),
         [](RunningProgram& p) { expand(p, QStringLiteral("Boardroom door")); }},
    };
    shootScenes(world.world, opening, scenes);
}

TEST(Screenshots, SharingInAnOpenPersonalVault) {
    FurnishedShots<PersoWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;
    const Opening& opening = kOpenedWithItsPassword;
    shootScenes(world.anna, opening,
                {// Anna's own row, the owner tags and the add button of an owner.
                 {QStringLiteral("perso-shared-vault-accesses"),
                  [](RunningProgram& p) { ASSERT_NO_FATAL_FAILURE(openFamilyAccesses(p)); }},
                 // The menu of the first row.
                 {QStringLiteral("perso-shared-vault-accesses-menu"),
                  [](RunningProgram& p) {
                      ASSERT_NO_FATAL_FAILURE(openFamilyAccesses(p));
                      ASSERT_NE(p.current<PersoSharedVaultInfosScreen>()->openMenu(0), nullptr);
                      settle();
                  }},
                 // Dora is a contact who has no access yet.
                 {QStringLiteral("perso-shared-vault-contact-picker"),
                  [](RunningProgram& p) {
                      ASSERT_NO_FATAL_FAILURE(openFamilyAccesses(p));
                      QTest::mouseClick(p.current<PersoSharedVaultInfosScreen>()->addButton(), Qt::LeftButton);
                      ASSERT_TRUE(spinUntil([&] {
                          settle();
                          return p.dialogs().count() == 1;
                      }));
                  }},
                 // "Finish" with the folder's name left empty.
                 {QStringLiteral("perso-shared-folder-creation"), [](RunningProgram& p) {
                      const auto entries = credentials(p)->actions().addEntries();
                      const auto entry = std::find(entries.begin(), entries.end(), AddMenuEntry::sharedFolder);
                      ASSERT_NE(entry, entries.end());
                      ASSERT_NO_FATAL_FAILURE(chooseAddEntry(credentials(p)->footer(), int(entry - entries.begin())));
                      auto* dialog = dialogOnTop<PersoSharedVaultCreationFormDialog>(p);
                      ASSERT_NE(dialog, nullptr);
                      QTest::mouseClick(dialog->finishButton(), Qt::LeftButton);
                      settle();
                  }}});
}

}  // namespace
}  // namespace kelvaro::testing
