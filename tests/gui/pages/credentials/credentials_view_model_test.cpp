/*
 * Calls the credentials view-model's handlers over a fixture vault and compares the rows and state
 * it gives afterwards. The fixture runs deferred work at once, so results are read directly after
 * each call, mostly as the text lines of rowLines. Changes from outside, such as a new vault
 * content, strengths or a selection, are made on the fixture's states, which the view-model
 * follows. The functions beside it, which join tree rows, paint them, compare tiles and choose the
 * look of the accesses button, are tested on rows built by hand.
 */
#include "credentials_test_support.h"

#include "gui/pages/credentials/credential_row_painter.h"
#include "gui/qstring_printer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

TEST(CredentialsViewModel, ANewVaultShowsTheExplanationAndExpandAll) {
    CredentialsFixture f;
    f.open({});
    CredentialsViewModel vm(f.dependencies());
    EXPECT_EQ(vm.state().body, CredentialsBody::empty);
    EXPECT_FALSE(vm.state().showStatistics);
    // No folder at all still gives expandAll, while exactly one folder below the root hides the
    // control, as a later test checks.
    EXPECT_EQ(vm.state().bulkFolding, BulkFolding::expandAll);
    EXPECT_FALSE(vm.state().clearVisible);
    EXPECT_TRUE(vm.rows().empty());
}

TEST(CredentialsViewModel, SearchOrFilterThatLeavesNothingSaysNoMatchAndClearResetsBoth) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.internetAccounts = {account("10", "Mail")};
    f.open(std::move(c));
    CredentialsViewModel vm(f.dependencies());
    // The account is listed to begin with, so the later "no match" can only come from the search
    // or the filter.
    ASSERT_EQ(vm.state().body, CredentialsBody::list);

    vm.onSearch("zz");
    EXPECT_EQ(vm.state().body, CredentialsBody::noMatch);
    EXPECT_TRUE(vm.state().clearVisible);

    // The search is emptied first, so that the filter alone accounts for the next result.
    vm.onSearch("");
    // The vault holds one account and no code, so a filter for secure codes leaves no row.
    vm.onFilterChanged({.showSecureCodes = true});
    EXPECT_EQ(vm.state().body, CredentialsBody::noMatch);  // never the empty-vault text
    EXPECT_TRUE(vm.state().hasFilters);

    // The filter is still on; with the search back as well, one clear has both to reset.
    vm.onSearch("zz");
    vm.onClear();
    EXPECT_EQ(f.trees->searchState.value(), QString());
    EXPECT_FALSE(f.trees->credentialFilterState.value().hasFilters());
    EXPECT_EQ(vm.state().body, CredentialsBody::list);
    EXPECT_FALSE(vm.state().clearVisible);
}

TEST(CredentialsViewModel, FoldingFolderByFolderAndAllAtOnce) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Perso"), folder("2", "Bank", "1"), folder("3", "Work")};
    c.internetAccounts = {account("10", "Mail", "1"), account("11", "Loan", "2"), account("12", "Wiki", "3"),
                          account("13", "Loan card", "2")};
    f.open(std::move(c));
    CredentialsViewModel vm(f.dependencies());
    // Inside Perso the account Mail stands before the folder Bank, although B sorts first: a
    // folder's credentials come before its sub-folders.
    EXPECT_EQ(rowLines(vm.rows()),
              QStringList({"0 Perso", "1 Mail", "1 Bank", "2 Loan", "2 Loan card", "0 Work", "1 Wiki"}));
    EXPECT_EQ(vm.state().bulkFolding, BulkFolding::collapseAll);

    // The tap hides both rows under Bank and leaves the rest as it was.
    vm.onRowTapped(keyOf("2", CredentialKind::folder));
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Perso", "1 Mail", "1 Bank+", "0 Work", "1 Wiki"}));

    // A search opens every folder to show its matches; clearing it restores the folds.
    vm.onSearch("loan");
    // Perso stays as the way to the matches while Mail and Wiki drop out. Bank has lost its "+"
    // for the time of the search only, as the next check shows.
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Perso", "1 Bank", "2 Loan", "2 Loan card"}));
    vm.onSearch("");
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Perso", "1 Mail", "1 Bank+", "0 Work", "1 Wiki"}));

    vm.onBulkFoldingPressed();  // collapse all
    // Bank is hidden inside the folded Perso, so two rows remain.
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Perso+", "0 Work+"}));
    EXPECT_EQ(vm.state().bulkFolding, BulkFolding::expandAll);
    vm.onBulkFoldingPressed();
    // Three folders and four accounts: expanding all opens Bank too, which had been folded by its
    // own tap.
    EXPECT_EQ(rowLines(vm.rows()).size(), 7);
    EXPECT_EQ(vm.state().bulkFolding, BulkFolding::collapseAll);
}

