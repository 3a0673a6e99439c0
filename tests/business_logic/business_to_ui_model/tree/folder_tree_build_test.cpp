/*
 * Builds trees from flat lists of folders, accounts and codes, and compares their shape as one
 * line of text. In that text a folder is its name with its content in brackets, "Empty()" being a
 * folder without any, and the elements of a level come before its folders. The cases cover the
 * filters, parent links that do not lead to the root, repeated ids and the order of names. The
 * comparison of names is also tested alone, at the end.
 */
#include "sample_vault.h"
#include "tree_text.h"

#include "business_logic/business_to_ui_model/tree/natural_order.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

struct FilterCase {
    const char* label;
    CredentialFilterChange change;
    const char* expected;
};

// The strength boxes add up: orange keeps Forum, red keeps Bank site, both keep the two. Sharing
// and strength narrow each other: with shared and weak together Intranet is gone for its strength,
// Nested share and Work go too, and Team(Docs()) is left. Either sharing box alone also drops the
// folder Empty.
TEST(FolderTreeBuild, FiltersShapeTheTree) {
    const FilterCase cases[] = {
        {"everything, empty folders included, the orphan at the root",
         {},
         "Mail, Orphan, Empty(), Perso(Forum, Partner, Bank(Bank site, Loan)), Team(Docs(Wiki)), "
         "Work(Door code, NoPass, Nested share(Intranet))"},
        // Only what sits at exactly "0_0": the orphan stays, top-level folders stay, even empty.
        {"hideRootElements",
         {.hideRootElements = true},
         "Orphan, Empty(), Perso(Forum, Partner, Bank(Bank site, Loan)), Team(Docs(Wiki)), "
         "Work(Door code, NoPass, Nested share(Intranet))"},
        // A non-shared folder holding a shared vault deeper down stays with it.
        {"showSharedItems", {.showSharedItems = true}, "Team(Docs(Wiki)), Work(Nested share(Intranet))"},
        {"showUnsharedItems",
         {.showUnsharedItems = true},
         "Mail, Orphan, Perso(Forum, Partner, Bank(Bank site, Loan)), Work(Door code, NoPass)"},
        {"showInternetAccounts keeps connector accounts",
         {.showInternetAccounts = true},
         "Mail, Orphan, Empty(), Perso(Forum, Partner, Bank(Bank site, Loan)), Team(Docs(Wiki)), "
         "Work(NoPass, Nested share(Intranet))"},
        {"showSecureCodes",
         {.showSecureCodes = true},
         "Empty(), Perso(Bank()), Team(Docs()), Work(Door code, Nested share())"},
        // Connector accounts have no strength and are not filtered by it; codes are gone.
        {"showWeakPasswords: orange",
         {.showWeakPasswords = true},
         "Empty(), Perso(Forum, Partner, Bank()), Team(Docs()), Work(Nested share())"},
        {"showVeryWeakPasswords: red",
         {.showVeryWeakPasswords = true},
         "Empty(), Perso(Partner, Bank(Bank site)), Team(Docs()), Work(Nested share())"},
        {"both strength boxes",
         {.showWeakPasswords = true, .showVeryWeakPasswords = true},
         "Empty(), Perso(Forum, Partner, Bank(Bank site)), Team(Docs()), Work(Nested share())"},
        {"shared and weak together", {.showSharedItems = true, .showWeakPasswords = true}, "Team(Docs())"},
    };
    const SampleVault vault;
    for (const auto& c : cases) {
        // Each change is applied to an empty filter, so no case inherits a box from the one
        // before.
        const CredentialFilter filter = applyFilterChange(CredentialFilter::none(), c.change);
        EXPECT_EQ(treeText(*vault.build(filter)), QString::fromUtf8(c.expected)) << c.label;
    }
}

TEST(FolderTreeBuild, SharedFilterKeepsAnEmptySharedFolderWhateverTheListOrder) {
    auto folders = std::vector<std::shared_ptr<const FolderState>>{
        FolderState::make("s3/r", "Shared but empty", "0_0", true),
        FolderState::make("s4/x", "Deep share", "5"),
        FolderState::make("5", "Plain", "0_0"),
    };
    // This account sits in a shared folder under Plain, which is not shared itself and stays only
    // as the way to it.
    const InternetAccountList accounts{weighedAccount("s4/1", "Deep", "s4/x", AggStrength::green)};
    CredentialFilter filter;
    filter.showSharedItems = true;
    EXPECT_EQ(treeText(*buildFilteredFolderTree({}, filter, folders, accounts, {})),
              "Plain(Deep share(Deep)), Shared but empty()");
    // The first order lists Deep share before its parent, the reversed one after it; the tree must
    // not depend on which comes first.
    std::reverse(folders.begin(), folders.end());
    EXPECT_EQ(treeText(*buildFilteredFolderTree({}, filter, folders, accounts, {})),
              "Plain(Deep share(Deep)), Shared but empty()");
}

