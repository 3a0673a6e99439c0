// Opening a pro vault from the vault list against the in-memory company server: online with the
// master password, a refused or blocked password, devices the server no longer accepts, the
// offline copy when the server is out of reach, and an address the administrator changed.
#include "unlock_test_support.h"

#include "../pro_vault/pro_vault_test_support.h"

#include "business_logic/business_state/flags/pro_cache_mode.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/auth/unlock_stories.h"
#include "support/recording_error_reporter.h"

namespace kelvaro::testing {
namespace {

// The name under which a failed opening attempt is reported. Counting it counts the attempts: two
// for a server out of reach, the first and its retry.
const QString kCreateOrUnlockTag = QStringLiteral("ProAuthenticationProcess.createOrUnlockProVault");

// Each test starts with a vault the server knows, locked on the laptop and without an offline
// copy. A test that needs the copy makes it by opening the vault online first.
class ProUnlockStoryTest : public ::testing::Test {
protected:
    // The members below are ready before this body runs, so the reporter can already be shared
    // when the user is set up. The lock is a task here and is run to its end, so no spinning is
    // needed.
    ProUnlockStoryTest() {
        reporter.shareWith(laptop.device.reporter);
        vault = laptop.setUpNewUser(kAlice);
        index = vault->publicDescription().index;
        runTask(vault->lock());
    }

    // The device's services, with the configuration refreshes counted.
    UnlockServices services() {
        // Only the configuration refresh is replaced, by a counter that has nothing to wait for.
        // It writes to the fixture through this, so it may only be used while the test lives.
        auto used = unlockServices(laptop.device.env);
        used.updateProVaultConfig = [this](std::shared_ptr<ProVaultOrchestrator>) -> QCoro::Task<void> {
            ++configRefreshes;
            co_return;
        };
        return used;
    }

    void unlock(const std::shared_ptr<ScriptedScreen>& screen) {
        // The description is read from the vault list at each call, so the story gets the address
        // and state the list holds now. If the list no longer has the vault, a description with
        // just the index is passed.
        auto description = laptop.device.env->vaultListOrchestrator->vaultDTOWithId(index);
        ProVaultPublicDescription pro;
        pro.index = index;
        if (description) pro = std::get<ProVaultPublicDescription>(*description);
        runTask(storyOnSelectVaultForUnlock(laptop.device.env, pro, QStringLiteral("Cancel"),
                                            QStringLiteral("Unlock vault"), screen->callbacks(), services()));
    }

    // Looked up afresh each time, because an unlock can put another orchestrator in the place of
    // the one kept in vault, or remove it, in which case this is null.
    std::shared_ptr<ProVaultOrchestrator> current() const { return proVaultOrchestrator(*laptop.device.env, index); }

    bool isCurrent() const {
        const auto value = laptop.device.env->roots->currentVault.value();
        return value && value->index == index && value->isPro;
    }

    // The tags keep the order of the reports, so a test can compare the whole list and not only
    // its length.
    std::vector<QString> reportTags() const {
        std::vector<QString> tags;
        for (const auto& report : reporter->reports) tags.push_back(report.storyName);
        return tags;
    }

    // The network is declared before the laptop that is built on it, and the reporter after both;
    // changing the order would change what exists when each is built or destroyed.
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    std::shared_ptr<ProVaultOrchestrator> vault;
    std::int64_t index = 0;
    int configRefreshes = 0;
    ScopedRecordingReporter reporter;
};

TEST_F(ProUnlockStoryTest, AWrongPasswordIsAnsweredInTheDialogAndNotKeptThenTheRightOneOpens) {
    // Set to the opposite of what is expected, so that the check at the end proves the online
    // opening switched the mode off.
    laptop.device.env->roots->proCacheMode.value = true;
    auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{QStringLiteral("wrong"), kMasterPassword});
    std::vector<bool> heldBeforeEach;
    // Looks just before each password is tried. The second false is the telling one: the refused
    // "wrong" must not be held by the client when the right password comes.
    screen->beforeCandidate = [&] { heldBeforeEach.push_back(current()->proApi()->hasMasterPassword()); };
    unlock(screen);

