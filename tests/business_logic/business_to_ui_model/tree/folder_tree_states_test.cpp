/*
 * Drives the states behind the credential list, the folder picker and the payment list, and checks
 * the rows and trees they publish. A test fills vault 1 and makes it current, then sets search
 * texts and filters and reads the state values straight afterwards. Password strengths arrive
 * separately, through weighStrengths, and the strength filters depend on them. The last test needs
 * no vault: it checks the filter presets and how one filter change switches other boxes off or on.
 */
#include "../lists/list_fixture.h"
#include "tree_text.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Starts each test with a current vault whose password strengths are known. It has a nested
// folder, an account at the root, one weak password, and payment names that differ in letter case.
struct TreeFixture : ListFixture {
    TreeFixture() {
        PersoVaultStateUnlocked::Contents c;
        c.folders = {folder("1", "Perso"), folder("2", "Bank", "1"), folder("3", "Work")};
        c.secureCodes = {code("20", "Door", "3")};
        c.internetAccounts = {account("10", "Mail", "0_0", "longpassword"), account("11", "Bank site", "2", "abc")};
        c.creditCards = {card("c1", "visa gold"), card("c2", "Amex")};
        c.ibans = {iban("i1", "VISA savings")};
        publishPerso(1, std::move(c));
        roots.setCurrentVault(1, false);
        // Without this the strength filters would show no account at all.
        weighStrengths();
    }
    QString credentials() const { return treeText(*trees->filteredCredentials.value()); }
};

TEST(FolderTreeStates, TheCredentialListFollowsSearchAndFilter) {
    TreeFixture f;
    auto& t = *f.trees;
    EXPECT_EQ(f.credentials(), "Mail, Perso(Bank(Bank site)), Work(Door)");
    t.setSearch("door");
    EXPECT_EQ(f.credentials(), "Work(Door)");
    // The search "door" is still set here and is cleared by the next line; search and filter are
    // kept separately, and setting one does not reset the other.
    t.setFilter({.showSecureCodes = true});
    t.setSearch("");
    // Accounts go and the code stays. Perso and Bank remain although nothing is left in them,
    // because this filter removes credentials and not the folders they were in.
    EXPECT_EQ(f.credentials(), "Perso(Bank()), Work(Door)");
    // The weak filter: "abc" is weak, so red.
    t.setFilter({.showVeryWeakPasswords = true});
    EXPECT_EQ(f.credentials(), "Perso(Bank(Bank site)), Work()");
    // The change named only the very weak box. Accounts were switched on with it, since a strength
    // says nothing about codes.
    EXPECT_TRUE(t.credentialFilterState.value().showInternetAccounts);
    // The whole tree ignores the filter.
    EXPECT_EQ(treeText(*t.rootFolderTreeState.value()), "Mail, Perso(Bank(Bank site)), Work(Door)");
    t.resetFilter();
    // No search text is set any more, so the full tree returns with the filter gone.
    EXPECT_FALSE(t.credentialFilterState.value().hasFilters());
    EXPECT_EQ(f.credentials(), "Mail, Perso(Bank(Bank site)), Work(Door)");
}

TEST(FolderTreeStates, TheFolderPickerSearchesFolderNamesOnly) {
    TreeFixture f;
    auto& t = *f.trees;
    // The root has a row of its own at depth 0, so a credential or folder can be placed there, and
    // the top-level folders start at depth 1.
    EXPECT_EQ(rowsText(t.flatFolderListState.value()),
              QStringList({"0 Root folder!", "1 Perso!", "2 Bank!", "1 Work!"}));
    t.setFolderSearch("bank");
    // Perso does not match "bank" but stays as the parent of Bank; Work has no match in it and
    // goes.
    EXPECT_EQ(rowsText(t.flatFilteredFolderListState.value()), QStringList({"0 Root folder!", "1 Perso!", "2 Bank!"}));
    t.setFolderSearch("door");  // a credential's name finds nothing here
    // The root's row stays even when no folder matches, so the picker is never empty here.
    EXPECT_EQ(rowsText(t.flatFilteredFolderListState.value()), QStringList({"0 Root folder!"}));
}

