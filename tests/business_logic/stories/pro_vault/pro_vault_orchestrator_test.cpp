// The pro vault orchestrator's own queries and the shared vaults its unlocks and adoptions hold.
#include "pro_vault_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/services/cryptography/secret_bytes.h"

#include <boost/json.hpp>

namespace kelvaro::testing {
namespace {

// Runs a pro vault's orchestrator on simulated devices against one fake server, and checks its
// answers while it is open, after a lock, when shared vaults fail to open, when a newer copy is
// adopted and when connectivity returns. Shared vaults are created straight through the vault's
// API client, so a device holds one only after it has read the server again, here by a lock
// followed by an online unlock. Edits go into a queue first and reach the server with a
// synchronisation. Coroutines are run to their end with runTask before their results are read.
const DateTime kDate = DateTime::local(2026, 3, 1, 8, 0, 0);

// Fields not set here keep the DTO's defaults. The id is local to the content that holds the
// account: "1" in a shared vault is looked up as stateID(sharedId, "1") once that vault is open.
InternetAccountDTO account(const QString& id, const QString& url, const QString& login, const QString& password) {
    InternetAccountDTO a;
    a.id = id;
    a.parentID = QStringLiteral("0_0");
    a.name = QStringLiteral("Account ") + id;
    a.urls = QStringList{url};
    a.login = login;
    a.password = password;
    return a;
}

// The content is encrypted with a secret key, and that key is sealed to the owner's public key.
// The first fault lets the key unseal but makes the content unreadable with it; the second makes
// the key itself impossible to unseal.
enum class SharedFault { none, contentUnderAnotherKey, keySealedToAnotherVault };

// Creates a shared vault holding one account on the server, as the vault's owner would.
std::int64_t createSharedVault(ProVaultOrchestrator& vault, const QString& name, const QString& password,
                               SharedFault fault = SharedFault::none) {
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    // Id 1 is taken by the account below, so the counter stands at 1 and "2" is free for the
    // account that the adoption test queues.
    content.lastElementID = 1;
    content.internetAccountList.push_back(account("1", "https://shared.test/login", "me", password));
    // The middle entry has an empty password, and reading the history back gives only "older" and
    // the current password. All three dates are equal, so the expected order can come only from
    // the order of this list.
    content.passwordHistory = {{"1", "older", kDate}, {"1", "", kDate}, {"1", password, kDate}};
    const KelvaroCryptographyV2 crypto(fastCryptographyParameters());
    const SecretBytes key = crypto.generateSecretKeyForEncryption();
    const SecretBytes otherKey = crypto.generateSecretKeyForEncryption();
    // Whatever the fault, the key sealed below is the first one; only the key used on the content
    // changes.
    const QString data = crypto.encryptWithSecretKey(QString::fromStdString(boost::json::serialize(content.toJson())),
                                                     fault == SharedFault::contentUnderAnotherKey ? otherKey : key);
    // The faulty case takes the public half of a pair whose private half is dropped at once. The
    // normal case reads the sharing pair from the vault's open content, so callers create shared
    // vaults before they lock.
    const QString publicKey = fault == SharedFault::keySealedToAnotherVault
                                  ? KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey
                                  : vault.rawContent().sharingKeyPair.publicKey;
    const QString sealed = KelvaroCryptographyV2::encryptWithPublicKey(key.toBase64(), publicKey);
    return runTask(vault.proApi()->createProSharedVault(data, sealed, name)).first;
}

class ProVaultOrchestratorTest : public ::testing::Test {
protected:
    // Declared before the laptop, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
};

TEST_F(ProVaultOrchestratorTest, QueriesReadTheVaultAndItsSharedVaultsAndNothingAfterLock) {
    auto vault = laptop.setUpNewUser(kAlice);
    EXPECT_TRUE(vault->allowedOffline());
    const std::int64_t sharedId = createSharedVault(*vault, QStringLiteral("Team"), QStringLiteral("same"));
    vault->queueEvent(accountCreation(vault->mutableRawContent().nextElementID(), QStringLiteral("same")));
    vault->queueEvent(accountCreation(vault->mutableRawContent().nextElementID(), QString()));
    // The creation event is copied out of its variant so that its address can be replaced before
    // it is queued.
    auto withPort = std::get<InternetAccountCreationEvent>(
        accountCreation(vault->mutableRawContent().nextElementID(), QStringLiteral("p")).variant());
    withPort.urls = QStringList{"https://port.test:8443/x"};
    vault->queueEvent(withPort);
    auto spaced = std::get<InternetAccountCreationEvent>(
        accountCreation(vault->mutableRawContent().nextElementID(), QStringLiteral("s")).variant());
    spaced.urls = QStringList{"https://spaced.test/a b"};
    vault->queueEvent(spaced);
    // Sends the four queued creations, so that the unlock after the lock reads them back from the
    // server together with the shared vault.
    runTask(vault->synchro().launchProVaultSynchroThenRefreshState());
    runTask(vault->lock());
    EXPECT_TRUE(laptop.unlockOnline(vault).empty());

    const QString sharedAccount = stateID(sharedId, "1");
    // One use is in the vault itself and one in the shared vault, so the count spans both. The
    // account queued without a password does not make the empty string count.
    EXPECT_EQ(vault->getPasswordOccurencesCount("same"), 2);
    EXPECT_EQ(vault->getPasswordOccurencesCount(""), 0);
    EXPECT_EQ(vault->accessLevel("0_0"), AccessLevel::OwnerAccess);
    EXPECT_EQ(vault->accessLevel("1"), AccessLevel::OwnerAccess);
    EXPECT_EQ(vault->accessLevel(sharedAccount), AccessLevel::OwnerAccess);
    // No shared vault has this id, so the query answers with blind access instead of throwing.
    EXPECT_EQ(vault->accessLevel(stateID(sharedId + 7, "1")), AccessLevel::BlindAccess);

    struct Case {
        const char* url;
        // An absent login or password is left out of the comparison; one that is given must match
        // as well as the address.
        std::optional<QString> login;
        std::optional<QString> password;
        bool expected;
    };
    // The path plays no part, but the port does: an account stored with port 8443 is found with
    // that port and not without it, and port 444 misses an account stored without one. An address
    // with no host matches nothing.
    const Case cases[] = {
        {"https://example.test/other/path", std::nullopt, std::nullopt, true},
        {"https://example.test", QStringLiteral("me"), QStringLiteral("same"), true},
        {"https://example.test", QStringLiteral("someone else"), std::nullopt, false},
        {"https://example.test:444", std::nullopt, std::nullopt, false},
        {"https://port.test:8443", std::nullopt, std::nullopt, true},
        {"https://port.test", std::nullopt, std::nullopt, false},
        {"https://shared.test", QStringLiteral("me"), QStringLiteral("same"), true},
        // A space or a "|" in a path or a query, stored or given, keeps the address readable.
        {"https://spaced.test", std::nullopt, std::nullopt, true},
        {"https://example.test/?q=a|b", std::nullopt, std::nullopt, true},
        {"https://", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vault->hasExistingSameAccount(c.url, c.login, c.password), c.expected) << c.url;

    const auto history = vault->elements().getPasswordEditionHistory(sharedAccount);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].password, "older");
    EXPECT_EQ(history[1].password, "same");