    EXPECT_EQ(screen->answers, (std::vector<std::string>{"failed", "success"}));
    EXPECT_EQ(heldBeforeEach, (std::vector<bool>{false, false}));
    ASSERT_TRUE(current()->isUnlocked());
    EXPECT_TRUE(isCurrent());
    EXPECT_EQ(screen->successes, 1);
    EXPECT_FALSE(laptop.device.env->roots->proCacheMode.value);
    ASSERT_EQ(screen->prompts.size(), 1u);
    EXPECT_TRUE(screen->prompts[0].isPro);
    EXPECT_EQ(screen->prompts[0].vaultDescriptors, (QStringList{vault->publicDescription().config.bankName, kAlice}));
    EXPECT_TRUE(screen->errors.empty());
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_FALSE(laptop.device.env->indicators->loadingStateNotifier().value().loading);
    EXPECT_FALSE(laptop.device.env->vaultUnlockInProgress);
}

TEST_F(ProUnlockStoryTest, ABlockedAccountCountsDownAndLeavesNoPasswordBehind) {
    // With a limit of 1 the first wrong password already blocks the account, so both tries are
    // answered "temporized" and neither gets a plain "failed".
    net.server->settings.maxFailedPasswords = 1;
    auto screen =
        std::make_shared<ScriptedScreen>(std::vector<QString>{QStringLiteral("wrong"), QStringLiteral("wrong again")});
    unlock(screen);

    EXPECT_EQ(screen->answers, (std::vector<std::string>{"temporized", "temporized"}));
    EXPECT_FALSE(current()->isUnlocked());
    EXPECT_FALSE(current()->proApi()->hasMasterPassword());
    EXPECT_FALSE(isCurrent());
    EXPECT_EQ(screen->successes, 0);
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_FALSE(laptop.device.env->indicators->loadingStateNotifier().value().loading);
}

TEST_F(ProUnlockStoryTest, ADeviceTheServerNoLongerAcceptsIsToldAndLosesWhatItMayNotKeep) {
    laptop.unlockOnline(vault);  // leaves an offline copy
    runTask(vault->lock());
    ASSERT_TRUE(laptop.hasOfflineCache(index));

    // Makes the server refuse the opening request of the authentication, for example with
    // {"error":"pending_admin_authorization"}, so the story learns of the refusal before it has
    // asked for a password.
    const auto answer = [&](const char* error) {
        net.network.transport.forceStatus("get-authentication-challenges", 403,
                                          QStringLiteral(R"({"error":"%1"})").arg(QLatin1String(error)));
    };
    using E = UiStoryOnSelectVaultForUnlockErrors;
    struct Case {
        const char* name;
        std::function<void()> refuse;
        // Empty for the pending e-mail confirmation, which reaches the screen through its own
        // callback with the vault's index instead of as an error.
        std::vector<E> errors;
        bool pendingMailConfirmation;
        bool keepsCache;
        bool keepsVault;
    };
    // The cases share one vault and are ordered by how much they take away: the first two keep
    // everything, the deactivation removes the offline copy and the revocation the vault too. In
    // another order, a later case would look for something already gone.
    const std::vector<Case> cases = {
        {"awaiting an administrator",
         [&] { answer("pending_admin_authorization"); },
         {E::pendingAdminAuthorization},
         false,
         true,
         true},
        {"awaiting the e-mail confirmation", [&] { answer("other_authorization_status"); }, {}, true, true, true},
        {"deactivated by an administrator",
         [&] { net.server->revokeDevice(QStringLiteral("laptop")); },
         {E::deactivatedByAdmin},
         false,
         false,
         true},
        {"revoked",
         [&] { runTask(vault->proApi()->selfRevokeDeviceWhithoutFullAuthentication(QStringLiteral("laptop"))); },
         {E::deviceRevoked},
         false,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.refuse();
        auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{kMasterPassword});
        unlock(screen);

        EXPECT_EQ(screen->errors, c.errors);
        EXPECT_EQ(screen->pendingAuthorizations,
                  c.pendingMailConfirmation ? std::vector<std::int64_t>{index} : std::vector<std::int64_t>{});
        EXPECT_TRUE(screen->prompts.empty());
        EXPECT_EQ(screen->successes, 0);
        EXPECT_FALSE(isCurrent());
        // A deactivated device keeps its entry in the list but loses the copy; a revoked one loses
        // both, and the orchestrator with them.
        EXPECT_EQ(laptop.hasOfflineCache(index), c.keepsCache);
        EXPECT_EQ(laptop.device.env->vaultListOrchestrator->vaultDTOWithId(index).has_value(), c.keepsVault);
        EXPECT_EQ(current() != nullptr, c.keepsVault);
        EXPECT_TRUE(reporter->reports.empty());
        EXPECT_FALSE(laptop.device.env->indicators->loadingStateNotifier().value().loading);
    }
}

TEST_F(ProUnlockStoryTest, AnUnreachableServerOpensTheOfflineCopyAfterOneRetry) {
    laptop.unlockOnline(vault);
    // The account names are noted while the server still answers, to compare with what the offline
    // copy gives back.
    const auto before = accountNames(*vault);
    runTask(vault->lock());
    // Comes after the online opening, which is what leaves the copy this test opens.
    net.unreachable();
    laptop.device.env->roots->proCacheMode.value = false;
    auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{QStringLiteral("wrong"), kMasterPassword});
    unlock(screen);

