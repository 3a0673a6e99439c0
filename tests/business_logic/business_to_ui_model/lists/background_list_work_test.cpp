// The work the lists hand to workers (strengths, the suggestions of a large vault) meeting a
// state that changes or a vault that locks while it runs.

#include "list_fixture.h"

#include "foundation/background_threads.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

TEST(BackgroundListWork, AFoldWhileStrengthsAreOnTheirWayWeighsNothingTwice) {
    ListFixture f;
    auto contents = [](const QString& firstPassword) {
        PersoVaultStateUnlocked::Contents c;
        c.internetAccounts = {account("1", "A", "0_0", firstPassword), account("2", "B", "0_0", "second-password")};
        return c;
    };
    f.publishPerso(1, contents("abc"));
    f.roots.setCurrentVault(1, false);
    ASSERT_FALSE(f.batches.empty());
    // Folded anew before the workers answer: B as it was, A with another password.
    f.publishPerso(1, contents("first-password"));
    f.weighStrengths();
    // A as it was, B once, A as it is now.
    EXPECT_EQ(f.strengthCalls, 3);
    const auto accounts = f.lists->internetAccountListState.value();
    ASSERT_EQ(accounts.size(), 2u);
    // The weak result of A's old password is not A's.
    EXPECT_EQ(accounts[0].strength, (DetailedStrength{AggStrength::green, 0, EntropicStrength::strong}));
    EXPECT_EQ(accounts[1].strength, (DetailedStrength{AggStrength::green, 0, EntropicStrength::strong}));
    EXPECT_EQ(f.lists->useAccountCount(AggStrength::green, nullptr), 2);

    // Weighed results stay with an account folded anew (even one whose weighing was keyed on
    // a worker), and a lock then forgets them all.
    f.publishPerso(1, contents("first-password"));
    f.weighStrengths();
    EXPECT_EQ(f.strengthCalls, 3);
    f.lock(1);
    EXPECT_EQ(f.strengths->size(), 0u);
    EXPECT_EQ(f.strengths->weighing(), 0u);
}

TEST(BackgroundListWork, StrengthsArriveForTheWaitingAccountsOnly) {
    ListFixture f;
    PersoVaultStateUnlocked::Contents c;
    for (int i = 0; i < 300; ++i)
        c.internetAccounts.push_back(account(QString::number(i), QStringLiteral("N%1").arg(i), "0_0",
                                             i % 3 ? QStringLiteral("password-%1").arg(i) : QString()));
    f.publishPerso(1, c);
    f.roots.setCurrentVault(1, false);
    const auto before = f.lists->internetAccountListState.value();
    ASSERT_GT(f.batches.size(), 1u);
    // One batch arrives: its accounts get their strength beside the very same state, the others
    // keep their very entries.
    auto first = std::move(f.batches.front());
    f.batches.erase(f.batches.begin());
    first.second(first.first());
    QCoreApplication::sendPostedEvents();
    const auto partial = f.lists->internetAccountListState.value();
    ASSERT_EQ(partial.size(), before.size());
    int weighed = 0;
    for (std::size_t i = 0; i < partial.size(); ++i) {
        if (partial[i].strength) {
            ++weighed;
            EXPECT_EQ(partial[i].account, before[i].account) << i;
        } else {
            EXPECT_EQ(partial[i], before[i]) << i;
        }
    }
    EXPECT_GT(weighed, 0);
    f.weighStrengths();
    for (const auto& account : f.lists->internetAccountListState.value())
        EXPECT_EQ(account.strength.has_value(), account->hasPassword()) << account->id.toStdString();
    EXPECT_EQ(f.strengthCalls, 200);
}

// Thousands of results arriving together are shown over several turns of the loop: every one
// of them is shown in the end, each account once, and a lock or the list's end between two
// turns leaves nothing to show.
TEST(BackgroundListWork, StrengthsArrivingTogetherAreAllShownOverSeveralTurns) {
    enum class Between { nothing, lock, listsGone };
    for (const Between between : {Between::nothing, Between::lock, Between::listsGone}) {
        SCOPED_TRACE(int(between));
        ListFixture f;
        PersoVaultStateUnlocked::Contents c;
        for (int i = 0; i < 4000; ++i)
            c.internetAccounts.push_back(
                account(QString::number(i), QStringLiteral("N%1").arg(i), "0_0", QStringLiteral("password-%1").arg(i)));
        f.publishPerso(1, c);
        f.roots.setCurrentVault(1, false);
        auto pending = std::move(f.batches);
        f.batches.clear();
        for (auto& [work, done] : pending) done(work());
        QCoreApplication::sendPostedEvents();  // the owner is told once, and shows a first part
        if (between == Between::lock) f.lock(1);
        if (between == Between::listsGone) {
            f.trees.reset();
            f.lists.reset();
        }
        for (int turn = 0; turn < 20; ++turn) QCoreApplication::sendPostedEvents();
        if (between == Between::listsGone) continue;
        const auto accounts = f.lists->internetAccountListState.value();
        if (between == Between::lock) {
            EXPECT_TRUE(accounts.empty());
            continue;
        }
        ASSERT_EQ(accounts.size(), 4000u);
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            EXPECT_EQ(accounts[i]->id, QString::number(int(i)));
            EXPECT_TRUE(accounts[i].strength.has_value()) << i;
        }
        EXPECT_EQ(f.lists->useAccountCount(AggStrength::green, nullptr), 4000);
        EXPECT_EQ(f.strengthCalls, 4000);
    }
}