    EXPECT_FALSE(vault->checkPassword("not it"));
    EXPECT_TRUE(vault->checkPassword(kMasterPassword));
    runTask(vault->lock());
    // After the lock the queries part ways: counts and access levels fall back to neutral answers
    // and password checks to false, while the duplicate search and a new event throw.
    EXPECT_EQ(vault->getPasswordOccurencesCount("same"), 0);
    EXPECT_EQ(vault->accessLevel(sharedAccount), AccessLevel::BlindAccess);
    EXPECT_FALSE(vault->checkPassword(kMasterPassword));
    // Tried as well as the right password, because a lock that merely emptied the stored password
    // would accept an empty one.
    EXPECT_FALSE(vault->checkPassword(""));
    EXPECT_TRUE(vault->sharedVaultOrchestrators().empty());
    EXPECT_THROW(vault->hasExistingSameAccount("https://example.test", std::nullopt, std::nullopt), std::logic_error);
    EXPECT_THROW(vault->queueEvent(accountCreation("9", "x")), VaultLockedException);
}

TEST_F(ProVaultOrchestratorTest, SharedVaultsThatDoNotOpenLeaveTheUnlockGoingOnline) {
    auto vault = laptop.setUpNewUser(kAlice);
    const auto good = createSharedVault(*vault, "good", "pw");
    const auto unreadable = createSharedVault(*vault, "unreadable", "pw", SharedFault::contentUnderAnotherKey);
    const auto unsealable = createSharedVault(*vault, "unsealable", "pw", SharedFault::keySealedToAnotherVault);
    runTask(vault->lock());

    // The unlock returns the failures of shared vaults as a list and still opens the main vault.
    // Only the key that cannot be unsealed appears in it; the unreadable content goes to the error
    // reporter.
    const auto errors = laptop.unlockOnline(vault);
    ASSERT_TRUE(vault->isUnlocked());
    ASSERT_EQ(vault->sharedVaultOrchestrators().size(), 1u);
    EXPECT_EQ(vault->sharedVaultOrchestrators()[0].first, good);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THROW(std::rethrow_exception(errors[0]), SharedVaultSecretKeyDecryptionError);
    // The unreadable one is reported and left on the server.
    bool reported = false;
    for (const auto& report : laptop.device.reporter->reports)
        reported = reported || report.storyName == "ProSynchro.initVaultData";
    EXPECT_TRUE(reported);
    // The user has quit the unreadable vault, so the server has no access level for her there. She
    // keeps her access to the one whose key could not be unsealed.
    EXPECT_FALSE(net.server->accessLevelIn(unreadable, kAlice).has_value());
    EXPECT_TRUE(net.server->accessLevelIn(unsealable, kAlice).has_value());

    // Offline, each shared vault of the copy (written before the user left one) that does not
    // open is a failure that does not stop the unlock.
    runTask(vault->lock());
    net.unreachable();
    const auto offlineErrors = laptop.unlockOffline(vault);
    // The offline copy still lists all three shared vaults, so both bad ones fail here, in the
    // order of their creation: first the unreadable content, then the key, with another exception
    // class than online.
    ASSERT_EQ(offlineErrors.size(), 2u);
    EXPECT_THROW(std::rethrow_exception(offlineErrors[0]), UnableToDecryptProSharedVaultException);
    EXPECT_THROW(std::rethrow_exception(offlineErrors[1]), DecryptionException);
    EXPECT_EQ(vault->sharedVaultOrchestrators().size(), 1u);
}

TEST_F(ProVaultOrchestratorTest, AnAdoptionKeepsTheQueuesOfTheSharedVaultsItRebuilds) {
    auto a = laptop.setUpNewUser(kAlice);
    const auto sharedId = createSharedVault(*a, "Team", "pw");
    runTask(a->lock());
    laptop.unlockOnline(a);
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto b = desktop.enrol(kAlice);
    desktop.unlockOnline(b);
    // This upload makes the server's copy newer than the laptop's, which gives the laptop
    // something to adopt.
    b->queueEvent(accountCreation(b->mutableRawContent().nextElementID(), "pw-b"));
    runTask(b->synchro().launchProVaultSynchroThenRefreshState());

    auto before = a->sharing().sharedVault(sharedId);
    // Put straight into the shared vault's queue, so that the main vault's own queue stays empty,
    // as the adoption needs.
    before->pendingEvents().push_back(accountCreation("2", "queued in the shared vault"));
    runTask(a->synchro().launchFullSynchro());  // the vault's own queue is empty: the newer copy is adopted
    auto after = a->sharing().sharedVault(sharedId);
    ASSERT_TRUE(after);
    // The old orchestrator is still owned by "before", so its address cannot be reused and a
    // different pointer proves a rebuild.
    EXPECT_NE(after, before);
    // Kept through the adoption, then uploaded by the shared vault's own synchronisation.
    EXPECT_TRUE(after->pendingEvents().empty());
    EXPECT_EQ(after->content().internetAccountList.size(), 2u);
    // The desktop has its own account and the first shared one, 2 in all. The laptop has those and
    // the account just uploaded to the shared vault, 3 in all.
    EXPECT_EQ(accountNames(*a).size(), accountNames(*b).size() + 1);
    EXPECT_EQ(a->lastUpdatedAt(), net.server->lastUpdatedAtOf(kAlice));
}

TEST_F(ProVaultOrchestratorTest, RestoredConnectivitySendsOnlyWhatWasQueuedWhileTheWindowIsVisible) {
    auto idle = laptop.setUpNewUser(kAlice);
    ProDevice other(net, QStringLiteral("other"));
    auto busy = other.setUpNewUser(QStringLiteral("bob@corp.test"));
    busy->queueEvent(accountCreation(busy->mutableRawContent().nextElementID(), "pw"));
    // Counts the uploads of both users, so a total of 1 at the end also proves that the idle vault
    // sent nothing.
    const auto uploads = [&] { return net.server->requestCount(QStringLiteral("update-vault-data")); };

    // With the window hidden, the restored connection sends nothing and the event stays queued for
    // the next time.
    other.device.env->isAppVisibleNotifier->setValue(false);
    runTask(onConnectivityRestored(other.device.env));
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(busy->pendingEvents().size(), 1u);

    laptop.device.env->isAppVisibleNotifier->setValue(true);
    other.device.env->isAppVisibleNotifier->setValue(true);
    runTask(onConnectivityRestored(laptop.device.env));
    runTask(onConnectivityRestored(other.device.env));
    EXPECT_EQ(uploads(), 1);
    EXPECT_TRUE(busy->pendingEvents().empty());
    EXPECT_TRUE(idle->isUnlocked());
}

}  // namespace
}  // namespace kelvaro::testing