TEST(FolderTreeStates, ThePaymentSearchIgnoresLetterCase) {
    TreeFixture f;
    auto& t = *f.trees;
    // Two cards and one IBAN: both kinds share the one list.
    EXPECT_EQ(t.filteredPaymentListState.value().size(), 3u);
    t.storySetPaymentSearchQuery("VISA");
    QStringList names;
    for (const auto& p : t.filteredPaymentListState.value()) names.append(p->name());
    // One match is a card and the other an IBAN, and each keeps the spelling of its name whatever
    // the case of the query.
    EXPECT_EQ(names, QStringList({"visa gold", "VISA savings"}));
    t.storySetPaymentSearchQuery("amex");
    // Must hold before the first entry is read.
    ASSERT_EQ(t.filteredPaymentListState.value().size(), 1u);
    EXPECT_EQ(t.filteredPaymentListState.value()[0]->id, "c2");
}

TEST(FolderTreeStates, ThePaymentSearchFoldsAccentsAndKeepsEveryScript) {
    TreeFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.creditCards = {card("c1", QString::fromUtf8("Crédit Agricole")), card("c2", QString::fromUtf8("Карта Мир"))};
    c.ibans = {iban("i1", QString::fromUtf8("Société Générale"))};
    // Replaces the contents of vault 1, so the fixture's own cards and IBAN no longer take part.
    f.publishPerso(1, std::move(c));
    auto& t = *f.trees;
    // Accents may be typed or left out, so "credit" and "CRÉDIT" both find "Crédit Agricole". The
    // single letter "e" finds the two Latin names but not the Cyrillic one, which therefore has to
    // keep its own letters when names are normalised.
    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"credit", {"c1"}},
        {"CRÉDIT", {"c1"}},
        {"societe generale", {"i1"}},
        {"карта", {"c2"}},
        {"КАРТА", {"c2"}},
        {"e", {"c1", "i1"}},
    };
    for (const auto& q : cases) {
        t.storySetPaymentSearchQuery(QString::fromUtf8(q.query));
        QStringList ids;
        for (const auto& p : t.filteredPaymentListState.value()) ids.append(p->id);
        EXPECT_EQ(ids, q.ids) << q.query;
    }
}

TEST(FolderTreeStates, WeakPasswordFiltersFollowTheStrengthsAsTheyArrive) {
    // The plain fixture is used because TreeFixture has already weighed the strengths, and this
    // test needs the time before that.
    ListFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Perso")};
    c.internetAccounts = {account("10", "Mail", "0_0", "longpassword"), account("11", "Shop", "1", "abc")};
    f.publishPerso(1, std::move(c));
    f.roots.setCurrentVault(1, false);
    f.trees->setFilter({.showVeryWeakPasswords = true});
    // Not weighed yet: no account shows under a strength filter.
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Perso()");
    f.weighStrengths();
    // The filter was not set again: the arrival of the strengths was enough to refresh the tree.
    // "abc" brings Shop in, while Mail, with its long password, stays out.
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Perso(Shop)");
}

TEST(FolderTreeStates, SearchTextsFollowRenamesAndGoWithTheLock) {
    ListFixture f;
    // The ids stay the same in each publication and only the name changes, so a text remembered by
    // id alone would be out of date after a rename.
    auto contents = [](const QString& name) {
        PersoVaultStateUnlocked::Contents c;
        c.internetAccounts = {account("10", name), account("11", "Other")};
        c.secureCodes = {code("20", name + " code")};
        return c;
    };
    f.publishPerso(1, contents("Alpha"));
    f.roots.setCurrentVault(1, false);
    auto& t = *f.trees;
    t.setSearch("alp");
    EXPECT_EQ(treeText(*t.filteredCredentials.value()), "Alpha, Alpha code");
    // Each fold makes new states, which may take the place of the old ones in memory.
    for (const char* name : {"Beta", "Alpha", "Gamma"}) {
        f.publishPerso(1, contents(QString::fromLatin1(name)));
        // Clearing the text first means the next search does not continue from the matches of the
        // previous one.
        t.setSearch("");
        // The first three letters are enough: for "Beta" the text is "Bet", which finds the
        // account and the code but not "Other".
        t.setSearch(QString::fromLatin1(name).left(3));
        EXPECT_EQ(treeText(*t.filteredCredentials.value()), QStringLiteral("%1, %1 code").arg(name));
        // The first name is searched each time, and it may match only in the round that published
        // it again.
        t.setSearch("alp");
        EXPECT_EQ(treeText(*t.filteredCredentials.value()), QString::fromLatin1(name) == "Alpha" ? "Alpha, Alpha code" : "");
    }
    // Some texts must be held before the lock, or the zero after it would prove nothing.
    EXPECT_GT(t.searchTextCount(), 0u);
    f.lock(1);
    EXPECT_EQ(t.searchTextCount(), 0u);
}

