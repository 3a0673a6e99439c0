/*
 * Checks the recipients of a shared vault, the candidate addresses for a search text and the
 * recipient count, all of which follow the current vault set on the fixture's roots. The two lists
 * fetch through functions replaced on the services, and turn a failed fetch into an error case
 * plus a device report. The count makes no request: it reads an observable map for a pro vault and
 * the unlocked state for a personal one. The second argument of setCurrentVault tells the two
 * kinds apart, true being pro.
 */
#include "business_logic/business_to_ui_model/recipients/pro_shared_vault_recipient_lists.h"
#include "business_logic/business_to_ui_model/recipients/shared_vault_recipient_count.h"

#include "../fakes/pending_answer.h"
#include "../fakes/vault_fixture.h"
#include "foundation/exceptions/exceptions.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <deque>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

ProSharedVaultRecipientWithEmail proRecipient(std::int64_t id, const char* email) {
    return ProSharedVaultRecipientWithEmail{id, QString::fromLatin1(email), AccessLevel::ReaderAccess};
}

// Names a result by the position of the case it holds, so the words must stay in the order of the
// variant's alternatives, and the variant must have exactly three. Index 2, for example, gives
// "data".
template <typename Result>
const char* kindOf(const Result& result) {
    static const char* const kinds[] = {"loading", "error", "data"};
    return kinds[result.index()];
}

// Every answer the fake gives waits for the test.
template <typename T>
struct Answers {
    // A deque, because adding at its end leaves the existing elements where they are: earlier
    // answers are still being waited on when a new one is added.
    std::deque<PendingAnswer<T>> pending;
    // Each request adds one entry, so pending[0] belongs to the first request and back() to the
    // newest.
    QCoro::Task<T> next() {
        pending.emplace_back();
        return pending.back().wait();
    }
};

}  // namespace

TEST(ProSharedVaultRecipientList, AFailedFetchThenRefetchGivesLoadingThenTheList) {
    VaultFixture f;
    Answers<std::vector<ProSharedVaultRecipientWithEmail>> answers;
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    f.services->getRecipientsForSharedVaults = [&](std::int64_t vaultIndex, std::int64_t sharedVaultId) {
        asked.emplace_back(vaultIndex, sharedVaultId);
        return answers.next();
    };
    f.roots.setCurrentVault(4, true);
    ProSharedVaultRecipientList hook(f.roots, f.services, f.deviceReporter, 12);
    std::vector<std::string> seen;
    // Subscribed after the constructor has started the first fetch, so that first loading state is
    // not recorded and the list of changes begins with "error".
    auto subscription = hook.subscribe([&] { seen.push_back(kindOf(hook.result())); });
    EXPECT_STREQ(kindOf(hook.result()), "loading");

    answers.pending.back().fail(std::make_exception_ptr(TimeOutAPIException()));
    // A copy, so that the error case and its refetch action remain at hand once the hook has moved
    // on to another result.
    const auto failed = hook.result();
    ASSERT_TRUE(std::holds_alternative<RecipientListError>(failed));
    ASSERT_EQ(f.deviceReporter->reports.size(), 1u);
    EXPECT_EQ(f.deviceReporter->reports[0].storyName, QStringLiteral("useProSharedVaultRecipientList"));
    EXPECT_TRUE(f.reporter->reports.empty());  // nothing for the process

    // The retry action of the error case.
    auto retry = std::get<RecipientListError>(failed).refetch();
    // The retry has added a second pending answer, so back() below is the retry's and no longer
    // the failed one.
    EXPECT_STREQ(kindOf(hook.result()), "loading");
    answers.pending.back().resolve({proRecipient(1, "a@corp.example"), proRecipient(2, "b@corp.example")});
    const auto listed = hook.result();
    ASSERT_TRUE(std::holds_alternative<RecipientList>(listed));
    EXPECT_EQ(std::get<RecipientList>(listed).recipients.size(), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"error", "loading", "data"}));
    EXPECT_EQ(asked, (std::vector<std::pair<std::int64_t, std::int64_t>>{{4, 12}, {4, 12}}));
}

TEST(ProSharedVaultRecipientList, FetchesAgainForAnotherVaultOrIdAndKeepsOnlyTheLatestAnswer) {
    VaultFixture f;
    Answers<std::vector<ProSharedVaultRecipientWithEmail>> answers;
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    f.services->getRecipientsForSharedVaults = [&](std::int64_t vaultIndex, std::int64_t sharedVaultId) {
        asked.emplace_back(vaultIndex, sharedVaultId);
        return answers.next();
    };
    f.roots.setCurrentVault(4, true);
    ProSharedVaultRecipientList hook(f.roots, f.services, f.deviceReporter, 12);
    hook.setSharedVaultId(12);  // same id: nothing
    hook.setSharedVaultId(13);
    // A change of vault alone fetches again and keeps the id last set, hence the third request for
    // {5, 13}.
    f.roots.setCurrentVault(5, true);
    EXPECT_EQ(asked, (std::vector<std::pair<std::int64_t, std::int64_t>>{{4, 12}, {4, 13}, {5, 13}}));

    // Settled newest first. The two older requests end afterwards, one with a list and one with a
    // failure, and neither may replace the result of the third.
    answers.pending[2].resolve({proRecipient(9, "latest@corp.example")});
    answers.pending[0].resolve({proRecipient(1, "stale@corp.example")});
    answers.pending[1].fail(std::make_exception_ptr(TimeOutAPIException()));
    const auto result = hook.result();
    ASSERT_TRUE(std::holds_alternative<RecipientList>(result));
    ASSERT_EQ(std::get<RecipientList>(result).recipients.size(), 1u);
    EXPECT_EQ(std::get<RecipientList>(result).recipients[0].email, QStringLiteral("latest@corp.example"));
    EXPECT_EQ(f.deviceReporter->reports.size(), 1u);  // the stale failure is still reported
}

