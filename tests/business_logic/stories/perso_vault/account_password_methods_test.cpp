/*
 * Checks what a vault says about its accounts' passwords: how many accounts share one, which
 * passwords an account has had, and whether an account for a site already exists. Each test queues
 * creation events through the fixture, then rebuilds the vault's state before it asks anything.
 * Edits and deletions go through elements(), and the answers are read again. Two tests end by
 * locking the vault, where the checks differ: a reuse count falls to zero, while the search for an
 * existing account throws.
 */
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {
struct AccountPasswords : ::testing::Test {
    // Order matters here: the device is built on the network and the vault on the device, and they
    // are destroyed in reverse.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault = device.createVault("Perso");

    // Only queues the creation event, so callers run _rebuildFullState() once after a batch of
    // accounts.
    void addAccount(const QString& id, const QString& password, QStringList urls, const QString& login = "me") {
        vault->events().addEvent(InternetAccountCreationEvent{id, "Account " + id, std::move(urls), login, password,
                                                              std::nullopt, std::nullopt, "0_0", network.clock->now()});
    }
};
}  // namespace

TEST_F(AccountPasswords, ReuseIsCountedOnEveryStateAndForgottenAtLock) {
    for (const char* id : {"1_0", "1_1", "1_2"}) addAccount(id, "same-pw", {"https://a.test"});
    vault->publisher()._rebuildFullState();
    EXPECT_EQ(vault->accountChecks().getPasswordOccurencesCount("same-pw"), 3);

    // No explicit rebuild follows, so the edit itself must move the counts: "same-pw" goes from 3
    // to 2.
    runTask(vault->elements().editInternetAccountPassword("1_2", "other-pw", true));
    EXPECT_EQ(vault->accountChecks().getPasswordOccurencesCount("same-pw"), 2);
    EXPECT_EQ(vault->accountChecks().getPasswordOccurencesCount("other-pw"), 1);

    // The counts must not outlive the lock, since they would still tell which passwords the vault
    // holds.
    vault->lock();
    EXPECT_EQ(vault->accountChecks().getPasswordOccurencesCount("same-pw"), 0);
    EXPECT_EQ(vault->accountChecks().getPasswordOccurencesCount("other-pw"), 0);
}

// Each new state recounts only the accounts it changed: after each kind of change, and after
// more changes at once than are recounted one by one, every count is what counting every
// account of the state gives.
TEST_F(AccountPasswords, ReuseCountsFollowEveryKindOfChange) {
    // Accounts 1_0 to 1_3 share one password, and 1_4 to 1_7 have one each.
    for (int i = 0; i < 8; ++i)
        addAccount(QStringLiteral("1_%1").arg(i), i < 4 ? "shared" : "own-" + QString::number(i), {});
    vault->publisher()._rebuildFullState();
    // Takes the truth from the state itself, so a count that drifts shows up whatever the change
    // was. Empty passwords are left out, which makes the expected count for "" zero.
    const auto expectCountsOfEveryAccount = [this](const char* after) {
        std::map<QString, int> expected;
        for (const auto& account : vault->unlockedState()->internetAccounts)
            if (!account->password.isEmpty()) ++expected[account->password];
        // Passwords no account uses at that moment are asked for too: the map gives 0 for them,
        // which catches a count that stays behind.
        for (const QString password : {"shared", "own-4", "own-5", "own-6", "own-7", "new", "bulk", ""})
            EXPECT_EQ(vault->accountChecks().getPasswordOccurencesCount(password), expected[password])
                << after << " " << password.toStdString();
    };
    // "shared" drops to 3 and "own-4" rises to 2, held by 1_0 and 1_4.
    runTask(vault->elements().editInternetAccountPassword("1_0", "own-4"));
    expectCountsOfEveryAccount("password edited");
    // The account changes but its password does not, so it must not be counted a second time.
    runTask(vault->elements().editInternetAccountName("1_1", "renamed"));
    expectCountsOfEveryAccount("renamed");
    // 1_0 still holds "own-4", so the deletion must take away one use and not the whole entry.
    runTask(vault->elements().deleteInternetAccount("1_4", false));
    expectCountsOfEveryAccount("deleted");
    // "shared" loses 1_2, and the empty password must not gain a count.
    runTask(vault->elements().editInternetAccountPassword("1_2", ""));
    expectCountsOfEveryAccount("password emptied");
    addAccount("1_20", "new", {});
    addAccount("1_21", "shared", {});
    vault->publisher()._rebuildFullState();
    expectCountsOfEveryAccount("created");
    // One rebuild takes in a hundred new accounts. Their ids start at 1_100, clear of those
    // already used.
    for (int i = 0; i < 100; ++i) addAccount(QStringLiteral("1_%1").arg(100 + i), "bulk", {});
    vault->publisher()._rebuildFullState();
    expectCountsOfEveryAccount("many created");
    // Every second id goes, which leaves 50 accounts with "bulk".
    for (int i = 0; i < 100; i += 2)
        runTask(vault->elements().deleteInternetAccount(QStringLiteral("1_%1").arg(100 + i), false, false));
    vault->publisher()._rebuildFullState();
    expectCountsOfEveryAccount("many deleted");
}