TEST(FolderTreeBuild, BothSharingBoxesFilterNothing) {
    const SampleVault vault;
    CredentialFilter filter;
    filter.showSharedItems = true;
    filter.showUnsharedItems = true;
    // Compared with the unfiltered tree because two boxes are more than the sum of each: the
    // folder Empty, dropped by either box alone, is back when both are set.
    EXPECT_EQ(treeText(*vault.build(filter)), treeText(*vault.build()));
}

TEST(FolderTreeBuild, UnreachableFoldersAreAttachedToTheRoot) {
    // Two folders moved into each other on two devices, a folder that is its own parent, and
    // a folder claiming the root's id.
    const std::vector<std::shared_ptr<const FolderState>> folders{
        FolderState::make("x", "Alpha", "y"),       FolderState::make("y", "Beta", "x"),
        FolderState::make("w", "Child", "x"),       FolderState::make("z", "Self", "z"),
        FolderState::make("0_0", "Fake root", "z"),
    };
    const InternetAccountList accounts{
        weighedAccount("1", "In beta", "y", AggStrength::green),
        weighedAccount("2", "In child", "w", AggStrength::green),
        weighedAccount("3", "At root", "0_0", AggStrength::green),
    };
    const auto tree = buildFilteredFolderTree({}, CredentialFilter::none(), folders, accounts, {});
    // Alpha and Beta name each other as parent, so both go to the root and lose that link. Child
    // keeps its place, since its parent Alpha can now be reached. The folder with the root's id
    // does not appear, and the root keeps its own name, as checked below.
    EXPECT_EQ(treeText(*tree), "At root, Alpha(Child(In child)), Beta(In beta), Self()");
    // Counts the three accounts and none of the four folders.
    EXPECT_EQ(tree->elementCount(), 3);
    EXPECT_EQ(tree->name, rootFolderName());
}

TEST(FolderTreeBuild, ALaterFolderWithTheSameIdReplacesTheEarlier) {
    const std::vector<std::shared_ptr<const FolderState>> folders{FolderState::make("1", "Old", "0_0"),
                                                                  FolderState::make("2", "Other", "0_0"),
                                                                  FolderState::make("1", "New", "2")};
    const std::vector<std::shared_ptr<const SecureCodeState>> codes{
        SecureCodeState::make({.id = "9", .name = "Code", .parentID = "1"})};
    // The later folder wins with both its name and its parent: the code of folder "1" shows in
    // New, which sits under Other, and nothing of Old remains at the root.
    EXPECT_EQ(treeText(*buildFilteredFolderTree({}, CredentialFilter::none(), folders, {}, codes)), "Other(New(Code))");
}

TEST(FolderTreeBuild, NamesSortInNaturalOrderIgnoringCase) {
    std::vector<std::shared_ptr<const FolderState>> folders;
    std::vector<std::shared_ptr<const SecureCodeState>> codes;
    int n = 0;
    for (const char* name : {"x10", "x2", "X1", "b", "x02", "A"}) {
        // Every name is used for a folder and for a code, so both orders are checked. The ids run
        // from 1 to 6 and from 101 to 106, all different, because a repeated folder id would
        // replace the earlier folder.
        folders.push_back(FolderState::make(QString::number(++n), name, "0_0"));
        codes.push_back(SecureCodeState::make({.id = QString::number(100 + n), .name = name, .parentID = "0_0"}));
    }
    EXPECT_EQ(treeText(*buildFilteredFolderTree({}, CredentialFilter::none(), folders, {}, codes)),
              "A, b, X1, x2, x02, x10, A(), b(), X1(), x2(), x02(), x10()");
}

TEST(NaturalOrder, ComparesDigitRunsByValue) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // A run of digits counts as one number, so 9 comes before 10 and "v1.10" after "v1.9". The
    // runs of 23 and 24 digits exceed a 64-bit integer and must still compare by value. Where
    // values are equal, "x2" still comes before "x02", so different spellings do not tie.
    const Case cases[] = {
        {"x2", "x10", -1},
        {"x10", "x2", 1},
        {"File 9", "file 10", -1},
        {"a", "B", -1},
        {"abc", "abc", 0},
        {"ab", "abc", -1},
        {"2", "a", -1},
        {"x2", "x02", -1},
        {"x007b", "x7a", 1},
        {"99999999999999999999999", "100000000000000000000000", -1},
        {"Écrin", "ecrin", 1},
        {"v1.10", "v1.9", 1},
    };
    for (const auto& c : cases) {
        // Only the sign of the result matters, not its size: a result of 5 becomes 1 - 0 = 1, and
        // -3 becomes 0 - 1 = -1.
        const int result = compareNamesNaturally(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
}  // namespace kelvaro::testing
