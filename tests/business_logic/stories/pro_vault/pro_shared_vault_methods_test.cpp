// The operations on pro shared vaults and their recipients: what creation sends, what a
// level allows before any call, the last owner, counts, leaving, sharing a credential alone
// and unsharing, whose copies reach the server before the shared vault is deleted.
#include "pro_shared_vault_test_support.h"

#include "foundation/json_io.h"

#include <functional>

namespace kelvaro::testing {
namespace {

// Two users, each on one device, create, share, leave and dissolve shared vaults through one
// simulated company server. The tests compare what a vault holds in memory, what its offline copy
// contains and what the server recorded. Operations return tasks that are driven to their end one
// at a time, so a request count read before and after a call belongs to that call. The other user
// learns of a change by locking and unlocking online, which is why that pair of steps comes before
// checks on what he holds.
class ProSharedVaultMethodsTest : public ::testing::Test {
protected:
    // Bob is only enrolled here. He has no shared vault to receive yet, so his lock and online
    // unlock are left to shareWithBob or to the test.
    void SetUp() override {
        a = alicePc.setUpNewUser(kAlice);
        runTask(a->lock());
        alicePc.unlockOnline(a);  // writes the offline copy
        b = bobPc.setUpNewUser(kBob);
    }

    // A folder of Alice's shared with Bob at that level; Bob holds it.
    std::int64_t shareWithBob(AccessLevel level) {
        const std::int64_t id = runTask(a->sharing().createSharedFolder(QStringLiteral("Team")));
        // Queued and then synchronised, so the server already holds the account when Bob is
        // invited. It is the first element of the shared vault and gets the id "1", which the
        // tests rely on in stateID(id, "1").
        queueSharedAccount(*a, id, QStringLiteral("pw"));
        synchroniseShared(*a, id);
        runTask(a->sharing().inviteRecipientToSharedVault(id, kBob));
        // An invitation grants the blind level, so any other level takes a second call, and that
        // call needs the recipient id which exists only after the invitation.
        if (level != AccessLevel::BlindAccess)
            runTask(a->sharing().updateRecipientsRightsOnSharedVault({bobId(id)}, id, level));
        runTask(b->lock());
        bobPc.unlockOnline(b);
        return id;
    }

    // A folder of Alice's vault holding one account whose password is "pw", both on the server.
    std::pair<QString, QString> synchronisedAccountInAFolder() {
        const QString folder = a->mutableRawContent().nextElementID();
        a->queueEvent(FolderCreationEvent{folder, QStringLiteral("Work"), QStringLiteral("0_0")});
        const QString account = a->mutableRawContent().nextElementID();
        // The helper's event is taken out of its variant to be changed: the parent has to be the
        // new folder before the event is queued.
        auto creation = std::get<InternetAccountCreationEvent>(accountCreation(account, QStringLiteral("pw")).variant());
        creation.parentID = folder;
        a->queueEvent(creation);
        // Empties the way for the tests: an edit queued after this is the one thing the server
        // does not know about the account.
        runTask(a->synchro().launchProVaultSynchroThenRefreshState());
        return {folder, account};
    }

    std::int64_t bobId(std::int64_t id) { return idOf(id, kBob); }
    // The list is fetched through Alice's vault, so each lookup costs a request and needs her to
    // be a recipient still. A test that counts requests, or reads the last one, must look ids up
    // beforehand or allow for the extra call.
    std::int64_t idOf(std::int64_t id, const QString& email) {
        for (const auto& recipient : runTask(a->getRecipientsForSharedVaults(id)))
            if (recipient.email == email) return recipient.id;
        throw std::runtime_error("no such recipient");
    }

    int requests() const { return int(net.server->requests().size()); }
    int requests(const char* endpoint) const { return net.server->requestCount(QString::fromUtf8(endpoint)); }