TEST(ProSharedVaultRecipientCandidateList, TwoCharactersOrFewerFetchNothingAndKeepThePreviousEmails) {
    VaultFixture f;
    QStringList asked;
    f.services->getMatchingEmailAddressesForSharing = [&](std::int64_t, QString search) {
        asked.append(search);
        return readyAnswer(QStringList{search + QStringLiteral("@corp.example")});
    };
    f.roots.setCurrentVault(4, true);
    // One character is too short to fetch, so the hook starts with an empty list; a loading case
    // here would have no request to end it.
    ProSharedVaultRecipientCandidateList hook(f.roots, f.services, f.deviceReporter, 12, QStringLiteral("a"));
    ASSERT_TRUE(std::holds_alternative<RecipientCandidateList>(hook.result()));  // not loading at first
    EXPECT_TRUE(std::get<RecipientCandidateList>(hook.result()).emails.isEmpty());

    hook.setSearchText(QStringLiteral("al"));
    EXPECT_TRUE(asked.isEmpty());
    hook.setSearchText(QStringLiteral("ali"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("ali")});
    // Going back to two characters keeps the addresses found for "ali". An explicit refetch is
    // held to the same length rule, so the number of requests stays at one.
    hook.setSearchText(QStringLiteral("al"));
    runTask(hook.refetch());
    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(std::holds_alternative<RecipientCandidateList>(hook.result()));
    EXPECT_EQ(std::get<RecipientCandidateList>(hook.result()).emails, QStringList{QStringLiteral("ali@corp.example")});

    f.services->getMatchingEmailAddressesForSharing = [](std::int64_t, QString) {
        return failingAnswer<QStringList>(std::make_exception_ptr(TimeOutAPIException()));
    };
    // Four characters fetch again, and the failure replaces the addresses kept so far with the
    // error case.
    hook.setSearchText(QStringLiteral("alic"));
    EXPECT_TRUE(std::holds_alternative<RecipientCandidateListError>(hook.result()));
    ASSERT_EQ(f.deviceReporter->reports.size(), 1u);
    EXPECT_EQ(f.deviceReporter->reports[0].storyName, QStringLiteral("useProSharedVaultRecipientCandidateList"));
}

TEST(SharedVaultRecipientCount, ProCountsFromTheOrchestratorPersonalCountsFromTheState) {
    VaultFixture f;
    auto counts = std::make_shared<Observable<SharedVaultRecipientCounts>>(SharedVaultRecipientCounts{{12, 3}});
    f.services->sharedVaultRecipientCounts = [&](std::int64_t vaultIndex) {
        return vaultIndex == 4 ? counts : nullptr;
    };
    PersoVaultStateUnlocked::Contents contents;
    auto shared = std::make_shared<const SharedVaultDTO>(
        SharedVaultDTO{QStringLiteral("Family"),
                       {PersoSharedVaultRecipient{0, QStringLiteral("me"), QStringLiteral("s0")},
                        PersoSharedVaultRecipient{1, QStringLiteral("ann"), QStringLiteral("s1")}}});
    // The part of an element id before the slash selects the shared vault: "k1/e1" leads to this
    // entry with its two recipients, and "sv12/e1" to the entry 12 of the counts.
    contents.sharedVaults = OrderedMap<std::shared_ptr<const SharedVaultDTO>>({{QStringLiteral("k1"), shared}});
    f.publish(1, std::move(contents));

    f.roots.setCurrentVault(4, true);
    SharedVaultRecipientCount proCount(f.roots, f.services, QStringLiteral("sv12/e1"));
    // Shared vault 99 is not in the map, which gives no value at all and not a count of 0.
    SharedVaultRecipientCount unknownProCount(f.roots, f.services, QStringLiteral("sv99/e1"));
    SharedVaultRecipientCount persoCount(f.roots, f.services, QStringLiteral("k1/e1"));
    EXPECT_EQ(proCount.value(), 3);
    EXPECT_EQ(unknownProCount.value(), std::nullopt);
    counts->setValue({{12, 4}});
    EXPECT_EQ(proCount.value(), 4);

    // The same objects switch source with the vault: "k1/e1" is now found in the personal state,
    // while "sv12/e1" no longer leads to a count.
    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(persoCount.value(), 2);
    EXPECT_EQ(proCount.value(), std::nullopt);
    counts->setValue({{12, 5}});  // no longer followed
    EXPECT_EQ(proCount.value(), std::nullopt);
    // Locking takes the state away, and the count goes with it; the last known 2 must not linger.
    f.lock(1);
    EXPECT_EQ(persoCount.value(), std::nullopt);
}
