/*
 * Checks how a folder tree becomes the flat rows of the credential list and of the folder picker,
 * and how it answers questions about its content. Trees are built from the sample vault or from a
 * few literal states, flattened with a list of folded folder ids, and compared as text. In that
 * text the number is the depth, "+" marks a folded row and "!" one that is forced open.
 */
#include "sample_vault.h"
#include "tree_text.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

TEST(FolderTreeFlatten, FoldedFoldersHideTheirContent) {
    const auto tree = SampleVault().build();
    // Perso ("1") and Docs ("s1/a") are folded, so Bank and Wiki get no row, while Team and Work,
    // not in the list, show what they hold. Credential rows carry the folded mark too.
    EXPECT_EQ(rowsText(tree->getFlatListOfFoldersAndItems({"1", "s1/a"})),
              QStringList({"0 Mail+", "0 Orphan+", "0 Empty", "0 Perso+", "0 Team", "1 Docs+", "0 Work", "1 Door code+",
                           "1 NoPass+", "1 Nested share", "2 Intranet+"}));
}

TEST(FolderTreeFlatten, ASingleElementThreeFoldersDeepIsForcedOpen) {
    const std::vector<std::shared_ptr<const FolderState>> folders{
        FolderState::make("a", "A", "0_0"), FolderState::make("b", "B", "a"), FolderState::make("c", "C", "b"),
        FolderState::make("d", "D", "0_0")};
    const std::vector<std::shared_ptr<const SecureCodeState>> codes{
        SecureCodeState::make({.id = "9", .name = "Only", .parentID = "c"})};
    const auto tree = buildFilteredFolderTree({}, CredentialFilter::none(), folders, {}, codes);
    // All four folders are asked to be folded, but A, B and C lead to the tree's only element and
    // open regardless. D does not hold it and stays folded.
    EXPECT_EQ(rowsText(tree->getFlatListOfFoldersAndItems({"a", "b", "c", "d"})),
              QStringList({"0 A!", "1 B!", "2 C!", "3 Only!", "0 D+"}));
}

TEST(FolderTreeFlatten, ASingleElementAtTheRootOpensItsTile) {
    const std::vector<std::shared_ptr<const SecureCodeState>> codes{
        SecureCodeState::make({.id = "9", .name = "Only", .parentID = "0_0"})};
    const auto tree =
        buildFilteredFolderTree({}, CredentialFilter::none(), {FolderState::make("a", "A", "0_0")}, {}, codes);
    // With no folder above it, the element's own row takes the forced mark, and A stays folded.
    EXPECT_EQ(rowsText(tree->getFlatListOfFoldersAndItems({"a"})), QStringList({"0 Only!", "0 A+"}));
}

TEST(FolderTreeFlatten, FolderRowsCarryTheirCounts) {
    const auto tree = SampleVault().build();
    const auto rows = tree->getFlatListOfFoldersAndItems({});
    const auto perso = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.element->id == "1"; });
    // Stops the test before the end iterator would be dereferenced below.
    ASSERT_NE(perso, rows.end());
    const auto* display = dynamic_cast<const FolderForDisplay*>(perso->element.get());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->elementCount, 4);   // Forum, Partner, Bank site, Loan
    EXPECT_EQ(display->listItemCount, 5);  // and Bank
    EXPECT_EQ(display->childrenFolderIds, QStringList({"2"}));
    EXPECT_EQ(tree->elementCount(), 10);
    // Parents come before the folders inside them, depth first: 1 is followed by its child 2, s1/r
    // by s1/a, and 3 by s2/r.
    EXPECT_EQ(tree->allSubFolderIds(), QStringList({"4", "1", "2", "s1/r", "s1/a", "3", "s2/r"}));
}

TEST(FolderTreeFlatten, FolderPickerRowsStartAtTheRoot) {
    FolderRows rows;
    SampleVault().build()->reduceToFlatFoldersList(rows, 0);
    // The starting depth of 0 goes to the root's row, which puts top-level folders at depth 1.
    // Credentials have no row here, and nothing is folded.
    EXPECT_EQ(rowsText(rows), QStringList({"0 Root folder!", "1 Empty!", "1 Perso!", "2 Bank!", "1 Team!", "2 Docs!",
                                           "1 Work!", "2 Nested share!"}));
}

TEST(FolderTreeQueries, FindAndTest) {
    const auto tree = SampleVault().build();
    ASSERT_NE(tree->getFolder("s2/r"), nullptr);
    EXPECT_EQ(tree->getFolder("s2/r")->name, "Nested share");
    EXPECT_EQ(tree->getFolder("0_0"), nullptr);  // the node itself is not a descendant
    EXPECT_EQ(tree->getFolder("99"), nullptr);

    const auto shared = tree->allElementsWhere([](const CredentialElementState& e) { return e.isShared(); });
    // The size must hold before the two entries are indexed.
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0]->name, "Wiki");
    EXPECT_EQ(shared[1]->name, "Intranet");

    const FolderTree& work = *tree->getFolder("3");
    // Work itself holds Door code and NoPass; the shared element is Intranet, inside Nested share.
    // One folder can therefore answer yes to both the shared and the non-shared question.
    EXPECT_TRUE(work.hasAtLeastOneSharedElement());
    EXPECT_TRUE(work.hasAtLeastOneNonSharedElement());
    EXPECT_TRUE(work.hasAtLeastOnePassword());  // Intranet, below
    EXPECT_FALSE(work.hasAtLeastOneTotp());
    const FolderTree& empty = *tree->getFolder("4");
    // With no elements both sharing questions answer no, so neither can be computed as the
    // negation of the other.
    EXPECT_FALSE(empty.hasAtLeastOneSharedElement() || empty.hasAtLeastOneNonSharedElement() ||
                 empty.hasAtLeastOnePassword());
    const FolderTree& bank = *tree->getFolder("2");
    EXPECT_TRUE(bank.hasAtLeastOnePassword());

    // An account with a one-time code but no password keeps the two questions apart: the first
    // must be true and the second false.
    const InternetAccountList withTotp{InternetAccountState::make(
        {.id = "1", .name = "T", .parentID = "f", .totp = TotpUrlDescriptor{.secret = "JBFHX9CSUMMI2IFV"}})};
    const auto totpTree =
        buildFilteredFolderTree({}, CredentialFilter::none(), {FolderState::make("f", "F", "0_0")}, withTotp, {});
    EXPECT_TRUE(totpTree->hasAtLeastOneTotp());
    EXPECT_FALSE(totpTree->hasAtLeastOnePassword());
}

}  // namespace
}  // namespace kelvaro::testing
