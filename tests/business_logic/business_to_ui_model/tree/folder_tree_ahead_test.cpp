// A vault's whole tree made ahead by the worker that folded it: the screens show it only when
// it is the tree of what the lists hold, and nothing of it outlives the state it was made from.

#include "../lists/list_fixture.h"
#include "tree_text.h"

#include "foundation/background_threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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
        treeAhead = tree;
        trees->offerTree(std::move(made));
        roots.vaultStateDidUpdate();
        return tree;
    }
    // The last tree made ahead (held weakly: nothing of a vault is held here), and whether it
    // was ever the tree shown.
    std::weak_ptr<const FolderTree> treeAhead;
    bool treeAheadShown = false;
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

    // Searched, then strengths arrived: they change none of the elements the tree holds, so
    // the tree made ahead stays.
    f.trees->setSearch("forum");
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Work(Old(Forum))");
    f.trees->setSearch({});
    f.weighStrengths();
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), kShown);
    EXPECT_EQ(f.trees->rootFolderTreeState.value(), ahead);
}

// A fold before the vault is shown (a synchronisation, an edit): the tree made ahead is not the
// tree of what the lists hold, and the one built instead shows the vault as it is now.
TEST(FolderTreeAhead, ATreeMadeBeforeAFoldIsNeverShown) {
    AheadFixture f;
    const std::shared_ptr<const FolderTree> ahead = f.publishWithTreeAhead(1, vaultOf("Bank"));
    f.publishPerso(1, vaultOf("Loan"));
    f.roots.setCurrentVault(1, false);
    EXPECT_NE(f.trees->rootFolderTreeState.value(), ahead);
    EXPECT_EQ(treeText(*f.trees->filteredCredentials.value()), "Archive, Mail, Partner, Work(Door, Loan, Old(Forum))");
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

// Passwords reused, missing, short and long; logins that are addresses.
PersoVaultStateUnlocked::Contents accountsOf(const QString& ids, const QString& bankPassword = QStringLiteral("abc")) {
    const auto id = [&](const char* n) { return ids + QString::fromLatin1(n); };
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder(id("1"), "Work"), folder(id("2"), "Old", id("1"))};
    c.internetAccounts = {
        account(id("10"), "Mail", "0_0", "longpassword", "me@mail.example"),
        account(id("11"), "Bank", id("1"), bankPassword, "me@bank.example"), account(id("12"), "Forum", id("2"), "abc"),
        account(id("13"), "Blank", id("9"), ""),
        InternetAccountState::make(
            {.id = id("14"), .name = "Shop", .parentID = "0_0", .login = "shop@mail.example", .password = "medium1"})};
    c.secureCodes = {code(id("20"), "Door", id("1"))};
    c.connectorAccounts = {connector(id("30"), "Partner")};
    return c;
}

// Everything the screens read of the current vault, as text.
QStringList shownText(AheadFixture& f) {
    QStringList lines;
    for (const auto& a : f.lists->internetAccountListState.value())
        lines << a->id + ' ' + a->name + ' ' + a->password + ' ' + (a.strength ? a.strength->toString() : "-");
    for (const AggStrength level : {AggStrength::green, AggStrength::orange, AggStrength::red, AggStrength::unknown})
        lines << QString::number(f.lists->useAccountCount(level, nullptr));
    lines << f.lists->loginSuggestionsState.value().join(',');
    lines << treeText(*f.trees->filteredCredentials.value());
    lines << rowsText(f.trees->flatFolderListState.value()).join('|');
    lines << rowsText(f.trees->flatFilteredFolderListState.value()).join('|');
    lines << "weighing " + QString::number(f.strengths->weighing()) + ", weighed " + QString::number(f.strengthCalls);
    return lines;
}