// A fold of a large vault already shown hands the accounts it changed to the workers after the
// turn that shows it: each fold's changes are weighed in the end, a lock before then weighs
// nothing, and neither a lock nor the lists' end leaves accounts queued in the cache.
TEST(BackgroundListWork, EachFoldOfALargeVaultHasItsChangesWeighedAfterItsTurn) {
    enum class Between { nothing, lock, listsGone };
    constexpr int kAccounts = 2500;
    constexpr int kRenamed = 300;
    // A renamed account is weighed again: the name is read by the estimate.
    const auto contents = [](int fold) {
        PersoVaultStateUnlocked::Contents c;
        for (int i = 0; i < kAccounts; ++i)
            c.internetAccounts.push_back(account(
                QString::number(i),
                fold > 0 && i < kRenamed ? QStringLiteral("R%1-%2").arg(fold).arg(i) : QStringLiteral("N%1").arg(i),
                "0_0", QStringLiteral("password-%1").arg(i)));
        return c;
    };
    const auto turns = [] {
        for (int turn = 0; turn < 20; ++turn) QCoreApplication::sendPostedEvents();
    };
    for (const Between between : {Between::nothing, Between::lock, Between::listsGone}) {
        SCOPED_TRACE(int(between));
        ListFixture f;
        f.publishPerso(1, contents(0));
        f.roots.setCurrentVault(1, false);
        f.weighStrengths();
        turns();
        ASSERT_EQ(f.lists->useAccountCount(AggStrength::green, nullptr), kAccounts);
        for (int fold = 1; fold <= 2; ++fold) {
            SCOPED_TRACE(fold);
            f.publishPerso(1, contents(fold));
            if (between == Between::lock) f.lock(1);
            if (between == Between::listsGone) {
                f.trees.reset();
                f.lists.reset();
            }
            turns();
            f.weighStrengths();
            turns();
            // Nothing stays queued, accounts and all, in the cache.
            EXPECT_EQ(f.strengths->weighing(), 0u);
            if (between == Between::lock) {
                EXPECT_EQ(f.strengthCalls, kAccounts);
                EXPECT_TRUE(f.lists->internetAccountListState.value().empty());
            }
            if (between != Between::nothing) break;
            EXPECT_EQ(f.strengthCalls, kAccounts + fold * kRenamed);
            const auto accounts = f.lists->internetAccountListState.value();
            ASSERT_EQ(accounts.size(), std::size_t(kAccounts));
            EXPECT_EQ(accounts[0]->name, QStringLiteral("R%1-0").arg(fold));
            EXPECT_EQ(f.lists->useAccountCount(AggStrength::green, nullptr), kAccounts);
        }
    }
}

// A vault just opened sends its accounts to the workers before their keys are known. An account
// that changes or goes before its key is taken leaves nothing behind, whether its result
// arrives before the fold or after it.
TEST(BackgroundListWork, TheCacheKeepsNothingOfAccountsNoLongerListed) {
    for (const bool resultsFirst : {false, true}) {
        SCOPED_TRACE(resultsFirst ? "results arrived, not yet taken" : "results still on their way");
        ListFixture f;
        // C stays as it is; A changes its password; the others go.
        auto contents = [](const QString& firstPassword, bool withOthers) {
            PersoVaultStateUnlocked::Contents c;
            c.internetAccounts = {account("1", "A", "0_0", firstPassword), account("3", "C", "0_0", "third-password")};
            for (int i = 0; withOthers && i < 8; ++i)
                c.internetAccounts.push_back(account(QStringLiteral("o%1").arg(i), "O", "0_0", "other-password"));
            return c;
        };
        f.publishPerso(1, contents("first-password", true));
        f.roots.setCurrentVault(1, false);
        ASSERT_FALSE(f.batches.empty());
        if (resultsFirst) {
            // Handed back, but the owner is not told before the fold.
            auto pending = std::move(f.batches);
            f.batches.clear();
            for (auto& [work, done] : pending) done(work());
        }
        f.publishPerso(1, contents("changed-password", false));
        f.weighStrengths();
        for (int fold = 0; fold < 3; ++fold) {
            f.publishPerso(1, contents("changed-password", false));
            f.weighStrengths();
        }
        EXPECT_LE(f.strengths->size(), 2u);
        EXPECT_EQ(f.strengths->weighing(), 0u);
        for (const auto& account : f.lists->internetAccountListState.value())
            EXPECT_EQ(account.strength, (DetailedStrength{AggStrength::green, 0, EntropicStrength::strong}));
    }
}

