// The synchronisation of one pro shared vault: one fetch when nothing changed, a newer copy
// taken as it is, queued creations renumbered above the server's counter (also those queued
// while the merged copy is in flight), failures that keep the queue, and what the pro vault
// writes afterwards (offline copy, recipient count).
#include "pro_shared_vault_test_support.h"

#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>


namespace kelvaro::testing {
namespace {

// Plays one user on two devices against one fake server and checks what both end up holding in a
// shared folder. A typical test queues events on one device, synchronises it to move the server's
// copy, then lets the other device merge or catch up. Agreement is checked by comparing account
// names by id on both sides. Time is simulated: a delayed exchange stays in flight until the test
// advances the timers, which leaves room to change the queue in between. The order of
// synchronisations matters, since a device learns of the other's work only when its own
// synchronisation runs.
class ProSharedVaultSynchroTest : public ::testing::Test {
protected:
    // The same user on two devices, both holding one shared folder.
    void SetUp() override {
        laptopVault = laptop.setUpNewUser(kAlice);
        runTask(laptopVault->lock());
        laptop.unlockOnline(laptopVault);  // writes the offline copy
        sharedId = runTask(laptopVault->sharing().createSharedFolder(QStringLiteral("Team")));
        // Enrolled only after the folder exists, so the first online unlock already brings it. The
        // assertion below stops a test from running without it.
        desktopVault = desktop.enrol(kAlice);
        desktop.unlockOnline(desktopVault);
        ASSERT_TRUE(heldShared(*desktopVault, sharedId));
    }

    // The count runs from the start of the network and includes what SetUp sent, so tests take a
    // baseline and compare differences.
    int requests(const char* endpoint) const { return net.server->requestCount(QString::fromUtf8(endpoint)); }