// What the lists and the trees made ahead show is what they show when everything is made on
// the UI thread, step after step: when the list made ahead is taken, and when it must not be
// (another state published meanwhile, a lock, another vault shown, strengths known already).
// The strengths arriving afterwards, a fold while they are weighed (a ticket dropped) and a
// search follow alike.
TEST(FolderTreeAhead, WhatWasMadeAheadShowsAsWhatIsMadeOnTheUiThread) {
    using Publish = std::function<void(std::int64_t, PersoVaultStateUnlocked::Contents)>;
    struct Case {
        const char* what;
        // Publishes a state as an unlock does, with what was made ahead offered or not.
        std::function<void(AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown)> run;
        // The tree made ahead is the one first shown.
        bool takesTree;
    };
    const auto snap = [](AheadFixture& f, std::vector<QStringList>& shown) {
        shown.push_back(shownText(f));
        if (f.trees->rootFolderTreeState.value() == f.treeAhead.lock()) f.treeAheadShown = true;
    };
    const auto afterwards = [&](AheadFixture& f, std::vector<QStringList>& shown) {
        f.weighStrengths();
        snap(f, shown);
        f.trees->setSearch("o");
        snap(f, shown);
        f.trees->setSearch({});
    };
    const Case cases[] = {
        {"opened and shown, then folded while weighed",
         [&](AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown) {
             unlock(1, accountsOf("a"));
             f.roots.setCurrentVault(1, false);
             snap(f, shown);
             f.publishPerso(1, accountsOf("a", "newpassword"));
             snap(f, shown);
             afterwards(f, shown);
         },
         true},
        {"shown after a locked vault",
         [&](AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown) {
             f.roots.setCurrentVault(2, false);
             unlock(1, accountsOf("a"));
             f.roots.setCurrentVault(1, false);
             snap(f, shown);
             afterwards(f, shown);
         },
         true},
        {"opened while another vault is shown, then shown",
         [&](AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown) {
             f.publishPerso(2, accountsOf("b"));
             f.roots.setCurrentVault(2, false);
             f.weighStrengths();
             unlock(1, accountsOf("a"));
             snap(f, shown);
             f.roots.setCurrentVault(1, false);
             snap(f, shown);
             afterwards(f, shown);
         },
         false},  // the other vault's strengths are those of these accounts
        {"another state published before it shows",
         [&](AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown) {
             unlock(1, accountsOf("a"));
             f.publishPerso(1, accountsOf("a", "newpassword"));
             f.roots.setCurrentVault(1, false);
             snap(f, shown);
             afterwards(f, shown);
         },
         false},
        {"locked and forgotten before it shows",
         [&](AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown) {
             unlock(1, accountsOf("a"));
             f.lock(1);
             f.trees->forgetTreeAhead();
             f.publishPerso(1, accountsOf("a"));
             f.roots.setCurrentVault(1, false);
             snap(f, shown);
             afterwards(f, shown);
         },
         false},
        {"locked before it shows",
         [&](AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown) {
             unlock(1, accountsOf("a"));
             f.lock(1);
             f.publishPerso(1, accountsOf("a"));
             f.roots.setCurrentVault(1, false);
             snap(f, shown);
             afterwards(f, shown);
         },
         false},
        {"strengths of the vault shown known already",
         [&](AheadFixture& f, const Publish& unlock, std::vector<QStringList>& shown) {
             f.publishPerso(1, accountsOf("a"));
             f.roots.setCurrentVault(1, false);
             f.weighStrengths();
             unlock(1, accountsOf("a", "newpassword"));
             snap(f, shown);
             afterwards(f, shown);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AheadFixture ahead;
        std::vector<QStringList> shownAhead;
        c.run(
            ahead,
            [&](std::int64_t index, PersoVaultStateUnlocked::Contents contents) {
                ahead.publishWithTreeAhead(index, std::move(contents));
            },
            shownAhead);
        AheadFixture onTheUiThread;
        std::vector<QStringList> shown;
        c.run(
            onTheUiThread,
            [&](std::int64_t index, PersoVaultStateUnlocked::Contents contents) {
                onTheUiThread.publishPerso(index, std::move(contents));
            },
            shown);
        ASSERT_EQ(shownAhead.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shownAhead[i], shown[i]) << "step " << i;
        EXPECT_EQ(ahead.treeAheadShown, c.takesTree);
    }
}

// Past a couple of thousand logins the suggestions are made on a worker, here from the inputs
// made ahead with the list: they are the vault's own, and a fold that changes a login is followed.
TEST(FolderTreeAhead, TheSuggestionsOfALargeVaultOpenedAreItsOwn) {
    AheadFixture f;
    PersoVaultStateUnlocked::Contents large;
    for (int i = 0; i < 2500; ++i)
        large.internetAccounts.push_back(account(QString::number(i), QStringLiteral("N%1").arg(i), "0_0", "pw",
                                                 QStringLiteral("user%1@mail.example").arg(i % 1200)));
    const auto expectedOf = [](const PersoVaultStateUnlocked::Contents& contents) {
        return loginSuggestions(contents.internetAccounts, contents.connectorAccounts, [](auto&&, auto) {});
    };
    const auto awaitSuggestions = [&f](const QStringList& expected) {
        for (int turns = 0; turns < 50 && f.lists->loginSuggestionsState.value() != expected; ++turns) {
            backgroundPool().waitForDone();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(f.lists->loginSuggestionsState.value(), expected);
    };
    f.publishWithTreeAhead(1, large);
    f.roots.setCurrentVault(1, false);
    ASSERT_EQ(f.trees->rootFolderTreeState.value(), f.treeAhead.lock());
    awaitSuggestions(expectedOf(large));
    large.internetAccounts[0] = account("0", "N0", "0_0", "pw", "renamed@mail.example");
    f.publishPerso(1, large);
    awaitSuggestions(expectedOf(large));
}

}  // namespace
}  // namespace kelvaro::testing