    // Declared before the devices because they are built with a reference to it: members are
    // constructed in this order and destroyed in the reverse one.
    ProNetwork net;
    ProDevice alicePc{net, QStringLiteral("alice-pc")};
    ProDevice bobPc{net, QStringLiteral("bob-pc")};
    std::shared_ptr<ProVaultOrchestrator> a;
    std::shared_ptr<ProVaultOrchestrator> b;
};

TEST_F(ProSharedVaultMethodsTest, CreationSendsTheNameOrADashAndHoldsTheVaultAsItsOwner) {
    struct Case {
        std::optional<QString> name;
        QString expectedName;
        bool oneElement;
    };
    for (const Case& c :
         {Case{QStringLiteral("Team"), QStringLiteral("Team"), false}, Case{std::nullopt, QStringLiteral("-"), true}}) {
        SCOPED_TRACE(c.expectedName.toStdString());
        const std::int64_t id = runTask(a->sharing().createSharedFolder(c.name));
        // Takes the last request received, so it has to be read before anything else calls the
        // server.
        const auto& sent = net.server->requests().back();
        EXPECT_EQ(sent.endpoint, QStringLiteral("create-shared-vault"));
        EXPECT_EQ(json::readString(sent.body, "sharedVaultName"), c.expectedName);
        const auto held = heldShared(*a, id);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->name(), c.expectedName);
        EXPECT_EQ(held->accessLevel(), AccessLevel::OwnerAccess);
        EXPECT_EQ(held->content().isOneElementVault, c.oneElement);
        EXPECT_EQ(net.server->accessLevelIn(id, kAlice), QStringLiteral("owner"));
        // Another device of the user opens it with the key sealed to the vault.
        const auto copy = runTask(alicePc.services()->offlineCache->readOfflineCache(a->publicDescription().index));
        // The test neither locks nor synchronises after the creation, so the entry found here was
        // written to the offline copy by the creation itself.
        ASSERT_TRUE(copy);
        EXPECT_TRUE(std::any_of(copy->sharedVaults.begin(), copy->sharedVaults.end(),
                                [&](const auto& vault) { return vault.id == id; }));
    }
}

TEST_F(ProSharedVaultMethodsTest, OperationsAboveTheUsersLevelAreRefusedBeforeAnyCall) {
    const std::int64_t id = shareWithBob(AccessLevel::ReaderAccess);
    const std::int64_t aliceId = idOf(id, kAlice);
    const QString account = stateID(id, QStringLiteral("1"));
    // Kept as functions, not as started tasks, so that nothing runs before the loop has read its
    // request count.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<void>()>>> operations{
        {"rename", [&] { return b->sharing().renameSharedVault(id, QStringLiteral("Mine")); }},
        {"invite", [&] { return b->sharing().inviteRecipientToSharedVault(id, kAlice); }},
        {"levels",
         [&] { return b->sharing().updateRecipientsRightsOnSharedVault({aliceId}, id, AccessLevel::BlindAccess); }},
        {"exclude", [&] { return b->removeRecipientsFromSharedVault({aliceId}, id); }},
        {"delete", [&] { return b->sharing().deleteSharedVault(id); }},
        {"unshare folder", [&] { return b->sharing().unshareSharedFolder(id, QStringLiteral("0_0")); }},
        {"unshare account", [&] { return b->sharing().unshareSharedInternetAccount(account, QStringLiteral("0_0")); }},
        // A shared vault the user does not hold counts as blind.
        {"not held", [&] { return b->sharing().deleteSharedVault(id + 100); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const int before = requests();
        EXPECT_EQ(failureClass(operation()), "SharedVaultAccessDeniedException");
        // An unchanged count shows that the refusal was decided on the device; the exception alone
        // could also have followed an answer from the server.
        EXPECT_EQ(requests(), before);
    }
    EXPECT_EQ(net.server->accessLevelIn(id, kBob), QStringLiteral("reader"));
    EXPECT_TRUE(heldShared(*b, id));
}

// Shared vaults and their recipients live on the server alone: while the device knows it cannot
// reach it, each operation is refused at once, in the words kept for that, instead of waiting
// for a request's whole time limit.
TEST_F(ProSharedVaultMethodsTest, WhileOfflineEveryOperationIsRefusedWithoutARequest) {
    // Sharing the folder and looking up Bob's id both need the server, so they come before the
    // connection is taken away.
    const std::int64_t id = shareWithBob(AccessLevel::ReaderAccess);
    const std::int64_t bob = bobId(id);
    alicePc.device.env->connectivity();  // listening from now on
    alicePc.device.networkState->send({ConnectivityResult::none});
    // The list holds tasks without a result, so operations that return one are wrapped in a
    // coroutine that awaits it and drops it. Such a lambda reads its captures from the closure,
    // which must outlive the task; the vector keeps it alive.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<void>()>>> operations{
        {"create", [&]() -> QCoro::Task<void> { co_await a->sharing().createSharedFolder(QStringLiteral("New")); }},
        {"rename", [&] { return a->sharing().renameSharedVault(id, QStringLiteral("Crew")); }},
        {"invite", [&] { return a->sharing().inviteRecipientToSharedVault(id, QStringLiteral("carol@corp.test")); }},
        {"levels",
         [&] { return a->sharing().updateRecipientsRightsOnSharedVault({bob}, id, AccessLevel::EditorAccess); }},
        {"exclude", [&] { return a->removeRecipientsFromSharedVault({bob}, id); }},
        {"leave", [&] { return a->sharing().leaveSharedVault(id, std::nullopt); }},
        {"delete", [&] { return a->sharing().deleteSharedVault(id); }},
        {"unshare", [&] { return a->sharing().unshareSharedFolder(id, QStringLiteral("0_0")); }},
        {"recipients", [&]() -> QCoro::Task<void> { co_await a->getRecipientsForSharedVaults(id); }},
        {"addresses",
         [&]() -> QCoro::Task<void> { co_await a->getMatchingEmailAddressesForSharing(QStringLiteral("car")); }},
    };
    // Counted at the transport, which serves the whole simulated network, and not at the pro
    // server as in the test above: a call to another server would show up too.
    auto& transport = net.network.transport;
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const auto before = transport.exchanges().size();
        EXPECT_EQ(failureClass(operation()), "ForbiddenOperationWhenOffline");
        EXPECT_EQ(transport.exchanges().size(), before);
    }
    EXPECT_TRUE(heldShared(*a, id));
    EXPECT_EQ(net.server->accessLevelIn(id, kBob), QStringLiteral("reader"));
}