    // Must stay declared before the devices: members are initialised in declaration order, and
    // both devices are built from it.
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    ProDevice desktop{net, QStringLiteral("desktop")};
    std::shared_ptr<ProVaultOrchestrator> laptopVault;
    std::shared_ptr<ProVaultOrchestrator> desktopVault;
    std::int64_t sharedId = 0;
};

TEST_F(ProSharedVaultSynchroTest, NothingQueuedFetchesOnceAndANewerCopyIsTakenWithItsNameAndStamp) {
    const int fetches = requests("get-shared-vault-data");
    const int uploads = requests("update-shared-vault-data");
    synchroniseShared(*laptopVault, sharedId);
    EXPECT_EQ(requests("get-shared-vault-data"), fetches + 1);
    EXPECT_EQ(requests("update-shared-vault-data"), uploads);

    // The other device adds an account and renames the folder.
    const QString id = queueSharedAccount(*desktopVault, sharedId, QStringLiteral("pw"));
    // Uploads the queued account. The renaming that follows is not queued and does not go through
    // the counted upload endpoint, so the total rises by one, not two.
    synchroniseShared(*desktopVault, sharedId);
    runTask(desktopVault->sharing().renameSharedVault(sharedId, QStringLiteral("Team 2")));

    synchroniseShared(*laptopVault, sharedId);
    const auto held = heldShared(*laptopVault, sharedId);
    EXPECT_EQ(sharedAccountNames(*laptopVault, sharedId), sharedAccountNames(*desktopVault, sharedId));
    EXPECT_EQ(sharedAccountNames(*laptopVault, sharedId).count(id), 1u);
    EXPECT_EQ(held->name(), QStringLiteral("Team 2"));
    EXPECT_EQ(held->lastUpdatedAt(), heldShared(*desktopVault, sharedId)->lastUpdatedAt());
    EXPECT_EQ(requests("update-shared-vault-data"), uploads + 1);  // the desktop's only
    // In the vault-wide list the account goes by an id combining the shared vault's id and its own
    // id inside it. synchroniseShared rebuilds the full state before this is read.
    EXPECT_EQ(accountNames(*laptopVault).count(stateID(sharedId, id)), 1u);
}

// The desktop's accounts take 1 to 4 on the server while the laptop, still on the empty copy,
// numbers its own account 1. Merging must turn that 1 into 5, and the renaming queued for 1 must
// follow it.
TEST_F(ProSharedVaultSynchroTest, QueuedCreationsTakeNumbersAboveTheServersAndAFailedUploadLosesNothing) {
    for (int i = 0; i < 4; ++i) queueSharedAccount(*desktopVault, sharedId, QStringLiteral("desk"));
    synchroniseShared(*desktopVault, sharedId);

    const QString local = queueSharedAccount(*laptopVault, sharedId, QStringLiteral("mine"));
    EXPECT_EQ(local, QStringLiteral("1"));
    heldShared(*laptopVault, sharedId)->pendingEvents().push_back(sharedRenaming(local, QStringLiteral("Renamed")));
    const QString stampBefore = heldShared(*laptopVault, sharedId)->lastUpdatedAt();

    net.network.transport.forceStatus(QStringLiteral("update-shared-vault-data"), 500);
    // Launched directly because the failure is the expected outcome; failureClass turns it into a
    // name, empty when nothing failed.
    EXPECT_FALSE(failureClass(laptopVault->synchro()._launchProSharedVaultSynchro(sharedId)).empty());
    auto held = heldShared(*laptopVault, sharedId);
    // An unchanged stamp shows that the merged copy was not adopted, and two events (creation and
    // renaming) show that the queue is still whole.
    EXPECT_EQ(held->lastUpdatedAt(), stampBefore);
    EXPECT_EQ(held->pendingEvents().size(), 2u);

    // The next synchronisation merges again from the server's copy, under fresh numbers.
    synchroniseShared(*laptopVault, sharedId);
    held = heldShared(*laptopVault, sharedId);
    EXPECT_TRUE(held->pendingEvents().empty());
    const auto names = sharedAccountNames(*laptopVault, sharedId);
    ASSERT_EQ(names.size(), 5u);
    // Local 1 became 5, the first number above the server's 4, and the renaming landed there
    // rather than on the desktop's account 1.
    EXPECT_EQ(names.at(QStringLiteral("5")), QStringLiteral("Renamed"));
    EXPECT_EQ(names.at(QStringLiteral("1")), QStringLiteral("Account 1"));  // the desktop's, untouched
    EXPECT_EQ(held->content().lastElementID, 5);
    EXPECT_EQ(held->nextElementID(), 6);

    // Reading the result from the desktop proves that the new numbers are in the server's copy and
    // not just in the laptop's memory.
    synchroniseShared(*desktopVault, sharedId);
    EXPECT_EQ(sharedAccountNames(*desktopVault, sharedId), names);
}

TEST_F(ProSharedVaultSynchroTest, AnEventQueuedWhileTheMergedCopyUploadsFollowsItsRenumbering) {
    for (int i = 0; i < 4; ++i) queueSharedAccount(*desktopVault, sharedId, QStringLiteral("desk"));
    synchroniseShared(*desktopVault, sharedId);
    const QString local = queueSharedAccount(*laptopVault, sharedId, QStringLiteral("mine"));

    auto& transport = net.network.transport;
    // Set after the desktop has uploaded, so the laptop's upload is the one held back.
    transport.delay("update-shared-vault-data", std::chrono::seconds(1));
    auto sync = laptopVault->synchro()._launchProSharedVaultSynchro(sharedId);
    // Two exchanges: the desktop's finished upload, then the laptop's, now in flight. From here
    // the merged copy is already built, with the laptop's account as 5.
    ASSERT_TRUE(spinUntil([&] { return transport.exchangesTo("update-shared-vault-data").size() == 2; }));
    // Made on what the screens still show: the local number of the new account, and a new one.
    auto held = heldShared(*laptopVault, sharedId);
    // Still addressed to local number 1, which on the server is the desktop's first account.
    // Unless the queue is renumbered when the upload completes, this would rename the wrong
    // account.
    held->pendingEvents().push_back(sharedRenaming(local, QStringLiteral("Renamed during upload")));
    const QString later = queueSharedAccount(*laptopVault, sharedId, QStringLiteral("later"));
    net.network.timers->advance(std::chrono::seconds(1));
    runTask(std::move(sync));
    // The creation that was uploaded has left the queue; the two events made during the upload
    // remain for the next synchronisation.
    EXPECT_EQ(held->pendingEvents().size(), 2u);

    // The laptop goes first to upload the two remaining events; the desktop can then fetch them.
    synchroniseShared(*laptopVault, sharedId);
    synchroniseShared(*desktopVault, sharedId);
    const auto names = sharedAccountNames(*desktopVault, sharedId);
    // Four from the desktop, the laptop's first account as 5 and its later one as 6.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.at(QStringLiteral("1")), QStringLiteral("Account 1"));
    EXPECT_EQ(names.at(QStringLiteral("5")), QStringLiteral("Renamed during upload"));
    EXPECT_EQ(names.at(QStringLiteral("6")), QStringLiteral("Account ") + later);
    EXPECT_EQ(sharedAccountNames(*laptopVault, sharedId), names);
}

// Folding moves queued events into the content while a synchronisation is suspended. When it
// resumes it must neither overwrite them with the copy it fetched or uploaded, nor send the new
// account twice. The cases cross the exchange waited on with whether a merge is needed.
TEST_F(ProSharedVaultSynchroTest, WhatIsFoldedWhileTheSynchronisationWaitsIsKeptAndUploadedOnce) {
    struct Case {
        const char* name;
        const char* waitingOn;
        bool newerOnServer;
    };
    const Case cases[] = {
        {"fetch, same stamp", "get-shared-vault-data", false},
        {"upload, same stamp", "update-shared-vault-data", false},
        {"fetch, newer copy on the server", "get-shared-vault-data", true},
        {"upload of the merged copy", "update-shared-vault-data", true},
    };
    auto& transport = net.network.transport;
    // Counts by password rather than by id, because a creation may be renumbered on merging while
    // its password stays unique to the round.
    const auto copiesOf = [this](const ProVaultOrchestrator& vault, const QString& password) {
        int copies = 0;
        for (const auto& account : heldShared(vault, sharedId)->content().internetAccountList)
            copies += account.password == password;
        return copies;
    };
    // The rounds share the same vaults and accounts pile up, so the number keeps each round's name
    // and password distinct.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString existing = queueSharedAccount(*laptopVault, sharedId, QStringLiteral("pw"));
        synchroniseShared(*laptopVault, sharedId);
        // The desktop's account ends up just above the existing one, which is the very number the
        // laptop will give its own creation below. The two therefore collide and the laptop's must
        // move.
        if (c.newerOnServer) queueSharedAccount(*desktopVault, sharedId, QStringLiteral("desk"));
        synchroniseShared(*desktopVault, sharedId);
        // Taken once the desktop matches the server, so it includes the desktop's new account
        // where there is one.
        const auto before = sharedAccountNames(*desktopVault, sharedId).size();
        const auto held = heldShared(*laptopVault, sharedId);
        // Something to upload, so that the upload is there to wait on.
        if (QLatin1String(c.waitingOn) == "update-shared-vault-data")
            held->pendingEvents().push_back(sharedRenaming(existing, QStringLiteral("Before")));

        // A move or a sharing folds the queue while the synchronisation waits on the server.
        transport.delay(c.waitingOn, std::chrono::seconds(1));
        // Earlier rounds already used this endpoint, so the wait is for one exchange more than the
        // current count.
        const auto sent = transport.exchangesTo(c.waitingOn).size();
        auto sync = laptopVault->synchro()._launchProSharedVaultSynchro(sharedId);
        ASSERT_TRUE(spinUntil([&] { return transport.exchangesTo(c.waitingOn).size() == sent + 1; }));
        const QString renamed = QStringLiteral("Renamed while waiting %1").arg(n);
        const QString password = QStringLiteral("made while waiting %1").arg(n);
        held->pendingEvents().push_back(sharedRenaming(existing, renamed));
        queueSharedAccount(*laptopVault, sharedId, password);
        held->foldPendingEvents();
        net.network.timers->advance(std::chrono::seconds(1));
        runTask(std::move(sync));
        // Checked before any further synchronisation: the resumed one must not have put the old
        // name back.
        EXPECT_EQ(sharedAccountNames(*laptopVault, sharedId).at(existing), renamed);

        // The first run uploads whatever is still owed and the second brings it to the desktop.
        // The third would expose a laptop that sends the same creation again or disagrees with the
        // server.
        synchroniseShared(*laptopVault, sharedId);
        synchroniseShared(*desktopVault, sharedId);
        synchroniseShared(*laptopVault, sharedId);
        EXPECT_TRUE(held->pendingEvents().empty());
        const auto names = sharedAccountNames(*desktopVault, sharedId);
        // Only the account created while waiting adds to the count; the renamings change an
        // existing one.
        EXPECT_EQ(names.size(), before + 1);
        EXPECT_EQ(names.at(existing), renamed);
        EXPECT_EQ(copiesOf(*desktopVault, password), 1);
        EXPECT_EQ(sharedAccountNames(*laptopVault, sharedId), names);
    }
}

// Both devices number their account 1. The laptop's queue must then survive the replacement of its
// shared vault object, with its creation moved to 2 and its renaming following.
TEST_F(ProSharedVaultSynchroTest, AQueueCarriedOverToARebuiltSharedVaultNeverLandsOnAnotherElement) {
    const QString theirs = queueSharedAccount(*desktopVault, sharedId, QStringLiteral("desk"));
    synchroniseShared(*desktopVault, sharedId);
    const QString mine = queueSharedAccount(*laptopVault, sharedId, QStringLiteral("mine"));
    ASSERT_EQ(mine, theirs);  // numbered on the laptop's older copy
    heldShared(*laptopVault, sharedId)->pendingEvents().push_back(sharedRenaming(mine, QStringLiteral("Mine")));

    // The desktop changes the vault itself, so the laptop rebuilds its shared vaults from the
    // server's data and carries the queue over.
    desktopVault->queueEvent(accountCreation(desktopVault->mutableRawContent().nextElementID(), QStringLiteral("pw")));
    runTask(desktopVault->synchro().launchProVaultSynchroThenRefreshState());
    // Holding the old object keeps it alive, so the new one cannot reuse its address and the
    // comparison below is reliable. Without a rebuild, the test would not exercise the carrying
    // over.
    const auto before = laptopVault->sharing().sharedVault(sharedId);
    runTask(laptopVault->synchro().launchFullSynchro());
    ASSERT_NE(laptopVault->sharing().sharedVault(sharedId), before);

    // The laptop gets no separate shared synchronisation, so the full one above must already have
    // uploaded the carried queue.
    synchroniseShared(*desktopVault, sharedId);
    std::map<QString, QString> passwords;
    for (const auto& account : heldShared(*desktopVault, sharedId)->content().internetAccountList)
        passwords[account.name] = account.password;
    const std::map<QString, QString> expected{{QStringLiteral("Account ") + theirs, QStringLiteral("desk")},
                                              {QStringLiteral("Mine"), QStringLiteral("mine")}};
    EXPECT_EQ(passwords, expected);
    // Two accounts, 1 and 2, so the next number is 3; a creation applied twice would push it
    // higher.
    EXPECT_EQ(heldShared(*laptopVault, sharedId)->nextElementID(), 3);
}

TEST_F(ProSharedVaultSynchroTest, TheUploadedFiguresCountReusedPasswordsAsTheVaultShowsThem) {
    const QString reused = QStringLiteral("reused-Pw-1");
    const QString inVault = laptopVault->mutableRawContent().nextElementID();
    laptopVault->queueEvent(accountCreation(inVault, reused));
    const QString inShared = queueSharedAccount(*laptopVault, sharedId, reused);
    queueSharedAccount(*laptopVault, sharedId, QString());
    runTask(laptopVault->synchro().launchFullSynchro());
    // One use in the vault's own content and one in the shared folder: occurrences are counted
    // across both.
    ASSERT_EQ(laptopVault->getPasswordOccurencesCount(reused), 2);

    // The vault's own account changes its password on the server before the vault shows it; the
    // other device adds an account with the reused password to the shared folder. The merged
    // copy is counted as the laptop shows its accounts: the password is still used twice there.
    InternetAccountPasswordEditionEvent change;
    change.elId = inVault;
    change.pwd = QStringLiteral("changed-Pw-2");
    change.date = DateTime::local(2026, 3, 2, 9, 0, 0);
    laptopVault->queueEvent(change);
    // Sends the change without refreshing the state, so the server has the new password while the
    // laptop still counts the old one, as the next assertion confirms.
    runTask(laptopVault->synchro()._launchProVaultSynchro());
    ASSERT_EQ(laptopVault->getPasswordOccurencesCount(reused), 2);
    queueSharedAccount(*desktopVault, sharedId, reused);
    synchroniseShared(*desktopVault, sharedId);
    // Gives the laptop something to upload. Otherwise it would just take the newer copy, and the
    // last figures on the server would be the desktop's.
    heldShared(*laptopVault, sharedId)->pendingEvents().push_back(sharedRenaming(inShared, QStringLiteral("Renamed")));
    synchroniseShared(*laptopVault, sharedId);
    // The merged folder holds three accounts by now: the laptop's two, one of them with an empty
    // password, and the desktop's with the reused one.
    EXPECT_EQ(lastUploadedFigures(*net.server, QStringLiteral("update-shared-vault-data")),
              (std::array<std::int64_t, 3>{3, 2, 1}));
}

TEST_F(ProSharedVaultSynchroTest, TheProVaultWritesTheOfflineCopyAndTheRecipientCount) {
    queueSharedAccount(*laptopVault, sharedId, QStringLiteral("pw"));
    synchroniseShared(*laptopVault, sharedId);
    const auto held = heldShared(*laptopVault, sharedId);

    // Read straight after the synchronisation, with no unlock or full synchronisation between, so
    // the copy must have been written as part of it.
    const auto copy =
        runTask(laptop.services()->offlineCache->readOfflineCache(laptopVault->publicDescription().index));
    ASSERT_TRUE(copy);
    const auto entry = std::find_if(copy->sharedVaults.begin(), copy->sharedVaults.end(),
                                    [&](const auto& vault) { return vault.id == sharedId; });
    ASSERT_NE(entry, copy->sharedVaults.end());
    EXPECT_EQ(entry->lastUpdatedAt, held->lastUpdatedAt());
    // The entry is encrypted with the shared vault's own secret key, so that key opens it.
    const auto key = SecretBytes::fromBase64(held->secretKeyBase64());
    const auto opened = KelvaroCryptographyV2::decryptWithSecretKey(entry->encryptedData, key);
    ASSERT_TRUE(opened.authenticationSuccess);
    // Compared as parsed values, so the order of keys and the spacing in the stored text do not
    // matter.
    EXPECT_EQ(json::parse(opened.value->toStdString()), boost::json::value(held->content().toJson()));
    // Nobody was invited, so the owner is the one recipient counted.
    EXPECT_EQ(laptopVault->nbRecipientsBySharedVault()->value().at(sharedId), 1);
}

}  // namespace
}  // namespace kelvaro::testing