// The line under an open folder's chevron leads to its content: an empty folder and a folded
// one draw none.
TEST(CredentialsViewModel, OnlyAnOpenFolderWithRowsBelowItLeadsToContent) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Perso"), folder("2", "Empty", "1"), folder("3", "Work"), folder("4", "Old")};
    c.internetAccounts = {account("10", "Mail", "1"), account("12", "Wiki", "3"), account("13", "Notes", "4")};
    f.open(std::move(c));
    CredentialsViewModel vm(f.dependencies());
    // Old holds an account but is folded here, so it has content and still must not lead to any.
    // Empty is the opposite case: open with nothing in it.
    vm.onRowTapped(keyOf("4", CredentialKind::folder));
    const auto leads = [&] {
        QStringList lines;
        for (const auto& row : vm.rows())
            if (row.isFolder) lines << row.element->name + (row.contentBelow ? " |" : "");
        return lines;
    };
    // Empty is listed after Perso because it lies inside it; only the two folders followed by a
    // deeper row carry the mark.
    EXPECT_EQ(leads(), QStringList({"Old", "Perso |", "Empty", "Work |"}));
}

// The guide lines of a flat tree: each runs down to the last child of its folder and stops
// there, whatever lies deeper under that child.
TEST(CredentialTree, GuideLinesRunToTheLastChildOfTheirFolder) {
    struct Case {
        const char* name;
        std::vector<int> depths;
        // Per row, the levels whose line goes on under it, as "0" "01" and so on.
        std::vector<const char*> goesOn;
    };
    // In the third case row 2, at depth 2, gives "01": level 1 goes on to its sibling in row 3,
    // and level 0 to row 4, the next child of row 0. Row 4 is that folder's last child, so it
    // gives nothing, although more rows follow.
    const std::vector<Case> cases{
        {"two children", {0, 1, 1}, {"", "0", ""}},
        {"a child whose own content ends the folder", {0, 1, 1, 2, 2}, {"", "0", "", "1", ""}},
        {"a later child after a deeper one", {0, 1, 2, 2, 1, 0, 1}, {"", "0", "01", "0", "", "", ""}},
        {"the picker: the root, then its folders", {0, 1, 2, 1}, {"", "0", "0", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows have no element; depth and isFolder are all that is set for the joining.
        std::vector<CredentialRow> rows(c.depths.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].depth = c.depths[i];
            rows[i].isFolder = true;
        }
        joinTreeRows(rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QString levels;
            // Bit n of guidesBelow stands for the line at level n, so a value of 3 reads "01".
            // Only levels above the row's own depth are looked at.
            for (int level = 0; level < rows[i].depth; ++level)
                if ((rows[i].guidesBelow >> level) & 1) levels += QString::number(level);
            EXPECT_EQ(levels, QString::fromLatin1(c.goesOn[i])) << "row " << i;
            // A row has content below when the next row is deeper; the last row has no next one
            // and so never does.
            EXPECT_EQ(rows[i].contentBelow, i + 1 < rows.size() && c.depths[i + 1] > c.depths[i]) << "row " << i;
        }
    }
}

// The line that hangs under an open folder's chevron and the line beside its last child are one
// line: same place, joined at the rows' common edge, and it ends at that child's middle.
TEST(CredentialTree, TheLineUnderAChevronMeetsTheLineOfItsContent) {
    // Depths 0 and 1 make a folder and its only child, which is therefore also its last child.
    std::vector<CredentialRow> rows(2);
    for (int i = 0; i < 2; ++i) {
        rows[i].element = std::make_shared<FolderForDisplay>(QStringLiteral("f%1").arg(i), QStringLiteral("Folder"),
                                                             QStringLiteral("0_0"), false, 0, 0, FolderIdRange());
        rows[i].isFolder = true;
        rows[i].depth = i;
    }
    joinTreeRows(rows);
    const int h = CredentialRowGeometry::kFolderHeight;
    // Each row is painted into an image of its own starting at y 0, so the parent's bottom pixel
    // row and the child's top one are those that touch in the list.
    const auto paint = [&](const CredentialRow& row) {
        QImage image(320, h, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintCredentialRow(painter, image.rect(), row, {});
        return image;
    };
    const auto greyColumns = [](const QImage& image, int y) {
        std::vector<int> xs;
        // Looks for the exact grey of the lines, and only in the 60 leftmost columns, so the same
        // grey farther right does not count.
        for (int x = 0; x < 60; ++x)
            if (image.pixelColor(x, y) == QColor(0xD6, 0xD6, 0xD6)) xs.push_back(x);
        return xs;
    };
    const QImage parent = paint(rows[0]);
    const QImage child = paint(rows[1]);
    const auto below = greyColumns(parent, h - 1);
    // Without this check, two pictures with no line at all would agree with each other and pass.
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(greyColumns(child, 0), below);
    // The line still reaches the child's middle, in the same columns; the last check looks at the
    // bottom edge.
    EXPECT_EQ(greyColumns(child, h / 2), below);
    // The last child: nothing of the line under its middle.
    EXPECT_TRUE(greyColumns(child, h - 1).empty());
}

TEST(CredentialsViewModel, ASingleFolderBelowTheRootHasNoBulkControl) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Perso")};
    c.internetAccounts = {account("10", "Mail", "1"), account("11", "Blog")};
    f.open(std::move(c));
    CredentialsViewModel vm(f.dependencies());
    // The account at the root makes no difference: what counts is that there is only one folder to
    // fold.
    EXPECT_EQ(vm.state().bulkFolding, BulkFolding::hidden);
}

TEST(CredentialsViewModel, OneCredentialExpandedAtATimeKeptByIdAcrossRebuilds) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.internetAccounts = {account("10", "Mail"), account("11", "Blog")};
    // Passed as a copy, because the same content is changed and published again below.
    f.open(c);
    CredentialsViewModel vm(f.dependencies());
    std::vector<std::vector<int>> updates;
    // Connected before the taps, to record which row numbers each update names.
    QObject::connect(&vm, &CredentialsViewModel::rowsUpdated, [&](const std::vector<int>& i) { updates.push_back(i); });

    vm.onRowTapped(keyOf("10"));
    vm.onRowTapped(keyOf("11"));
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Blog*", "0 Mail"}));
    // Rows 0 and 1: Blog opens and Mail closes. Two separate updates would show both tiles closed,
    // or both open, in between.
    EXPECT_EQ(updates.back().size(), 2u);  // the other tile closed in the same update

    // The vault's state is folded again: new states for the same elements.
    c.internetAccounts = {account("10", "Mail"), account("11", "Blog"), account("12", "Agenda")};
    f.publishPerso(1, c);
    f.weighStrengths();
    // Agenda pushes Blog from row 0 to row 1 and the expansion moves with it, since it is held by
    // key and not by row number.
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Agenda", "0 Blog*", "0 Mail"}));

    vm.onRowTapped(keyOf("11"));
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Agenda", "0 Blog", "0 Mail"}));
    EXPECT_FALSE(vm.state().expanded);

    // An expanded credential that leaves the list is forgotten.
    vm.onRowTapped(keyOf("12"));
    c.internetAccounts = {account("10", "Mail"), account("11", "Blog")};
    f.publishPerso(1, c);
    EXPECT_FALSE(vm.state().expanded);
}