TEST_F(ProSharedVaultMethodsTest, LevelsCountsAndTheLastOwner) {
    const std::int64_t id = runTask(a->sharing().createSharedFolder(QStringLiteral("Team")));
    runTask(a->sharing().inviteRecipientToSharedVault(id, kBob));
    EXPECT_EQ(a->nbRecipientsBySharedVault()->value().at(id), 2);  // none held yet: 1 + 1
    // Read before bobId is called, since that lookup would become the last request.
    EXPECT_EQ(json::readString(net.server->requests().back().body, "accessLevel"), QStringLiteral("blind"));

    // Another's level changes on the server only; the user's own at once, locally too.
    runTask(a->sharing().updateRecipientsRightsOnSharedVault({bobId(id)}, id, AccessLevel::OwnerAccess));
    EXPECT_EQ(net.server->accessLevelIn(id, kBob), QStringLiteral("owner"));
    EXPECT_EQ(heldShared(*a, id)->accessLevel(), AccessLevel::OwnerAccess);
    // Accepted only because Bob was made an owner just before; with the two updates swapped, Alice
    // would be the last owner and be refused.
    runTask(a->sharing().updateRecipientsRightsOnSharedVault({idOf(id, kAlice)}, id, AccessLevel::EditorAccess));
    EXPECT_EQ(heldShared(*a, id)->accessLevel(), AccessLevel::EditorAccess);

    // Bob is now the only owner: he can be neither demoted, excluded nor leave.
    runTask(b->lock());
    bobPc.unlockOnline(b);
    // Fetched before the refusals so that a failed lookup cannot be mistaken for one of them.
    const std::int64_t bob = bobId(id);
    const int changes = requests("update-recipients-rights-on-shared-vault");
    const int removals = requests("remove-recipients-from-shared-vault");
    EXPECT_EQ(failureClass(b->sharing().updateRecipientsRightsOnSharedVault({bob}, id, AccessLevel::ReaderAccess)),
              "LastOwnerException");
    EXPECT_EQ(failureClass(b->removeRecipientsFromSharedVault({bob}, id)), "LastOwnerException");
    EXPECT_EQ(failureClass(b->sharing().leaveSharedVault(id, bob)), "LastOwnerException");
    // The three refusals cover both endpoints, removal being counted once for exclusion and
    // leaving together; neither count may move.
    EXPECT_EQ(requests("update-recipients-rights-on-shared-vault"), changes);
    EXPECT_EQ(requests("remove-recipients-from-shared-vault"), removals);
    EXPECT_EQ(net.server->accessLevelIn(id, kBob), QStringLiteral("owner"));

    // Excluding Alice leaves one recipient.
    runTask(b->removeRecipientsFromSharedVault({idOf(id, kAlice)}, id));
    EXPECT_EQ(b->nbRecipientsBySharedVault()->value().at(id), 1);
    // No level at all means that she is no longer a recipient, as opposed to being one with a low
    // level.
    EXPECT_FALSE(net.server->accessLevelIn(id, kAlice));
}