    ASSERT_TRUE(current()->isUnlocked());
    EXPECT_EQ(accountNames(*current()), before);
    EXPECT_TRUE(isCurrent());
    EXPECT_TRUE(laptop.device.env->roots->proCacheMode.value);
    // Nobody answers on the network, so the wrong password is refused, and the right one accepted,
    // by the local copy alone. Both happen in one dialog, which does not offer the way out for a
    // forgotten password.
    EXPECT_EQ(screen->answers, (std::vector<std::string>{"failed", "success"}));
    ASSERT_EQ(screen->prompts.size(), 1u);
    EXPECT_FALSE(screen->prompts[0].canShowForgotten);
    // One refresh goes with two reported failures: the configuration is fetched again for the
    // retry, not for each failure.
    EXPECT_EQ(configRefreshes, 1);
    EXPECT_EQ(reportTags(), (std::vector<QString>{kCreateOrUnlockTag, kCreateOrUnlockTag}));
    EXPECT_TRUE(screen->errors.empty());
    EXPECT_TRUE(screen->toasts.empty());
    EXPECT_FALSE(laptop.device.env->indicators->loadingStateNotifier().value().loading);
}

TEST_F(ProUnlockStoryTest, AnUnreachableServerWithoutAnOfflineCopyTellsTheConnectionIssue) {
    net.unreachable();
    auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{kMasterPassword});
    unlock(screen);

    EXPECT_FALSE(current()->isUnlocked());
    EXPECT_EQ(screen->errors,
              std::vector<UiStoryOnSelectVaultForUnlockErrors>{UiStoryOnSelectVaultForUnlockErrors::connectionIssue});
    // With neither server nor copy there is nothing a password could open, so none is asked for.
    EXPECT_TRUE(screen->prompts.empty());
    EXPECT_TRUE(screen->toasts.empty());
    EXPECT_EQ(configRefreshes, 1);
    EXPECT_EQ(reportTags(), (std::vector<QString>{kCreateOrUnlockTag, kCreateOrUnlockTag}));
    EXPECT_FALSE(current()->proApi()->hasMasterPassword());
}

TEST_F(ProUnlockStoryTest, AChangedAddressRewritesTheVaultListAndOpensWithTheNewOne) {
    const QString newAddress = QStringLiteral("alice.martin@corp.test");
    // The address changes on the server only; the laptop still has the old one in its list and
    // learns the new one during the unlock.
    net.server->changeUserEmail(kAlice, newAddress);
    auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{kMasterPassword});
    unlock(screen);

    ASSERT_NE(current(), vault);  // replaced, so that its client asks with the new address
    EXPECT_TRUE(current()->isUnlocked());
    EXPECT_EQ(current()->publicDescription().email, newAddress);
    EXPECT_EQ(laptop.device.env->vaultListOrchestrator->rawVaultList().proVaultList.at(0).email, newAddress);
    EXPECT_EQ(screen->successes, 1);
    // Kept after a restart too.
    laptop.restart();
    EXPECT_EQ(laptop.device.env->vaultListOrchestrator->rawVaultList().proVaultList.at(0).email, newAddress);
}

