// A change of a large vault already shown reaches the trees in the turn of the loop after the
// lists, and its search index in the turn after that. Whatever comes in between (the next turn,
// a keystroke, a filter, a lock), the trees then show what trees made from scratch for the new
// state show.

#include "../lists/list_fixture.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

namespace kelvaro::testing {
namespace {

constexpr int kAccounts = 2100;

// The vault's accounts, the first ones renamed.
PersoVaultStateUnlocked::Contents contents(int renamed) {
    PersoVaultStateUnlocked::Contents c;
    for (int i = 0; i < kAccounts; ++i)
        c.internetAccounts.push_back(
            account(QStringLiteral("1_%1").arg(i),
                    (i < renamed ? QStringLiteral("Renamed %1") : QStringLiteral("Site %1")).arg(i)));
    return c;
}

struct LargeVault : ListFixture {
    explicit LargeVault(int renamed) {
        publishPerso(1, contents(renamed));
        roots.setCurrentVault(1, false);
    }
    QString shown() const { return treeText(*trees->filteredCredentials.value()); }
    QString search(const QString& text) {
        trees->setSearch(text);
        return shown();
    }
};

void turn() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(FolderTreeStatesTurns, TheTreesOfALargeChangeFollowTheListsAndMatchTreesMadeFromScratch) {
    struct Case {
        const char* name;
        // The vault's texts searched once before the change, so that its index follows it.
        bool searchedBefore;
        std::function<QString(LargeVault&)> inTheSplit;
    };
    const QString typed = QStringLiteral("renamed 1");
    const Case cases[] = {
        {"the next turns", false,
         [](LargeVault& v) {
             turn();
             return v.shown();
         }},
        {"the next turns, texts warm", true,
         [](LargeVault& v) {
             turn();
             return v.shown();
         }},
        {"a keystroke", false, [&](LargeVault& v) { return v.search(typed); }},
        {"a keystroke, texts warm", true, [&](LargeVault& v) { return v.search(typed); }},
        {"a keystroke after the turns, texts warm", true,
         [&](LargeVault& v) {
             turn();
             return v.search(typed);
         }},
        {"a filter reset", false,
         [](LargeVault& v) {
             v.trees->resetFilter();
             return v.shown();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LargeVault vault(0);
        const QString before = vault.shown();
        if (c.searchedBefore) {
            ASSERT_NE(vault.search(QStringLiteral("site 1")), before);
            vault.search(QString());
        }
        vault.publishPerso(1, contents(400));
        // The lists are the new state's at once; the trees still the former one's.
        EXPECT_EQ(vault.lists->internetAccountListState.value().front()->name, QStringLiteral("Renamed 0"));
        EXPECT_EQ(vault.shown(), before);
        const QString shown = c.inTheSplit(vault);

        LargeVault scratch(400);
        const QString expected =
            std::string(c.name).find("keystroke") != std::string::npos ? scratch.search(typed) : scratch.shown();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(vault.search(QStringLiteral("site 3")), scratch.search(QStringLiteral("site 3")));
    }
}

TEST(FolderTreeStatesTurns, ALockInTheSplitEmptiesTheTreesAtOnce) {
    LargeVault vault(0);
    vault.publishPerso(1, contents(400));
    vault.lock(1);
    EXPECT_EQ(vault.shown(), QString());
    EXPECT_EQ(vault.trees->searchTextCount(), 0u);
    turn();
    EXPECT_EQ(vault.shown(), QString());
}

TEST(FolderTreeStatesTurns, ASmallVaultsTreesFollowInTheSameTurn) {
    LargeVault vault(0);
    vault.lock(1);
    vault.publishPerso(1, {});
    PersoVaultStateUnlocked::Contents small;
    small.internetAccounts.push_back(account(QStringLiteral("1_1"), QStringLiteral("Mail")));
    vault.publishPerso(1, small);
    EXPECT_EQ(vault.shown(), QStringLiteral("Mail"));
    small.internetAccounts.push_back(account(QStringLiteral("1_2"), QStringLiteral("Bank")));
    vault.publishPerso(1, small);
    EXPECT_EQ(vault.shown(), QStringLiteral("Bank, Mail"));
}

}  // namespace
}  // namespace kelvaro::testing