TEST(CredentialsViewModel, TheOnlyCredentialIsOpenedByForceAndTapsDoNothing) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Perso"), folder("2", "Empty")};
    c.internetAccounts = {account("10", "Mail", "1")};
    f.open(std::move(c));
    // The folder is stored as folded before the view-model is made, to show that opening by force
    // wins over the stored fold.
    f.listStates.foldedFolders.bulkSetFoldingState({"1"});
    CredentialsViewModel vm(f.dependencies());
    // Perso shows "!" and no "+", and Mail shows both "!" and "*". Empty holds no credential and
    // is not forced.
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Empty", "0 Perso!", "1 Mail!*"}));
    vm.onRowTapped(keyOf("10"));
    vm.onRowTapped(keyOf("1", CredentialKind::folder));
    EXPECT_EQ(rowLines(vm.rows()), QStringList({"0 Empty", "0 Perso!", "1 Mail!*"}));
    // The stored fold is untouched, both by the forced opening and by the tap on the folder.
    EXPECT_EQ(f.listStates.foldedFolders.valueNotifier.value(), QStringList({"1"}));
}

TEST(CredentialsViewModel, ShieldsAndStatisticsFollowTheStrengths) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    // The fixture's estimate: under 4 characters weak (red), under 8 medium (orange), else strong.
    c.internetAccounts = {account("10", "A", "0_0", "abc"), account("11", "B", "0_0", "abcdef"),
                          account("12", "C", "0_0", "abcdefghij"), account("13", "D", "0_0", "")};
    c.secureCodes = {code("20", "E")};
    f.open(std::move(c));
    CredentialsViewModel vm(f.dependencies());
    EXPECT_TRUE(vm.state().showStatistics);
    // One each of weak, medium and strong. The account with an empty password and the secure code
    // are not counted.
    EXPECT_EQ(vm.state().shield, (ShieldCounts{1, 1, 1}));
    // One of three is 33.3 percent, given as the whole number 33.
    EXPECT_EQ(vm.state().shield.share(1), 33);
    std::vector<std::optional<AggStrength>> shields;
    // The account without a password and the code have no shield at all, which differs from a
    // shield of unknown strength.
    for (const auto& row : vm.rows()) shields.push_back(row.shield);
    EXPECT_EQ(shields, (std::vector<std::optional<AggStrength>>{AggStrength::red, AggStrength::orange,
                                                                AggStrength::green, std::nullopt, std::nullopt}));
}