TEST_F(ProSharedVaultMethodsTest, LeavingDropsTheSharedVaultAndItsOfflineCopy) {
    const std::int64_t id = shareWithBob(AccessLevel::EditorAccess);
    const std::int64_t index = b->publicDescription().index;
    // Reads the offline copy anew at each call, so it can be compared before and after leaving.
    auto hasCopy = [&] {
        const auto copy = runTask(bobPc.services()->offlineCache->readOfflineCache(index));
        return copy && std::any_of(copy->sharedVaults.begin(), copy->sharedVaults.end(),
                                   [&](const auto& vault) { return vault.id == id; });
    };
    // Without this, finding no copy at the end would prove nothing.
    ASSERT_TRUE(hasCopy());
    // With his recipient id known, no list is asked for.
    const int lists = requests("get-recipients-for-shared-vault");
    runTask(b->sharing().leaveSharedVault(id, bobId(id)));
    EXPECT_EQ(requests("get-recipients-for-shared-vault"), lists + 1);  // the test's own lookup
    EXPECT_FALSE(b->sharing().sharedVault(id));
    EXPECT_FALSE(hasCopy());
    EXPECT_EQ(accountNames(*b).count(stateID(id, QStringLiteral("1"))), 0u);
    EXPECT_FALSE(net.server->accessLevelIn(id, kBob));
}

TEST_F(ProSharedVaultMethodsTest, ACredentialSharedAloneLeavesTheVaultAndComesBackWhenUnshared) {
    const auto [folder, account] = synchronisedAccountInAFolder();

    runTask(a->sharing().setupSharedVaultWithUniqueInternetAccount(account, folder));
    ASSERT_EQ(a->sharedVaultOrchestrators().size(), 1u);
    const std::int64_t id = a->sharedVaultOrchestrators().front().first;
    // The credential has left the user's own content, yet the unlocked state still shows one
    // account: that state merges the vault with the shared vaults it holds.
    EXPECT_TRUE(a->rawContent().internetAccountList.empty());
    EXPECT_EQ(heldShared(*a, id)->name(), QStringLiteral("-"));
    const auto shown = a->unlockedState()->internetAccounts;
    ASSERT_EQ(shown.size(), 1u);
    // The copy is numbered by the shared vault, so the credential changes id when shared, and the
    // new id has to be used to unshare it.
    EXPECT_EQ(shown[0]->id, stateID(id, QStringLiteral("1")));
    EXPECT_EQ(shown[0]->parentID, folder);  // still where it was

    runTask(a->sharing().unshareSharedInternetAccount(shown[0]->id, folder));
    EXPECT_TRUE(a->sharedVaultOrchestrators().empty());
    ASSERT_EQ(a->rawContent().internetAccountList.size(), 1u);
    EXPECT_EQ(a->rawContent().internetAccountList[0].parentID, folder);
    EXPECT_EQ(a->rawContent().internetAccountList[0].password, QStringLiteral("pw"));
    // Alice was the sole recipient, so having no level here goes with the shared vault being gone
    // from the server.
    EXPECT_FALSE(net.server->accessLevelIn(id, kAlice));
}