TEST_F(AccountPasswords, HistoryListsTheAccountsNonEmptyPasswordsOldestFirst) {
    addAccount("1_0", "first", {});
    addAccount("1_1", "elsewhere", {});
    vault->publisher()._rebuildFullState();
    // Sets the edits an hour after the creation, so the date checked below can only be that of an
    // edit.
    network.clock->advance(std::chrono::hours(1));
    // The emptied password comes between two real ones and must leave no entry.
    runTask(vault->elements().editInternetAccountPassword("1_0", "", false));
    runTask(vault->elements().editInternetAccountPassword("1_0", "second", false));
    const auto history = vault->elements().getPasswordEditionHistory("1_0");
    // Stops the test here on a wrong size, because the next lines index both entries.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].password, "first");
    EXPECT_EQ(history[1].password, "second");
    EXPECT_EQ(history[1].date, network.clock->now());
    EXPECT_TRUE(vault->elements().getPasswordEditionHistory("1_9").empty());

    auto shared = std::make_shared<MemorySharedVault>();
    shared->addEvent(InternetAccountPasswordEditionEvent{"2_1_0", "inner", network.clock->now()});
    // The part of an id before the slash picks the shared vault, the rest the account in it. An
    // unknown vault throws, whereas an unknown account of the vault itself gives an empty history.
    vault->sharing().sharedVaultOrchestrators.emplace_back("3_7", shared);
    ASSERT_EQ(vault->elements().getPasswordEditionHistory("3_7/2_1_0").size(), 1u);
    EXPECT_THROW(vault->elements().getPasswordEditionHistory("9_9/2_1_0"), std::out_of_range);
}

TEST_F(AccountPasswords, AnExistingAccountIsFoundByOriginLoginAndPassword) {
    // The real address stands last, after a placeholder and an empty one, so the search must go
    // past those.
    addAccount("1_0", "pw", {"https://", "", "https://shop.test/cart"}, "bob");
    addAccount("1_1", "pw", {"https://", ""}, "ann");
    addAccount("1_2", "pw", {"https://port.test:8443/"}, "ann");
    addAccount("1_3", "pw", {"https://spaced.test/a b"}, "cy");
    vault->publisher()._rebuildFullState();
    // An absent login or password is not compared. Scheme, host and port must all agree while the
    // path is ignored: "/login" finds the account stored with "/cart", but http or port 8443 does
    // not.
    struct Case {
        const char* address;
        std::optional<QString> login;
        std::optional<QString> password;
        bool found;
    } cases[] = {
        {"https://shop.test/login", std::nullopt, std::nullopt, true},
        {"https://shop.test", QStringLiteral("bob"), QStringLiteral("pw"), true},
        {"https://shop.test", QStringLiteral("Bob"), std::nullopt, false},
        {"https://shop.test", std::nullopt, QStringLiteral("PW"), false},
        {"http://shop.test", std::nullopt, std::nullopt, false},
        {"https://shop.test:8443", std::nullopt, std::nullopt, false},
        {"https://port.test", std::nullopt, std::nullopt, false},
        {"https://port.test:8443", QStringLiteral("ann"), std::nullopt, true},
        // A stored address with a space in its path is still the site's.
        {"https://spaced.test", std::nullopt, std::nullopt, true},
        // Placeholders and empty addresses never match.
        {"https://", QStringLiteral("ann"), std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vault->accountChecks().hasExistingSameAccount(QUrl(c.address), c.login, c.password), c.found)
            << c.address;
    // A locked vault cannot answer, and saying "not found" would be wrong, so the call throws.
    vault->lock();
    EXPECT_THROW(vault->accountChecks().hasExistingSameAccount(QUrl("https://shop.test"), std::nullopt, std::nullopt),
                 VaultLockedException);
}