// The rows read the strengths the account list shows beside the accounts: strengths arriving
// after the rows were made update the shields in place, the same elements in the same rows,
// while the row of an expanded account is made again with its tile, which shows the strength.
TEST(CredentialsViewModel, StrengthsArrivingUpdateTheShieldsOfTheSameRows) {
    // The two turns differ in one thing only: whether an account is expanded when the strengths
    // arrive.
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded);
        CredentialsFixture f;
        PersoVaultStateUnlocked::Contents c;
        c.internetAccounts = {account("10", "A", "0_0", "abc"), account("11", "B", "0_0", "abcdefghij"),
                              account("12", "C", "0_0", "")};
        // The vault is published and made current by hand, because the fixture's open would
        // estimate the strengths as well.
        f.publishPerso(1, std::move(c));
        f.roots.setCurrentVault(1, false);
        CredentialsViewModel vm(f.dependencies());
        if (expanded) vm.onRowTapped(keyOf("10"));
        const auto shields = [&vm] {
            std::vector<std::optional<AggStrength>> shown;
            for (const auto& row : vm.rows()) shown.push_back(row.shield);
            return shown;
        };
        using Shields = std::vector<std::optional<AggStrength>>;
        // Accounts with a password show an unknown strength until it is estimated; the one with an
        // empty password shows none from the start.
        EXPECT_EQ(shields(), (Shields{AggStrength::unknown, AggStrength::unknown, std::nullopt}));
        // A copy of the rows, whose pointers are compared below to see that the same element
        // objects are still in place.
        const std::vector<CredentialRow> before = vm.rows();
        int reloads = 0;
        int updates = 0;
        // Connected after the set-up and the tap, so only what the strengths cause is counted.
        QObject::connect(&vm, &CredentialsViewModel::rowsChanged, [&] { ++reloads; });
        QObject::connect(&vm, &CredentialsViewModel::rowsUpdated, [&] { ++updates; });

        f.weighStrengths();
        EXPECT_EQ(shields(), (Shields{AggStrength::red, AggStrength::green, std::nullopt}));
        const auto& listed = f.lists->internetAccountListState.value();
        ASSERT_EQ(vm.rows().size(), before.size());
        // The three accounts lie in the root in name order, so row i and entry i of the account
        // list are the same account.
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(vm.rows()[i].element, before[i].element) << i;
            EXPECT_EQ(vm.rows()[i].strength, listed[i].strength) << i;
        }
        if (expanded) {
            // The tile shows the strength, so its row has to be made again; without an expanded
            // tile no reload at all is allowed.
            EXPECT_GT(reloads, 0);
        } else {
            EXPECT_EQ(reloads, 0);
            EXPECT_GT(updates, 0);
        }
    }
}

