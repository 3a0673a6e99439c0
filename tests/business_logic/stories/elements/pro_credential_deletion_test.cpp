// Deleting credentials of a pro vault: the partner's answers for a connector account, and the
// refusal of a deletion in a shared vault where the user is not the owner.
#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"
#include "business_logic/stories/pro_vault/pro_events_test_support.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Runs storyDeleteCredential on pro vaults and checks which callbacks fire and whether the
// credential survives. The counters here are filled by the callbacks from recording(), which also
// script the user's answers to the two questions. The fixture puts two devices on one network with
// a fake partner: the first test goes through the partner's answers on Alice's laptop, the second
// has Bob try to delete from her shared vault on his desktop. Counters are never reset, so each
// run takes a fresh set.
struct DeletionSeen {
    int successes = 0, errors = 0, pending = 0, denied = 0, canceled = 0, confirmations = 0, forcedAsked = 0;
};

// The callbacks keep a reference to seen, which must therefore outlive the story, while confirm
// and force are copied. Both questions are answered at once, without waiting on anything.
DeleteCredentialCallbacks recording(DeletionSeen& seen, bool confirm, bool force) {
    DeleteCredentialCallbacks cb;
    cb.confirm = [&seen, confirm]() -> QCoro::Task<bool> {
        ++seen.confirmations;
        co_return confirm;
    };
    cb.onSuccess = [&seen] { ++seen.successes; };
    cb.onError = [&seen] { ++seen.errors; };
    cb.onPending = [&seen] { ++seen.pending; };
    cb.onDenied = [&seen] { ++seen.denied; };
    cb.onCancelled = [&seen] { ++seen.canceled; };
    cb.confirmForce = [&seen, force]() -> QCoro::Task<bool> {
        ++seen.forcedAsked;
        co_return force;
    };
    return cb;
}

class ProCredentialDeletion : public ::testing::Test {
protected:
    void SetUp() override {
        reporter.shareWith(laptop.device.reporter);
        laptop.device.env->indicators->syncLoaderSuccess();
        // The partner has to be reachable under its address before newConnector() creates an
        // account that points there.
        net.network.transport.registerServer(QUrl(kPartnerUrl), partner);
        bobVault = desktop.setUpNewUser(kBob);
        useUploadingSharedVaults(desktop, bobVault);
        vault = laptop.setUpNewUser(kAlice);
        useUploadingSharedVaults(laptop, vault);
        // The story receives the device environment and a credential but no vault, so the vault to
        // act on is made current here.
        laptop.device.env->roots->setCurrentVault(vault->publicDescription().index, true);
    }

    // The partner account comes first because its returned user name is needed to create the
    // connector with the same password. The new connector is then taken from the end of the list.
    std::shared_ptr<const ConnectorAccountState> newConnector() {
        const QString user = partner->addAccount("partner-pw", {});
        runTask(vault->elements().createConnectorAccount("Shop", kPartnerUrl, user, "partner-pw", {}));
        return vault->unlockedState()->connectorAccounts.back();
    }

    const QString kBob = QStringLiteral("bob@corp.test");
    ScopedRecordingReporter reporter;
    // The network is declared before both devices because they are constructed with it. Members
    // are destroyed in reverse order, so it also outlives them.
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    ProDevice desktop{net, QStringLiteral("desktop")};
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);
    std::shared_ptr<ProVaultOrchestrator> vault;
    std::shared_ptr<ProVaultOrchestrator> bobVault;
};

