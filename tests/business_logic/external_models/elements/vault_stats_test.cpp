/*
 * Checks how a vault's password counters are computed from its accounts, a code count, a map of
 * password occurrences and a strength function. FakeStrength stands in for the real estimator and
 * derives its levels from the password's first word, so each expected counter can be worked out by
 * hand. It can also note the duplicate counts it receives, which shows what computeVaultStats
 * passes on. The recurring rule is that strong, medium, weak and no-password counters add up to
 * the number of accounts.
 */
#include "business_logic/external_models/elements/vault_stats.h"

#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace kelvaro {
namespace {

using Entropic = AccountStrengthLevels::Entropic;
using Aggregate = AccountStrengthLevels::Aggregate;

InternetAccountDTO account(const QString& id, const QString& password) {
    return InternetAccountDTO{id, "0_0", "name " + id, {}, "login", password, std::nullopt, std::nullopt};
}

// The entropic level is read from the password's first word; the aggregate level follows the
// duplicate count the way the password tools weigh it. "fail" throws, "unknown" is unknown.
struct FakeStrength {
    // Points at the caller's vector because operator() is const and copies of the functor must
    // still record in one place. Null means no recording.
    std::vector<std::optional<int>>* duplicateCounts = nullptr;

    AccountStrengthLevels operator()(const InternetAccountDTO& a, std::optional<int> duplicateCount) const {
        // Recording comes before the throw, so a failing estimate still leaves its count in the
        // list. Calls made without a count are not recorded.
        if (duplicateCounts && duplicateCount) duplicateCounts->push_back(duplicateCount);
        if (a.password.startsWith("fail")) throw std::runtime_error("estimator failed");
        if (a.password.startsWith("unknown")) return {};
        Entropic e = a.password.startsWith("weak")     ? Entropic::weak
                     : a.password.startsWith("medium") ? Entropic::medium
                                                       : Entropic::strong;
        // A strong password with a count of 1 gives orange and with 4 gives red, while a weak one
        // is red whatever its count.
        const int dup = duplicateCount.value_or(0);
        Aggregate g = (dup > 2 || e == Entropic::weak)     ? Aggregate::red
                      : (dup > 0 || e == Entropic::medium) ? Aggregate::orange
                                                           : Aggregate::green;
        return {e, g};
    }
};

TEST(VaultStatsTest, CountersOfAMixedVault) {
    const std::vector<InternetAccountDTO> accounts = {
        account("1", "strong-shared"), account("2", "strong-shared"), account("3", "strong-alone"),
        account("4", "medium"),        account("5", "weak"),          account("6", ""),
        account("7", "fail"),          account("8", "unknown"),       account("9", "strong-five"),
    };
    // Duplicates are judged by this map, not by the list: "strong-five" belongs to one account
    // here yet counts as used five times.
    const QHash<QString, int> occurrences = {{"strong-shared", 2}, {"strong-five", 5}, {"medium", 1}};
    std::vector<std::optional<int>> duplicateCounts;
    const VaultStats stats = computeVaultStats(accounts, 4, occurrences, FakeStrength{&duplicateCounts});

    EXPECT_EQ(stats.nbAccounts, 9);
    EXPECT_EQ(stats.nbCodes, 4);
    EXPECT_EQ(stats.nbAccountsStrong, 4);
    EXPECT_EQ(stats.nbAccountsMedium, 1);
    EXPECT_EQ(stats.nbAccountsWeak, 1);
    EXPECT_EQ(stats.nbAccountsWithNoPassword, 3);  // the empty one, the failing one, the unknown one
    // Accounts 1, 2 and 9. "medium" is in the map too, but with a single use it is no duplicate.
    EXPECT_EQ(stats.nbAccountsWithDuplicatedPassword, 3);
    EXPECT_EQ(stats.nbAccountsRed, 2);     // weak, used five times
    EXPECT_EQ(stats.nbAccountsOrange, 3);  // medium, the two shared ones
    EXPECT_EQ(stats.nbAccountsGreen, 1);   // strong and alone
    EXPECT_EQ(stats.nbAccountsStrong + stats.nbAccountsMedium + stats.nbAccountsWeak + stats.nbAccountsWithNoPassword,
              stats.nbAccounts);
    // Aggregated strengths get occurrences - 1 (an absent password counts once), never the
    // empty password.
    EXPECT_EQ(duplicateCounts, (std::vector<std::optional<int>>{1, 1, 0, 0, 0, 0, 0, 4}));
}

TEST(VaultStatsTest, InvariantHoldsForEveryMixOfLevels) {
    const char* passwords[] = {"", "weak", "medium", "strong", "fail", "unknown"};
    // The mask is read as three base-6 digits, one per account, which covers all 216 mixes. Mask 8
    // gives "medium", "weak" and the empty password.
    for (int mask = 0; mask < 6 * 6 * 6; ++mask) {
        std::vector<InternetAccountDTO> accounts;
        for (int i = 0, m = mask; i < 3; ++i, m /= 6) accounts.push_back(account(QString::number(i), passwords[m % 6]));
        const VaultStats s = computeVaultStats(accounts, 0, {}, FakeStrength{});
        EXPECT_EQ(s.nbAccountsStrong + s.nbAccountsMedium + s.nbAccountsWeak + s.nbAccountsWithNoPassword, 3) << mask;
        // Only an upper bound, since accounts without a known level get no color.
        EXPECT_LE(s.nbAccountsRed + s.nbAccountsOrange + s.nbAccountsGreen, 3) << mask;
    }
}

TEST(VaultStatsTest, EmptyVaultAndMissingStrengthFunction) {
    EXPECT_EQ(computeVaultStats({}, 7, {}, FakeStrength{}), (VaultStats{0, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Without a strength function every password is of unknown strength.
    const VaultStats s = computeVaultStats({account("1", "pw")}, 0, {}, nullptr);
    // The seventh counter is nbAccountsWithNoPassword, so an unknown strength is counted there
    // even though the account has a password.
    EXPECT_EQ(s, (VaultStats{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(VaultStatsTest, ToMapWritesTheTenCountersInOrder) {
    // Ten different values, so two swapped counters would show in the text.
    const VaultStats s{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(json::write(s.toMap()),
              R"({"nbAccounts":1,"nbCodes":2,"nbAccountsStrong":3,"nbAccountsMedium":4,"nbAccountsWeak":5,)"
              R"("nbAccountsWithDuplicatedPassword":6,"nbAccountsWithNoPassword":7,"nbAccountsRed":8,)"
              R"("nbAccountsOrange":9,"nbAccountsGreen":10})");
}

}  // namespace
}  // namespace kelvaro