TEST(FolderTreeStates, CredentialListRowsIgnoreFoldingWhileSearching) {
    TreeFixture f;
    // The reference stays good because the test neither publishes nor changes a search or filter
    // while using it.
    const FolderTree& tree = *f.trees->filteredCredentials.value();
    EXPECT_EQ(rowsText(credentialListRows(tree, "", {"1", "3"})), QStringList({"0 Mail+", "0 Perso+", "0 Work+"}));
    // The text only tells that a search is on; it does not narrow the tree, so all rows are there
    // although no name contains "x". The folded ids are ignored for folders, and credentials keep
    // their mark.
    EXPECT_EQ(rowsText(credentialListRows(tree, "x", {"1", "3"})),
              QStringList({"0 Mail+", "0 Perso", "1 Bank", "2 Bank site+", "0 Work", "1 Door+"}));
}

TEST(CredentialFilter, PresetsAndExclusions) {
    EXPECT_FALSE(CredentialFilter::none().hasFilters());
    // This preset counts as a filter because it switches off some of the searched fields, though
    // it hides no kind of element.
    EXPECT_TRUE(CredentialFilter::searchInAllFolders().hasFilters());
    EXPECT_FALSE(CredentialFilter::searchInAllFolders().searchInCredentialNames);
    EXPECT_FALSE(CredentialFilter::searchInAllFolders().searchInUrlOrigins);
    EXPECT_TRUE(CredentialFilter::searchInAllFolders().searchInFolderNames);
    CredentialFilter folderNamesOff;
    folderNamesOff.searchInFolderNames = false;
    // One searched field switched off is enough to count as a filter.
    EXPECT_TRUE(folderNamesOff.hasFilters());

    // The six values stand in the order in which the loop below reads the filter's boxes; the two
    // must be kept in step.
    struct Step {
        const char* label;
        CredentialFilterChange change;
        // accounts, codes, weak, very weak, shared, unshared
        std::array<bool, 6> expected;
    };
    // Applied one after the other, as the filter screen does, one box at a time.
    const Step steps[] = {
        {"weak implies accounts", {.showWeakPasswords = true}, {true, false, true, false, false, false}},
        {"codes drop accounts and strengths", {.showSecureCodes = true}, {false, true, false, false, false, false}},
        {"very weak drops codes", {.showVeryWeakPasswords = true}, {true, false, false, true, false, false}},
        {"accounts off drops strengths", {.showInternetAccounts = false}, {false, false, false, false, false, false}},
        {"accounts on", {.showInternetAccounts = true}, {true, false, false, false, false, false}},
        {"codes on", {.showSecureCodes = true}, {false, true, false, false, false, false}},
        {"accounts on drops codes", {.showInternetAccounts = true}, {true, false, false, false, false, false}},
        {"shared", {.showSharedItems = true}, {true, false, false, false, true, false}},
        {"unshared drops shared", {.showUnsharedItems = true}, {true, false, false, false, false, true}},
        {"weak off keeps accounts", {.showWeakPasswords = false}, {true, false, false, false, false, true}},
        {"both sharing boxes given",
         {.showUnsharedItems = true, .showSharedItems = true},
         {true, false, false, false, true, true}},
    };
    // Carried from step to step, so each expected row depends on those above it. "weak off keeps
    // accounts", for instance, relies on accounts having been switched on four steps earlier.
    CredentialFilter filter;
    for (const auto& step : steps) {
        // Boxes a change does not name keep their value unless the change rules them out. Unshared
        // given alone clears shared, but when both are given in one change both stay on.
        filter = applyFilterChange(filter, step.change);
        const std::array<bool, 6> actual{filter.showInternetAccounts, filter.showSecureCodes,
                                         filter.showWeakPasswords,    filter.showVeryWeakPasswords,
                                         filter.showSharedItems,      filter.showUnsharedItems};
        EXPECT_EQ(actual, step.expected) << step.label;
    }
    // These three switches exclude nothing, so together they simply take the values given.
    filter = applyFilterChange(filter, {.hideRootElements = true, .searchInUrlOrigins = false, .searchInNotes = true});
    EXPECT_TRUE(filter.hideRootElements && filter.searchInNotes && !filter.searchInUrlOrigins);
}

}  // namespace
}  // namespace kelvaro::testing