TEST_F(ProUnlockStoryTest, AnAddressThatKeepsMovingIsFollowedThreeTimesInARow) {
    // Setting up the user already made requests of its own, which would otherwise be part of the
    // count below.
    net.network.transport.clearExchanges();
    // The count of 100 is far above what the story asks for, so each answer names a new address
    // again and the following ends by its own limit, not because the script ran out.
    net.network.transport.forceStatus("get-authentication-challenges", 200,
                                      QStringLiteral(R"({"newEmailAddress":"elsewhere@corp.test"})"), 100);
    auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{kMasterPassword});
    unlock(screen);

    // Four answers per attempt (three followed, the fourth a failure), two attempts.
    EXPECT_EQ(net.network.transport.exchangesTo("get-authentication-challenges").size(), 8u);
    // The configuration refresh before each attempt meets the same answers and reports them.
    const auto tags = reportTags();
    // Counted by tag, since the list also holds reports of the refresh and its whole length would
    // say nothing about the attempts.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), kCreateOrUnlockTag), 2);
    EXPECT_EQ(screen->toasts, std::vector<QString>{QStringLiteral("NewEmailAddressException")});
    EXPECT_FALSE(current()->isUnlocked());
    EXPECT_EQ(screen->successes, 0);
}

TEST_F(ProUnlockStoryTest, ARefusedBiometricPasswordIsOutdatedAndTheTypedOneReplacesIt) {
    laptop.device.biometry->copies[index] = QStringLiteral("an older password");
    auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{kMasterPassword});
    unlock(screen);

    // The refused copy is told as outdated and the story goes on to the dialog. That first failure
    // is no answer of the dialog, so answers holds only the typed password's success.
    EXPECT_EQ(screen->errors, std::vector<UiStoryOnSelectVaultForUnlockErrors>{
                                  UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPassword});
    EXPECT_EQ(screen->answers, std::vector<std::string>{"success"});
    EXPECT_TRUE(current()->isUnlocked());
    EXPECT_EQ(laptop.device.biometry->copies[index], kMasterPassword);
}

// Does without the fixture, whose user already has a master password: here the device is enrolled
// but no vault data exists on the server yet.
TEST(ProFirstUnlockTest, ANewDeviceChoosesItsMasterPasswordOrStaysAsItWas) {
    ProNetwork net;
    ProDevice laptop(net, QStringLiteral("laptop"));
    net.server->addUser(kAlice);
    auto vault = laptop.enrol(kAlice);
    const std::int64_t index = vault->publicDescription().index;
    ScopedRecordingReporter reporter;
    reporter.shareWith(laptop.device.reporter);
    auto run = [&](const std::shared_ptr<ScriptedScreen>& screen) {
        runTask(storyOnSelectVaultForUnlock(laptop.device.env, vault->publicDescription(), QStringLiteral("Cancel"),
                                            QStringLiteral("Unlock vault"), screen->callbacks()));
    };

    // A screen with no new master password gives up at the question. Nothing may be created then,
    // neither on the server nor as an open vault.
    auto givesUp = std::make_shared<ScriptedScreen>();
    run(givesUp);
    EXPECT_EQ(givesUp->newPasswordQuestions, 1);
    EXPECT_EQ(givesUp->successes, 0);
    EXPECT_FALSE(net.server->vaultDataOf(kAlice).has_value());
    EXPECT_FALSE(vault->isUnlocked());

    // Runs on the same vault as the attempt given up, which shows that giving up left it in a
    // state from which the first unlock still works.
    auto chooses = std::make_shared<ScriptedScreen>();
    chooses->newMasterPassword = kMasterPassword;
    run(chooses);
    EXPECT_EQ(chooses->successes, 1);
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_TRUE(net.server->vaultDataOf(kAlice).has_value());
    const auto current = laptop.device.env->roots->currentVault.value();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->index, index);
    EXPECT_TRUE(reporter->reports.empty());
}

}  // namespace
}  // namespace kelvaro::testing