// The credential leaves the vault as a move does: its copy carries what is still queued for it,
// and a copy that did not reach the shared vault is taken back instead of being sent later.
TEST_F(ProSharedVaultMethodsTest, ACredentialSharedAloneIsCopiedWithItsQueuedEditsAndNeverTwice) {
    struct Case {
        const char* name;
        bool uploadFails;
    };
    // Both cases run on the same vault: the second starts with the shared vault of the first still
    // held. Hence the count taken before each sharing, and back() to reach the newest one.
    for (const Case& c : {Case{"queued edit", false}, Case{"copy not uploaded", true}}) {
        SCOPED_TRACE(c.name);
        const auto [folder, account] = synchronisedAccountInAFolder();
        // Neither synchronised nor folded into the state.
        a->queueEvent(InternetAccountPasswordEditionEvent{account, QStringLiteral("pw2"), net.network.clock->now()});
        const auto vaultsBefore = a->sharedVaultOrchestrators().size();
        if (c.uploadFails) net.network.transport.forceStatus("update-shared-vault-data", 500);

        const std::string failure =
            failureClass(a->sharing().setupSharedVaultWithUniqueInternetAccount(account, folder));
        // Holds in both cases, because the shared vault is created before the copy is uploaded and
        // only the upload is made to fail.
        ASSERT_EQ(a->sharedVaultOrchestrators().size(), vaultsBefore + 1);
        const std::int64_t id = a->sharedVaultOrchestrators().back().first;
        if (c.uploadFails) {
            EXPECT_EQ(failure, "ServerInternalErrorException");
            // A copy left in this queue would be sent by the full synchronisation below and the
            // credential would then exist twice.
            EXPECT_TRUE(heldShared(*a, id)->pendingEvents().empty());
        } else {
            EXPECT_EQ(failure, "");
            const auto& copies = heldShared(*a, id)->content().internetAccountList;
            ASSERT_EQ(copies.size(), 1u);
            // The server knew "pw" and "pw2" was only queued, so the copy was made from the
            // content with the pending edit applied.
            EXPECT_EQ(copies[0].password, QStringLiteral("pw2"));
        }

        runTask(a->synchro().launchFullSynchro());
        // The name contains the original element id, so it is unique across the two cases and
        // finds the credential whichever id it is shown under.
        const QString name = QStringLiteral("Account ") + account;
        std::vector<QString> shown;
        for (const auto& [shownId, shownName] : accountNames(*a))
            if (shownName == name) shown.push_back(shownId);
        const QString expected = c.uploadFails ? account : stateID(id, QStringLiteral("1"));
        // Comparing the whole list catches a duplicate as well as a loss: one entry under the
        // shared id when the upload worked, one under the original id when it failed.
        EXPECT_EQ(shown, std::vector<QString>{expected});
        if (c.uploadFails) {
            // The edit stays with the credential left in the vault.
            std::optional<QString> password;
            for (const auto& held : a->rawContent().internetAccountList)
                if (held.id == account) password = held.password;
            EXPECT_EQ(password, QStringLiteral("pw2"));
        }
    }
}

TEST_F(ProSharedVaultMethodsTest, AnUnshareInterruptedAtEitherStepLosesNothing) {
    struct Case {
        const char* failing;
        bool copiesKept;  // the copies reached the vault before the failure
    };
    // Unsharing first uploads the copies to the user's own vault, then deletes the shared one. A
    // failure at the first step leaves no copy; at the second the copies are already on the server
    // and remain.
    for (const Case& c : {Case{"update-vault-data", false}, Case{"delete-shared-vault", true}}) {
        SCOPED_TRACE(c.failing);
        const std::int64_t id = runTask(a->sharing().createSharedFolder(QStringLiteral("Team")));
        queueSharedAccount(*a, id, QStringLiteral("pw"));
        synchroniseShared(*a, id);
        const auto accountsBefore = a->rawContent().internetAccountList.size();

        // The test does not clear this fault. The second case needs update-vault-data to succeed,
        // so the failure forced in the first must have been used up by then.
        net.network.transport.forceStatus(QString::fromUtf8(c.failing), 500);
        EXPECT_FALSE(failureClass(a->sharing().unshareSharedFolder(id, QStringLiteral("0_0"))).empty());
        // The shared vault and its content stay, for everyone.
        EXPECT_TRUE(a->sharing().sharedVault(id));
        EXPECT_EQ(net.server->accessLevelIn(id, kAlice), QStringLiteral("owner"));
        EXPECT_EQ(sharedAccountNames(*a, id).size(), 1u);

        runTask(a->synchro().launchFullSynchro());
        EXPECT_TRUE(a->pendingEvents().empty());
        // The vault starts with no account of its own. In the first case the count stays 0, so the
        // copies were withdrawn and not left for this synchronisation to send; in the second it
        // goes from 0 to 1.
        EXPECT_EQ(a->rawContent().internetAccountList.size(), accountsBefore + (c.copiesKept ? 1 : 0));
        // A later synchronisation must not finish the interrupted deletion either: the shared
        // vault is still held after it.
        EXPECT_TRUE(a->sharing().sharedVault(id));
    }
}

}  // namespace
}  // namespace kelvaro::testing