// Enough logins that the suggestions are made on a worker.
PersoVaultStateUnlocked::Contents largeVault(const QString& domain) {
    PersoVaultStateUnlocked::Contents c;
    for (int i = 0; i < 2500; ++i)
        c.internetAccounts.push_back(
            account(QString::number(i), QStringLiteral("N%1").arg(i), "0_0", "pw",
                    i % 2 ? QStringLiteral("user%1@%2").arg(i).arg(domain) : QStringLiteral("nick%1").arg(i)));
    c.connectorAccounts = {ConnectorAccountState::make(
        {.id = "c",
         .name = "Partner",
         .accountData = {ImmutableJsonObject(
             json::parse(R"({"type":"email","key":7,"value":{"address":"a@b.example"}})").as_object())}})};
    return c;
}

void awaitSuggestions(ListFixture& f, const QStringList& expected) {
    for (int turns = 0; turns < 1000 && f.lists->loginSuggestionsState.value() != expected; ++turns)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(BackgroundListWork, SuggestionsOfALargeVaultAreTheSameAndNeverAnotherVaults) {
    ListFixture f;
    const auto large = largeVault("mail.example");
    const QStringList expected = loginSuggestions(large.internetAccounts, large.connectorAccounts, [](auto&&, auto) {});
    ASSERT_EQ(expected.size(), 1250);
    f.publishPerso(1, large);
    PersoVaultStateUnlocked::Contents small;
    small.internetAccounts = {account("1", "A", "0_0", "pw", "other@vault.example")};
    f.publishPerso(2, small);
    f.roots.setCurrentVault(1, false);
    awaitSuggestions(f, expected);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), expected);
    EXPECT_EQ(f.lists->useLoginSuggestions("user1", nullptr), filterLoginSuggestions(expected, "user1"));
    // The malformed partner field is reported once, from the UI thread's turn.
    EXPECT_EQ(f.reporter->reports.size(), 1u);

    f.roots.setCurrentVault(2, false);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), QStringList{"other@vault.example"});
    // Back to the large vault: the small one's suggestions never show there.
    f.roots.setCurrentVault(1, false);
    EXPECT_FALSE(f.lists->loginSuggestionsState.value().contains("other@vault.example"));
    awaitSuggestions(f, expected);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), expected);

    // A lock while they are made: what the worker made then is dropped.
    f.publishPerso(1, largeVault("other.example"));
    f.lock(1);
    EXPECT_TRUE(f.lists->loginSuggestionsState.value().isEmpty());
    for (int turns = 0; turns < 20; ++turns) QCoreApplication::processEvents();
    EXPECT_TRUE(f.lists->loginSuggestionsState.value().isEmpty());
}

// Waits for the workers, not for events: suggestions that never come fail instead of hanging.
void awaitWorkers(ListFixture& f, const QStringList& expected) {
    for (int turns = 0; turns < 50 && f.lists->loginSuggestionsState.value() != expected; ++turns) {
        backgroundPool().waitForDone();
        QCoreApplication::processEvents();
    }
}

// The suggestions of a large vault follow every fold that changes a login, and only those;
// a vault shown again while another vault's suggestions are still being made gets its own.
TEST(BackgroundListWork, SuggestionsFollowLoginsAcrossFoldsAndVaults) {
    ListFixture f;
    auto large = largeVault("mail.example");
    f.publishPerso(1, large);
    f.publishPerso(2, largeVault("other.example"));
    f.roots.setCurrentVault(1, false);
    const QStringList first = loginSuggestions(large.internetAccounts, large.connectorAccounts, [](auto&&, auto) {});
    awaitWorkers(f, first);
    ASSERT_EQ(f.lists->loginSuggestionsState.value(), first);

    // The same accounts folded anew: the same suggestions at once.
    f.publishPerso(1, largeVault("mail.example"));
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), first);

    // One login changed, then one partner address: the new suggestions, never the stale ones.
    large.internetAccounts[1] = account("1", "N1", "0_0", "pw", "renamed@mail.example");
    f.publishPerso(1, large);
    QStringList expected = loginSuggestions(large.internetAccounts, large.connectorAccounts, [](auto&&, auto) {});
    ASSERT_NE(expected, first);
    awaitWorkers(f, expected);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), expected);
    large.connectorAccounts = {ConnectorAccountState::make(
        {.id = "c",
         .name = "Partner",
         .accountData = {ImmutableJsonObject(
             json::parse(R"({"type":"email","key":"e","value":{"address":"new@partner.example"}})").as_object())}})};
    f.publishPerso(1, large);
    expected = loginSuggestions(large.internetAccounts, large.connectorAccounts, [](auto&&, auto) {});
    ASSERT_TRUE(expected.contains("new@partner.example"));
    awaitWorkers(f, expected);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), expected);

    // Away to the other large vault and back before its suggestions are made.
    f.roots.setCurrentVault(2, false);
    EXPECT_TRUE(f.lists->loginSuggestionsState.value().isEmpty());
    f.roots.setCurrentVault(1, false);
    EXPECT_FALSE(f.lists->loginSuggestionsState.value().contains("user1@other.example"));
    awaitWorkers(f, expected);
    EXPECT_EQ(f.lists->loginSuggestionsState.value(), expected);
}

}  // namespace
}  // namespace kelvaro::testing