TEST_F(ProCredentialDeletion, EachPartnerAnswerHasItsOwnEnding) {
    // One row pairs the partner's answer and the user's reply to the force question with the
    // expected result; stays tells whether the connector must still be in the vault.
    struct Case {
        const char* wire;
        bool force;
        bool stays;
        DeletionSeen expected;
    };
    // The two ERROR rows differ only in the user's reply. Refusing force keeps the connector and
    // accepting removes it, yet successes is 0 in both: a forced deletion does not call onSuccess.
    const std::vector<Case> cases{
        {"DONE", false, false, {.successes = 1, .confirmations = 1}},
        {"PENDING", false, true, {.pending = 1, .confirmations = 1}},
        {"DENIED", false, true, {.denied = 1, .confirmations = 1}},
        {"CANCELED", false, true, {.canceled = 1, .confirmations = 1}},
        {"ERROR", false, true, {.confirmations = 1, .forcedAsked = 1}},
        {"ERROR", true, false, {.confirmations = 1, .forcedAsked = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wire) + (c.force ? " forced" : ""));
        // Each round needs its own connector, since DONE and a forced ERROR remove theirs. The
        // four rounds that keep theirs leave them in the vault, so presence is checked by id and
        // not by list size.
        const auto connector = newConnector();
        partner->setDeletionStatus(c.wire);
        DeletionSeen seen;
        runTask(storyDeleteCredential(laptop.device.env, connector, recording(seen, true, c.force)));
        EXPECT_EQ(seen.successes, c.expected.successes);
        EXPECT_EQ(seen.errors, 0);
        EXPECT_EQ(seen.pending, c.expected.pending);
        EXPECT_EQ(seen.denied, c.expected.denied);
        EXPECT_EQ(seen.canceled, c.expected.canceled);
        EXPECT_EQ(seen.forcedAsked, c.expected.forcedAsked);
        bool present = false;
        for (const auto& each : vault->unlockedState()->connectorAccounts) present |= each->id == connector->id;
        EXPECT_EQ(present, c.stays);
        // Whatever the partner answers, the loading state must be released and the synchronization
        // state must not turn to failure.
        EXPECT_FALSE(laptop.device.env->indicators->loadingStateNotifier().value().loading);
        EXPECT_EQ(laptop.device.env->indicators->synchronizationState().value(), SyncState::success);
    }
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(ProCredentialDeletion, OnlyTheOwnerOfASharedVaultDeletesItsElements) {
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    // The counter matches the highest id used in the content, here the "1" of the account created
    // next.
    content.lastElementID = 1;
    content.applyEvent(InternetAccountCreationEvent{"1",
                                                    "Wiki",
                                                    {"https://wiki.test"},
                                                    "me",
                                                    "wiki-pw",
                                                    std::nullopt,
                                                    std::nullopt,
                                                    "0_0",
                                                    DateTime::local(2026, 3, 1)});
    const auto team = seedSharedVault(*vault, "Team", content);
    shareWith(*vault, team, kBob, AccessLevel::EditorAccess);
    const auto bob = runTask(vault->proApi()->getRecipientPublicKey(kBob));
    for (const auto level : {AccessLevel::EditorAccess, AccessLevel::ReaderAccess}) {
        runTask(vault->proApi()->updateRecipientsRightsOnSharedVault({bob.id}, team.id, level));
        // Locking and unlocking makes Bob's vault load the level just set. It also clears the
        // current vault and renews the state, so both the current vault and the account are
        // fetched again in each round.
        runTask(bobVault->lock());
        desktop.unlockOnline(bobVault);
        desktop.device.env->roots->setCurrentVault(bobVault->publicDescription().index, true);
        std::shared_ptr<const InternetAccountState> wiki;
        for (const auto& each : bobVault->unlockedState()->internetAccounts)
            if (each->name == "Wiki") wiki = each;
        ASSERT_TRUE(wiki);

        DeletionSeen seen;
        runTask(storyDeleteCredential(desktop.device.env, wiki, recording(seen, true, false)));
        EXPECT_EQ(seen.confirmations, 1);
        EXPECT_EQ(seen.successes + seen.errors, 0);  // refused quietly
        // The content is read through Alice's vault, so this proves that the shared copy survived,
        // not just Bob's view of it. The reader round also needs the account the editor round left
        // in place.
        EXPECT_EQ(serverContentOf(*vault, team).internetAccountList.size(), 1u);
    }
    EXPECT_FALSE(desktop.device.env->indicators->loadingStateNotifier().value().loading);
}

}  // namespace
}  // namespace kelvaro::testing
