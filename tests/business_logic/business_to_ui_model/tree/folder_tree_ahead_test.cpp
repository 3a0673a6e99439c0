// A vault's whole tree made ahead by the worker that folded it: the screens show it only when
// it is the tree of what the lists hold, and nothing of it outlives the state it was made from.

#include "../lists/list_fixture.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelvaro::testing {
namespace {

// Each vault's elements have ids of their own, as elements made on devices do.
PersoVaultStateUnlocked::Contents vaultOf(const QString& bankName, const QString& ids = QStringLiteral("a")) {
    const auto id = [&](const char* n) { return ids + QString::fromLatin1(n); };
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder(id("1"), "Work"), folder(id("2"), "Old", id("1"))};
    c.internetAccounts = {account(id("10"), "Mail"), account(id("11"), bankName, id("1")),
                          account(id("12"), "Forum", id("2")),
                          account(id("13"), "Archive", id("9"))};  // unknown parent: at the root
    c.secureCodes = {code(id("20"), "Door", id("1"))};
    c.connectorAccounts = {connector(id("30"), "Partner")};
    return c;
}

struct AheadFixture : ListFixture {
    // Made from the state as the folding worker makes it, before the state is published.
    FolderTreeStates::TreeMadeAhead aheadOf(std::int64_t index) {
        const auto& state = persoStates.at(index);
        return FolderTreeStates::makeTreeAhead(state, state->folders, state->internetAccounts, state->secureCodes,
                                               state->connectorAccounts, rootFolderName());
    }
    // Publishes the contents with the tree made ahead offered first, as an unlock does.
    std::shared_ptr<const FolderTree> publishWithTreeAhead(std::int64_t index,
                                                           PersoVaultStateUnlocked::Contents contents) {
        countPasswords(index, contents.internetAccounts);
        persoStates[index] = std::make_shared<const PersoVaultStateUnlocked>(std::move(contents));
        FolderTreeStates::TreeMadeAhead made = aheadOf(index);
        std::shared_ptr<const FolderTree> tree = made.tree;
        trees->offerTree(std::move(made));
        roots.vaultStateDidUpdate();
        return tree;
    }
};

const char* const kShown = "Archive, Mail, Partner, Work(Bank, Door, Old(Forum))";

// The unlock publishes the state while another vault is shown, then shows the vault: the tree
// shown is the one made ahead, as the UI thread would have built it.
TEST(FolderTreeAhead, AVaultShownAfterItsUnlockShowsTheTreeMadeAhead) {
    AheadFixture f;
    f.publishPerso(2, vaultOf("Other", "b"));
    f.roots.setCurrentVault(2, false);
    ASSERT_TRUE(treeText(*f.trees->rootFolderTreeState.value()).contains("Other"));
    const std::shared_ptr<const FolderTree> ahead = f.publishWithTreeAhead(1, vaultOf("Bank"));
    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(f.trees->rootFolderTreeState.value(), ahead);
    EXPECT_EQ(f.trees->filteredCredentials.value(), ahead);
    EXPECT_EQ(treeText(*ahead), kShown);
    EXPECT_EQ(rowsText(f.trees->flatFolderListState.value()).join('|'), "0 " + rootFolderName() + "!|1 Work!|2 Old!");

    // Searched, then strengths arrived: the tree follows the lists as any other.
    f.trees->setSearch("forum");
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Work(Old(Forum))");
    f.trees->setSearch({});
    f.weighStrengths();
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), kShown);
    EXPECT_NE(f.trees->rootFolderTreeState.value(), ahead);
}

// A fold before the vault is shown (a synchronisation, an edit): the tree made ahead is not the
// tree of what the lists hold, and the one built instead shows the vault as it is now.
TEST(FolderTreeAhead, ATreeMadeBeforeAFoldIsNeverShown) {
    AheadFixture f;
    const std::shared_ptr<const FolderTree> ahead = f.publishWithTreeAhead(1, vaultOf("Bank"));
    f.publishPerso(1, vaultOf("Loan"));
    f.roots.setCurrentVault(1, false);
    EXPECT_NE(f.trees->rootFolderTreeState.value(), ahead);
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()),
              "Archive, Mail, Partner, Work(Door, Loan, Old(Forum))");
}

// Locked before it is shown: the tree made ahead holds none of the vault's elements after it,
// whether its state is gone or the tree is forgotten.
TEST(FolderTreeAhead, NothingOfATreeMadeAheadOutlivesItsVault) {
    for (const bool forgotten : {false, true}) {
        AheadFixture f;
        f.publishWithTreeAhead(1, vaultOf("Bank"));
        const std::weak_ptr<const InternetAccountState> bank = f.persoStates.at(1)->internetAccounts[1];
        if (forgotten) {
            f.trees->forgetTreeAhead();
            f.persoStates.erase(1);
        } else {
            f.lock(1);
        }
        EXPECT_TRUE(bank.expired()) << forgotten;
        // Unlocked again: the vault shows as it is.
        f.publishPerso(1, vaultOf("Bank"));
        f.roots.setCurrentVault(1, false);
        EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), kShown) << forgotten;
    }
}

}  // namespace
}  // namespace kelvaro::testing