TEST(CredentialsViewModel, MenusAndCheckBoxesByAccessLevel) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    // Docs lies inside the shared folder Team, and Mine is the user's own. The three ids starting
    // with "sv1/" are given a level in each turn, while "11" and "1" fall back to owner.
    c.folders = {folder("sv1/0_0", "Team", "0_0", true), folder("sv1/5", "Docs", "sv1/0_0"), folder("1", "Mine")};
    c.internetAccounts = {account("sv1/10", "Shared", "sv1/5"), account("11", "Own", "1")};
    f.open(std::move(c));
    struct Case {
        AccessLevel level;
        CredentialMenuKind sharedAccountMenu;
        FolderMenuKind subFolderMenu;
        bool checkBoxInSelection;
    };
    const Case cases[] = {
        {AccessLevel::OwnerAccess, CredentialMenuKind::credentialActionMenu, FolderMenuKind::folderMenuButton, true},
        {AccessLevel::EditorAccess, CredentialMenuKind::credentialActionMenu, FolderMenuKind::folderMenuButton, true},
        {AccessLevel::ReaderAccess, CredentialMenuKind::none, FolderMenuKind::none, false},
        {AccessLevel::BlindAccess, CredentialMenuKind::none, FolderMenuKind::none, false},
    };
    for (const auto& k : cases) {
        f.levels = {{"sv1/10", k.level}, {"sv1/5", k.level}, {"sv1/0_0", k.level}};
        // The selection lives in the fixture and not in the view-model, so the one started in the
        // previous turn has to be ended first.
        f.listStates.selectedCredentials.reset();
        CredentialsViewModel vm(f.dependencies());
        const auto& rows = vm.rows();
        // Looks the row up by its id at each call, because the selection started below changes the
        // menus and check boxes.
        const auto row = [&](const QString& id) {
            const bool account = id == "sv1/10" || id == "11";
            return rows.at(vm.indexOf({account ? CredentialKind::internetAccount : CredentialKind::folder, id}));
        };
        SCOPED_TRACE(int(k.level));
        EXPECT_EQ(row("sv1/10").credentialMenu, k.sharedAccountMenu);
        EXPECT_TRUE(row("sv1/10").sharedMark);
        EXPECT_EQ(row("sv1/5").folderMenu, k.subFolderMenu);
        // This menu is the same at each level, even for a reader, unlike the menu of the
        // sub-folder.
        EXPECT_EQ(row("sv1/0_0").folderMenu, FolderMenuKind::sharedFolderMenuButton);  // the shared vault's own folder
        EXPECT_TRUE(row("sv1/0_0").accessesButton);
        // The user's own elements keep their menus whatever level the shared vault gives.
        EXPECT_EQ(row("11").credentialMenu, CredentialMenuKind::credentialActionMenu);
        EXPECT_EQ(row("1").folderMenu, FolderMenuKind::folderMenuButton);

        // During a multiple selection the menus give way to check boxes where the user may act.
        f.listStates.selectedCredentials.selectAll({});
        EXPECT_EQ(row("sv1/10").credentialMenu, CredentialMenuKind::none);
        EXPECT_EQ(row("sv1/10").checkBox, k.checkBoxInSelection);
        EXPECT_TRUE(row("11").checkBox);
    }
}

