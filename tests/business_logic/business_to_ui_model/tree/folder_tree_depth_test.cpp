/*
 * Runs building, lookup, flattening, searching and destruction on folder chains tens of thousands
 * of levels deep, where work that recursed once per level would exhaust the stack. The chains come
 * from one helper that links each folder to the one before it, and the trees are then read through
 * their counts and flat rows. A shorter chain is used to check that rows of separately built trees
 * compare by value, down to the folder ids they list.
 */
#include "tree_text.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Another user of a shared vault decides how deep its folders go: a chain far deeper than a
// thread's stack allows for recursion, with one code at the bottom.
constexpr int kDepth = 50'000;

QString levelId(int i) {
    return QStringLiteral("s/%1").arg(i);
}

// Folder 0 hangs from the root id "0_0" and is the one made with the shared flag; folder i has
// folder i - 1 as its parent. chain(3) thus gives s/0 under 0_0, s/1 under s/0 and s/2 under s/1.
std::vector<std::shared_ptr<const FolderState>> chain(int depth) {
    std::vector<std::shared_ptr<const FolderState>> folders;
    folders.reserve(std::size_t(depth));
    for (int i = 0; i < depth; ++i)
        folders.push_back(FolderState::make(levelId(i), QStringLiteral("Level %1").arg(i),
                                            i == 0 ? QStringLiteral("0_0") : levelId(i - 1), i == 0));
    return folders;
}

// Call this on folder rows only: the reference form of dynamic_cast throws std::bad_cast for a
// credential row.
const FolderForDisplay& folderRow(const CredentialElementWithDepthAndFoldState& row) {
    return dynamic_cast<const FolderForDisplay&>(*row.element);
}

TEST(FolderTreeDepth, AVeryDeepChainIsBuiltSearchedFlattenedAndDropped) {
    const auto folders = chain(kDepth);
    const std::vector<std::shared_ptr<const SecureCodeState>> codes{
        SecureCodeState::make({.id = "s/code", .name = "Bottom", .parentID = levelId(kDepth - 1)})};
    CredentialFilter sharedOnly;
    sharedOnly.showSharedItems = true;
    auto tree = buildFilteredFolderTree({}, sharedOnly, folders, {}, codes);

    EXPECT_EQ(tree->elementCount(), 1);
    // elementCount counts credentials, listItemCount counts folders as well: 50,000 folders and
    // one code make 50,001.
    EXPECT_EQ(tree->listItemCount(), kDepth + 1);
    EXPECT_EQ(tree->allSubFolderIds().size(), kDepth);
    ASSERT_NE(tree->getFolder(levelId(kDepth - 1)), nullptr);
    EXPECT_TRUE(tree->hasAtLeastOneSharedElement());
    EXPECT_EQ(tree->allElementsWhere([](const CredentialElementState&) { return true; }).size(), 1u);

    // The one element opens every folder above it; each folder row names the folders below it.
    const FolderRows rows = tree->getFlatListOfFoldersAndItems({levelId(10)});
    // Level 10 was passed as folded, yet no row is hidden below it, because the path to a tree's
    // single element is forced open.
    ASSERT_EQ(rows.size(), std::size_t(kDepth) + 1);
    EXPECT_EQ(rows[10].depth, 10);
    EXPECT_TRUE(rows[10].isForcedUnfolded);
    EXPECT_FALSE(rows[10].isFolded);
    EXPECT_EQ(rows.back().element->name, "Bottom");
    // A row names the folders at all levels below it, nearest first, so row 0 lists 49,999 ids
    // although it has one direct child.
    EXPECT_EQ(folderRow(rows[0]).childrenFolderIds.size(), kDepth - 1);
    EXPECT_EQ(folderRow(rows[0]).childrenFolderIds.at(0), levelId(1));
    EXPECT_EQ(folderRow(rows[kDepth - 2]).childrenFolderIds, QStringList({levelId(kDepth - 1)}));
    EXPECT_EQ(folderRow(rows[kDepth - 1]).elementCount, 1);
    EXPECT_EQ(folderRow(rows[kDepth - 1]).listItemCount, 1);
    // The folder itself is left out of its own count: 49,999 folders below plus the code give
    // 50,000.
    EXPECT_EQ(folderRow(rows[0]).listItemCount, kDepth);

    FolderRows picker;
    tree->reduceToFlatFoldersList(picker, 0);
    EXPECT_EQ(picker.size(), std::size_t(kDepth) + 1);
    // The picker gives depth 0 to the root's own row, so the deepest folder stands at 50,000 here
    // and at 49,999 in the list above.
    EXPECT_EQ(picker.back().depth, kDepth);

    tree->formatAndApplySearch(QStringLiteral("bottom"), CredentialFilter::none(),
                               std::make_shared<RecordingErrorReporter>());
    EXPECT_EQ(tree->elementCount(), 1);
    EXPECT_EQ(tree->allSubFolderIds().size(), kDepth);
    tree->formatAndApplySearch(QStringLiteral("nowhere"), CredentialFilter::none(),
                               std::make_shared<RecordingErrorReporter>());
    EXPECT_EQ(treeText(*tree), "");
}

TEST(FolderTreeDepth, ADeepSharedChainLeavesTheUnsharedFilterAsAWhole) {
    CredentialFilter unsharedOnly;
    unsharedOnly.showUnsharedItems = true;
    // Only folder 0 is made with the shared flag, but the 49,999 folders beneath it must go with
    // it.
    const auto tree = buildFilteredFolderTree({}, unsharedOnly, chain(kDepth), {}, {});
    EXPECT_EQ(tree->listItemCount(), 0);
}

TEST(FolderTreeDepth, RowsOfTwoBuildsCompareByTheirContent) {
    const auto folders = chain(50);
    auto rowsOf = [](const std::vector<std::shared_ptr<const FolderState>>& list) {
        // The tree pointer is a temporary, so the rows are compared after it has been released.
        return buildFilteredFolderTree({}, CredentialFilter::none(), list, {}, {})->getFlatListOfFoldersAndItems({});
    };
    const FolderRows first = rowsOf(folders);
    EXPECT_EQ(rowsOf(folders), first);
    // A folder moved from the bottom to the top changes the rows of every folder above it.
    auto moved = folders;
    moved.back() = FolderState::make(levelId(49), QStringLiteral("Level 49"), QStringLiteral("0_0"));
    const FolderRows second = rowsOf(moved);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(second, first);
    // Level 49 now sits at the top, so there are still 50 rows, but folder 0 has 48 folders below
    // it instead of 49.
    EXPECT_EQ(folderRow(second[0]).childrenFolderIds.size(), 48);
    // A row built from its own list equals the row taken from a tree.
    const FolderForDisplay& row = folderRow(first[47]);
    // Row 47 has folders 48 and 49 below it and no credential, hence an element count of 0 and a
    // list item count of 2.
    EXPECT_EQ(row, FolderForDisplay(row.id, row.name, row.parentID, row.isSharedVault, 0, 2, {levelId(48), levelId(49)}));
    EXPECT_EQ(row.hash(),
              FolderForDisplay(row.id, row.name, row.parentID, row.isSharedVault, 0, 2, {levelId(48), levelId(49)}).hash());
    // The same ids in another order make a different row, so the order of childrenFolderIds is
    // part of equality.
    EXPECT_NE(row, FolderForDisplay(row.id, row.name, row.parentID, row.isSharedVault, 0, 2, {levelId(49), levelId(48)}));
}

}  // namespace
}  // namespace kelvaro::testing