TEST(CredentialsViewModel, ASelectionHoldsAcrossRebuildsOfTheStates) {
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.internetAccounts = {account("10", "Mail"), account("11", "Blog")};
    f.open(c);
    CredentialsViewModel vm(f.dependencies());
    // The check boxes belong to a multiple selection, so one is started before anything is
    // toggled.
    f.listStates.selectedCredentials.selectAll({});
    vm.onSelectionToggled(keyOf("10"), true);
    vm.onSelectionToggled(keyOf("10"), true);  // already selected: still once
    ASSERT_EQ(f.listStates.selectedCredentials.valueNotifier.value()->size(), 1u);

    f.publishPerso(1, c);  // new states, same elements
    // The selection was made with the old state object; the row over the new one is still checked,
    // so the two are matched by key.
    EXPECT_TRUE(vm.rows().at(vm.indexOf(keyOf("10"))).checked);
    vm.onSelectionToggled(keyOf("10"), false);  // unselects the entry selected before the rebuild
    // The selection is now empty but not ended: there is still a list to ask.
    EXPECT_TRUE(f.listStates.selectedCredentials.valueNotifier.value()->empty());
    EXPECT_FALSE(vm.rows().at(vm.indexOf(keyOf("10"))).checked);
}

// An expanded tile is kept while a rebuild gives its element again unchanged (a new object with
// the same values), and made again when anything it shows changed.
TEST(CredentialsViewModel, AnExpandedTileIsKeptForItsElementUnchanged) {
    // Each field that a case below changes or removes is filled in here, so a missing field cannot
    // make two tiles equal by accident.
    const auto mail = InternetAccountState::make({.id = "10",
                                                  .name = "Mail",
                                                  .urls = {"https://mail.test"},
                                                  .login = "ann",
                                                  .password = "pw",
                                                  .note = QStringLiteral("n"),
                                                  .totp = TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV")});
    const auto door = SecureCodeState::make({.id = "20", .name = "Door", .code = "1234"});
    const auto rowOf = [](std::shared_ptr<const CredentialElementState> element) {
        CredentialRow row;
        // The key is taken before the element is moved into the row; the other way round it would
        // be read through an emptied pointer.
        row.key = credentialKeyOf(*element);
        row.element = std::move(element);
        row.expanded = true;
        return row;
    };
    const CredentialRow shown = rowOf(mail);
    CredentialRow weighed = shown;
    // An estimate with default values still differs from having none, so its mere arrival makes
    // the tile anew.
    weighed.strength = DetailedStrength{};
    CredentialRow reader = shown;
    reader.level = AccessLevel::ReaderAccess;
    // copyWith with no fields makes a new object with equal values. In the "gone" cases the field
    // is given as an empty optional, which removes the value, where leaving the field out keeps
    // it.
    const struct {
        const char* label;
        CredentialRow shown;
        CredentialRow next;
        bool kept;
    } cases[] = {
        {"the same object", shown, shown, true},
        {"a rebuilt copy", shown, rowOf(mail->copyWith({})), true},
        {"another password", shown, rowOf(mail->copyWith({.password = QStringLiteral("pw2")})), false},
        {"another login", shown, rowOf(mail->copyWith({.login = QStringLiteral("bob")})), false},
        {"another name", shown, rowOf(mail->copyWith({.name = QStringLiteral("Post")})), false},
        {"another folder", shown, rowOf(mail->copyWith({.parentID = QStringLiteral("5")})), false},
        {"another address", shown, rowOf(mail->copyWith({.urls = QStringList{"https://other.test"}})), false},
        {"the note gone", shown, rowOf(mail->copyWith({.note = std::optional<QString>()})), false},
        {"the key gone", shown, rowOf(mail->copyWith({.totp = std::optional<TotpUrlDescriptor>()})), false},
        {"its strength weighed", shown, weighed, false},
        {"another level", shown, reader, false},
        {"a code rebuilt", rowOf(door), rowOf(door->copyWith({})), true},
        {"a code changed", rowOf(door), rowOf(door->copyWith({.code = QStringLiteral("9999")})), false},
        {"another element", rowOf(door), rowOf(door->copyWith({.id = QStringLiteral("21")})), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(sameTile(c.shown, c.next), c.kept);
    }
}

// The accesses button of a shared vault: an owner alone sees the badge, an owner with others
// their number; other levels, and an owner before the count is in, see the icon alone.
TEST(CredentialsViewModel, TheAccessesButtonCountsTheOtherRecipientsForAnOwner) {
    // The count includes the owner, so 2 recipients show "+1" and 12 show "+11". Both 0 and 1 mean
    // alone and give the badge, while no count yet gives the plain icon.
    const struct {
        AccessLevel level;
        std::optional<int> recipients;
        AccessesLook look;
        const char* toolTip;
    } cases[] = {
        {AccessLevel::OwnerAccess, std::nullopt, {}, "Manage access"},
        {AccessLevel::OwnerAccess, 1, {true, {}}, "Manage access"},
        {AccessLevel::OwnerAccess, 0, {true, {}}, "Manage access"},
        {AccessLevel::OwnerAccess, 2, {false, "+1"}, "Manage access"},
        {AccessLevel::OwnerAccess, 12, {false, "+11"}, "Manage access"},
        {AccessLevel::EditorAccess, 1, {}, "See accesses"},
        {AccessLevel::ReaderAccess, 3, {}, "See accesses"},
        {AccessLevel::BlindAccess, 3, {}, "See accesses"},
    };
    for (const auto& c : cases) {
        // The -1 only labels the case without a count in the failure message.
        SCOPED_TRACE(::testing::Message() << int(c.level) << " " << c.recipients.value_or(-1));
        EXPECT_EQ(accessesLook(c.level, c.recipients), c.look);
        EXPECT_EQ(accessesToolTip(c.level), QString::fromUtf8(c.toolTip));
    }

    // The rows of a shared folder and of a credential shared alone follow their vault's count.
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents contents;
    // One vault is shared as a folder, the other as a single account that carries the mark itself;
    // "Own" belongs to neither.
    contents.folders = {folder("sv1/0_0", "Team", "0_0", true)};
    contents.internetAccounts = {
        InternetAccountState::make({.id = "sv2/10", .name = "Alone", .isOneElementSharedVault = true}),
        account("11", "Own")};
    f.open(std::move(contents));
    // Declared before the view-model, which asks for the counts through a reference to this map
    // and so must be destroyed first.
    std::map<QString, std::shared_ptr<Observable<std::optional<int>>>> counts;
    auto d = f.dependencies();
    d.recipientCount = [&counts](const QString& id) {
        auto& count = counts[id];
        // A count is created when its id is first asked for, and starts without a value, as one
        // that is not in yet. The size of the map therefore tells how many ids were asked for.
        if (!count) count = std::make_shared<Observable<std::optional<int>>>(std::nullopt);
        return count;
    };
    CredentialsViewModel vm(d);
    const auto recipients = [&](const CredentialKey& key) { return vm.rows().at(vm.indexOf(key)).recipients; };
    const CredentialKey team{CredentialKind::folder, "sv1/0_0"}, alone{CredentialKind::internetAccount, "sv2/10"};
    EXPECT_EQ(recipients(team), std::nullopt);
    EXPECT_EQ(recipients(alone), std::nullopt);
    EXPECT_EQ(counts.size(), 2u) << "only shared vaults are counted";
    // Set after the rows were made, so the checks below show that the rows follow the counts
    // without being asked again.
    counts.at("sv1/0_0")->setValue(3);
    counts.at("sv2/10")->setValue(1);
    EXPECT_EQ(recipients(team), std::optional<int>(3));
    EXPECT_EQ(recipients(alone), std::optional<int>(1));

    // A multiple selection swaps the menu of the credential shared alone for a check box; its
    // accesses button and count stay, left of the box, where a tap still opens the accesses.
    f.listStates.selectedCredentials.selectAll({});
    // Taken after the selection has started, because a reference to a row from before might no
    // longer be valid.
    const CredentialRow& row = vm.rows().at(vm.indexOf(alone));
    EXPECT_EQ(row.credentialMenu, CredentialMenuKind::none);
    EXPECT_TRUE(row.checkBox);
    EXPECT_TRUE(row.accessesButton);
    EXPECT_EQ(row.recipients, std::optional<int>(1));
    // Lays the row out 400 wide at its own height, to compare the areas from left to right: tap,
    // accesses, check box.
    const auto g = CredentialRowGeometry::of(QRect(0, 0, 400, credentialRowHeight(row)), row);
    // An empty rectangle could pass the comparisons of edges below, so the button is first checked
    // to have an area.
    EXPECT_FALSE(g.accesses.isEmpty());
    EXPECT_LT(g.accesses.right(), g.check.left());
    EXPECT_LT(g.tap.right(), g.accesses.left());
}

}  // namespace
}  // namespace kelvaro::testing
