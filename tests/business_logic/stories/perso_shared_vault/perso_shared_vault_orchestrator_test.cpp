/*
 * Tests personal shared vaults against a simulated network: how access is derived from the event
 * log, how the log synchronises, and how the owning vault follows shared vaults being created,
 * dropped or left. The fixture holds one vault, and its helpers write a shared vault's local file
 * directly or open a further orchestrator on the same server log, which stands in for a second
 * device. The usual path is to queue events with addEvent, run synchronizeSharedVault on each side
 * in a chosen order, then compare logs, queues, server calls and reports. That order matters,
 * because an edit counts as received only once the other side has uploaded it.
 */
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// One user with one registered vault, and shared vaults opened beside the vault's own list.
struct OneUser : ::testing::Test {
    // Members are initialised in declaration order: the device is built from the network, and the
    // vault from the device, so these three lines cannot be reordered.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault = device.createVault("Perso");

    void SetUp() override { runTask(vault->synchro().launchDeviceSynchro(nullptr)); }

    QString syncId() const { return syncIdOf(*vault); }

    // An orchestrator of the shared vault registered on the server under serverId, as another
    // device of this vault would open it.
    std::shared_ptr<PersoSharedVaultOrchestrator> open(const QString& elId, const QString& serverId, const QString& key,
                                                       std::int64_t deviceIndex = 1) {
        // Everything but the element id, server id, key and device index is taken from the
        // fixture's vault, so the server sees the same sync identity asking from another device
        // index.
        const auto& m = vault->rawContent()->metadata;
        // The vault index and elId together select the local file. Passing an elId used in
        // writeFile() opens that file, while a new one such as 1_50 starts with no file and so
        // keeps its log apart from the vault's own copy.
        return std::make_shared<PersoSharedVaultOrchestrator>(device.env, vault->publicDescription().index, elId,
                                                              serverId, key, syncId(), m.syncAuthCode, deviceIndex);
    }

    // Writes a local file holding these events (accepted under 0, 1, …) and queue.
    void writeFile(const QString& elId, const QString& key, std::vector<KelvaroEvent> accepted,
                   std::vector<KelvaroEvent> queued = {}, std::int64_t lastElementIndex = -1) {
        RawPersoSharedVaultContent content;
        // The position becomes the event's index in the log: three accepted events are stored
        // under 0, 1 and 2, without gaps.
        for (std::size_t i = 0; i < accepted.size(); ++i)
            content.eventList.insert_or_assign(std::int64_t(i), accepted[i]);
        content.eventQueue = std::move(queued);
        content.lastElementIndex = lastElementIndex;
        // The content must be encrypted with the same key that is later handed to open(), or
        // initFromFile() could not read it back.
        const SecretBytes secret = SecretBytes::fromBase64(key);
        runTask(device.env->persoSharedVaultPersistor->write(
            vault->publicDescription().index, elId,
            device.env->cryptography->encryptWithSecretKey(json::writeQString(content.toJson()), secret)));
    }

    // Counts exchanges since the start of the test, set-up included, so callers either compare
    // with an earlier count or know that the endpoint was not used before.
    int callsTo(const char* endpoint) { return int(network.transport.exchangesTo(endpoint).size()); }

    QString newKey() const { return device.env->cryptography->generateRandomSecretKey(); }

    QStringList reportTags() const {
        QStringList tags;
        for (const auto& r : device.reporter->reports) tags << r.storyName;
        return tags;
    }
};

KelvaroEvent codeNameEdit(const QString& id, const QString& name, DateTime date) {
    return SecureCodeNameEditionEvent{id, name, date};
}

}  // namespace

// Each case writes a log straight into a local file, so the expected values come from replaying
// events alone. No synchronisation takes place, and the server ids used here are never registered.
TEST_F(OneUser, RecipientsOwnersAndMyIndexFollowTheLogInOrder) {
    const QString me = syncId();
    // Recipients are compared as an ordered list, owners as a set, and myIndex is empty when no
    // recipient carries this vault's sync id.
    struct Case {
        const char* name;
        std::vector<KelvaroEvent> events;
        std::vector<std::int64_t> recipients;
        std::set<std::int64_t> owners;
        std::optional<std::int64_t> myIndex;
        AccessLevel mine;
    };
    // The first recipient added becomes owner without an ownership event. In the second case
    // recipient 1 is added and then removed: the list shrinks to {2}, but the owners stay {1}, so
    // this vault remains a reader. In the third, ownership is given to 2 before it is taken from
    // 1, which leaves the owners at {2}.
    const std::vector<Case> cases = {
        {"creator then a contact",
         {SharedVaultRecipientAdditionEvent{1, me, "Me"}, SharedVaultRecipientAdditionEvent{2, "other", "O"}},
         {1, 2},
         {1},
         1,
         AccessLevel::OwnerAccess},
        {"the first one stays owner once removed",
         {SharedVaultRecipientAdditionEvent{1, "other", "O"}, SharedVaultRecipientAdditionEvent{2, me, "Me"},
          SharedVaultRecipientRemovalEvent{1}},
         {2},
         {1},
         2,
         AccessLevel::ReaderAccess},
        {"the creator hands ownership over",
         {SharedVaultRecipientAdditionEvent{1, me, "Me"}, SharedVaultRecipientAdditionEvent{2, "other", "O"},
          GiveSharedVaultOwnershipEvent{2}, RemoveSharedVaultOwnershipEvent{1}},
         {1, 2},
         {2},
         1,
         AccessLevel::ReaderAccess},
        {"no recipient is me",
         {SharedVaultRecipientAdditionEvent{1, "other", "O"}},
         {1},
         {1},
         std::nullopt,
         AccessLevel::ReaderAccess},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case its own file, 1_100, 1_101 and so on, so that no case reads the log
        // written by the one before.
        const QString elId = "1_" + QString::number(100 + n++);
        const QString key = newKey();
        writeFile(elId, key, c.events);
        auto shared = open(elId, "server-" + elId, key);
        runTask(shared->initFromFile());
        std::vector<std::int64_t> indexes;
        for (const auto& r : shared->recipients()) indexes.push_back(r.idx);
        EXPECT_EQ(indexes, c.recipients);
        EXPECT_EQ(shared->ownerIndexes(), c.owners);
        EXPECT_EQ(shared->myRecipientIndex(), c.myIndex);
        EXPECT_EQ(shared->methods().myAccessLevel(), c.mine);
    }
}

// A device that loses its local file must not hand out an element id twice. The next id therefore
// has to be worked out from the log fetched again, not only from a counter kept in the file.
TEST_F(OneUser, ElementIdsNeverRepeatAfterALostOrUnreadableFile) {
    const QString shared = runTask(vault->sharing().createSharedVault(QString("Team"), "Me"));
    runTask(vault->elements().createInternetAccount("A", "me", "pw", std::nullopt, {}, std::nullopt, shared + "/0_0"));
    runTask(vault->elements().createInternetAccount("B", "me", "pw", std::nullopt, {}, std::nullopt, shared + "/0_0"));
    // This orchestrator stays open in memory while the cases damage the file, so it still supplies
    // the server id, the key and the expected log.
    const auto original = vault->sharing().persoSharedVault(shared + "/0_0");
    const std::vector<KelvaroEvent> before = original->allSharedVaultEvents();

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const auto index = vault->publicDescription().index;
    const std::vector<Case> cases = {
        {"file lost", [&] { runTask(device.env->persoSharedVaultPersistor->deleteFile(index, shared)); }},
        {"file does not open",
         [&] { runTask(device.env->persoSharedVaultPersistor->write(index, shared, "formatK002:garbage")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        device.reporter->reports.clear();
        auto reopened = open(shared, original->place().serverId, original->secretKey());
        runTask(reopened->initFromFile());
        // The result is false while the vault may still be used; FailuresOfTheSynchronisation
        // shows the true returned after a revocation.
        EXPECT_FALSE(runTask(reopened->sync().synchronizeSharedVault(nullptr)));
        // The server's copy refills it, and the counter is above the ids already given.
        EXPECT_EQ(reopened->allSharedVaultEvents(), before);
        // The two accounts took the ids ending in 0 and 1, so the next one must end in 2. A
        // counter restarted after the damage would give 1_1_0 again.
        EXPECT_EQ(reopened->methods().nextSharedElementID(), "1_1_2");
        EXPECT_EQ(reopened->methods().myAccessLevel(), AccessLevel::OwnerAccess);
    }
    // Reports are cleared at the start of each case, so this looks at the last one only: a file
    // that does not open is reported once, by initFromFile, and the refill adds no report.
    EXPECT_EQ(reportTags(), QStringList{"PersoSharedVaultOrchestrator.initFromFile"});
}

// When events arrive, the receiving side thins out its own queue before uploading. The rule
// compares kind, element and date, and each queued event below probes one part of it.
TEST_F(OneUser, ReceivedEditsDropOnlyOlderQueuedEditsOfTheirKindAndElement) {
    const QString shared = runTask(vault->sharing().createSharedVault(QString("Team"), "Me"));
    const auto mine = vault->sharing().persoSharedVault(shared + "/0_0");
    // The same shared vault on this vault's second device.
    auto other = open("1_50", mine->place().serverId, mine->secretKey(), 2);
    runTask(other->initFromFile());
    ASSERT_FALSE(runTask(other->sync().synchronizeSharedVault(nullptr)));

    // The two dates differ by a single microsecond (123 against 124), so the comparison goes wrong
    // as soon as a date is cut to milliseconds on its way through the server.
    const DateTime t1 = DateTime::local(2026, 3, 1, 10, 0, 0).addMicros(123);
    const DateTime t2 = t1.addMicros(1);
    const KelvaroEvent received = codeNameEdit("c1", "new", t2);
    const KelvaroEvent receivedPassword = InternetAccountPasswordEditionEvent{"a1", "pw2", t2};
    const KelvaroEvent duplicate = SecureCodeNoteEditionEvent{"c1", QString("same"), t1};
    mine->addEvent(received);
    mine->addEvent(receivedPassword);
    mine->addEvent(duplicate);
    // This upload has to come before the other side's next synchronisation, otherwise nothing
    // would be received there and its whole queue would go up.
    ASSERT_FALSE(runTask(mine->sync().synchronizeSharedVault(nullptr)));

    const std::vector<KelvaroEvent> queued = {
        codeNameEdit("c1", "older", t1),                       // dropped
        codeNameEdit("c1", "same instant", t2),                // kept
        codeNameEdit("c2", "other code", t1),                  // kept
        SecureCodeNoteEditionEvent{"c1", QString("n"), t1},    // other kind: kept
        InternetAccountPasswordEditionEvent{"a1", "pw1", t1},  // passwords all kept
        duplicate,                                             // a copy of a received one: dropped
        duplicate,                                             // and the same right behind it: dropped
    };
    for (const auto& e : queued) other->addEvent(e);
    ASSERT_FALSE(runTask(other->sync().synchronizeSharedVault(nullptr)));
    const auto all = other->allSharedVaultEvents();
    // Uploaded events go to the end of the log, behind the received ones. Seven events were queued
    // and three dropped, so the last four entries are the ones that survived, in their queued
    // order.
    const std::vector<KelvaroEvent> uploaded(all.end() - 4, all.end());
    EXPECT_EQ(uploaded, (std::vector<KelvaroEvent>{queued[1], queued[2], queued[3], queued[4]}));
    EXPECT_TRUE(other->rawContent()->eventQueue.empty());
    // Both devices end with the same log, dates to the microsecond included.
    ASSERT_FALSE(runTask(mine->sync().synchronizeSharedVault(nullptr)));
    EXPECT_EQ(mine->allSharedVaultEvents(), other->allSharedVaultEvents());
}

// Name edits carry no date, so equal names look like copies of each other. Dropping every queued
// copy of a received event would lose the final choice.
TEST_F(OneUser, ANameChosenAgainOfflineSurvivesTheSameNameReceived) {
    const QString shared = runTask(vault->sharing().createSharedVault(QString("Team"), "Me"));
    const auto mine = vault->sharing().persoSharedVault(shared + "/0_0");
    auto other = open("1_50", mine->place().serverId, mine->secretKey(), 2);
    runTask(other->initFromFile());
    ASSERT_FALSE(runTask(other->sync().synchronizeSharedVault(nullptr)));

    const auto named = [](const char* name) { return KelvaroEvent(SharedVaultNameEditionEvent{QString(name)}); };
    // Offline on one side: "Bob", then "Robert", then "Bob" again; the other side names it "Bob".
    for (const char* name : {"Bob", "Robert", "Bob"}) other->addEvent(named(name));
    mine->addEvent(named("Bob"));
    // The first side uploads its "Bob", the other receives it and then uploads its own queue, and
    // the first fetches the result. With the first two swapped, the offline names would go up
    // before any equal name had been received.
    ASSERT_FALSE(runTask(mine->sync().synchronizeSharedVault(nullptr)));
    ASSERT_FALSE(runTask(other->sync().synchronizeSharedVault(nullptr)));
    ASSERT_FALSE(runTask(mine->sync().synchronizeSharedVault(nullptr)));
    for (const auto& side : {mine, other}) {
        const auto all = side->allSharedVaultEvents();
        // The end of the log decides the name. If the last queued "Bob" were dropped as a copy of
        // the received one, the log would end in "Robert", and both sides would show the wrong
        // name.
        EXPECT_EQ(std::vector<KelvaroEvent>(all.end() - 3, all.end()),
                  (std::vector<KelvaroEvent>{named("Bob"), named("Robert"), named("Bob")}));
    }
}

TEST_F(OneUser, TheFetchStartsPastTheHeldEventsAndTheStatusNamesTheGaps) {
    const QString shared = runTask(vault->sharing().createSharedVault(QString("Team"), "Me"));
    const auto mine = vault->sharing().persoSharedVault(shared + "/0_0");
    // Reads the latest request, so it must be called after at least one fetch: back() on an empty
    // list is undefined.
    const auto lastAsked = [this] {
        return network.transport.exchangesTo("get-shared-vault-events")
            .back()
            .request.jsonBody()
            .at("lastSharedEventIndex");
    };
    const auto lastStatus = [this] {
        return network.transport.exchangesTo("update-shared-vault-device-sync-status").back().request.jsonBody();
    };

    // A device that holds nothing yet asks from the start.
    auto other = open("1_50", mine->place().serverId, mine->secretKey(), 2);
    runTask(other->initFromFile());
    ASSERT_FALSE(runTask(other->sync().synchronizeSharedVault(nullptr)));
    EXPECT_EQ(lastAsked(), -1);
    // The event list is ordered by index, so its last key is the highest index held.
    const std::int64_t held = other->rawContent()->eventList.rbegin()->first;

    // An event that does not open leaves a hole below the next one.
    const std::int64_t unreadable = network.personalServer->appendSharedVaultEvent(
        mine->place().serverId, QStringLiteral("not a text it can open"));
    // The readable event is queued after the unreadable one, so the server numbers it one higher.
    // If held were 4, the unreadable event would be 5 and the new name 6.
    mine->addEvent(SharedVaultNameEditionEvent{QString("Renamed")});
    ASSERT_FALSE(runTask(mine->sync().synchronizeSharedVault(nullptr)));
    ASSERT_FALSE(runTask(other->sync().synchronizeSharedVault(nullptr)));
    EXPECT_EQ(lastAsked(), held);
    EXPECT_FALSE(other->rawContent()->eventList.contains(unreadable));
    // The status gives the highest index held and lists the holes below it, so a device can be up
    // to date at the top and still report an event it could not open.
    EXPECT_EQ(lastStatus().at("lastEventIndex"), unreadable + 1);
    EXPECT_EQ(lastStatus().at("missingEventIds"), boost::json::array{unreadable});

    // Nothing new on either side: no upload, the status all the same.
    const int uploads = callsTo("update-shared-vault-events");
    const int statuses = callsTo("update-shared-vault-device-sync-status");
    ASSERT_FALSE(runTask(other->sync().synchronizeSharedVault(nullptr)));
    // The next fetch starts from the highest held index, not from the first hole. The unreadable
    // event is not asked for again, but it stays in each status as missing.
    EXPECT_EQ(lastAsked(), unreadable + 1);
    EXPECT_EQ(callsTo("update-shared-vault-events"), uploads);
    EXPECT_EQ(callsTo("update-shared-vault-device-sync-status"), statuses + 1);
    EXPECT_EQ(lastStatus().at("missingEventIds"), boost::json::array{unreadable});
}

// Covers two outcomes on one shared vault: a failure that must leave the queue intact for another
// try, and a revocation that must remove each local trace of the shared vault.
TEST_F(OneUser, FailuresOfTheSynchronisation) {
    const QString shared = runTask(vault->sharing().createSharedVault(QString("Team"), "Me"));
    const auto sharedVault = vault->sharing().persoSharedVault(shared + "/0_0");
    const auto index = vault->publicDescription().index;

    // An answer that leaves out an inserted id keeps the queue.
    runTask(vault->folders().createFolder("F", shared + "/0_0"));  // queued and uploaded
    // Added straight to the queue rather than through createFolder(), which would upload it at
    // once and use up the complete answer before the shortened one is set up.
    sharedVault->addEvent(FolderCreationEvent{"1_1_9", "G", "0_0"});
    network.personalServer->shortenNextInsertedEventIdsMap();
    EXPECT_EQ(failureClass(sharedVault->sync().synchronizeSharedVault(nullptr)), "IncompleteServerUpdateException");
    // The event cannot be matched to a server index, so it must stay queued. Removing it here
    // would lose it if the server had not stored it.
    EXPECT_EQ(sharedVault->rawContent()->eventQueue.size(), 1u);
    EXPECT_EQ(reportTags(), QStringList{"synchronizeSharedVault"});

    // Revoked at the status call: dropped here, acknowledged, file deleted, answered true.
    network.transport.forceStatus("update-shared-vault-device-sync-status", 403,
                                  R"({"error":"shared_vault_access_revoked"})");
    EXPECT_TRUE(runTask(sharedVault->sync().synchronizeSharedVault(nullptr)));
    EXPECT_TRUE(vault->sharing().sharedVaultOrchestrators.empty());
    // The drop goes into the personal vault's own queue, which is how its other devices will learn
    // of it; this synchronisation does not send it yet.
    EXPECT_EQ(briefs(vault->rawContent()->eventQueue), QStringList{"dropSharedVault " + shared});
    EXPECT_FALSE(runTask(device.env->persoSharedVaultPersistor->hasFile(index, shared)));
    EXPECT_EQ(callsTo("acknowledge-shared-vault-revocation"), 1);
}

// The personal vault's log is the source of the list of open shared vaults. A synchro compares the
// two, closes what was dropped, deletes its file and acknowledges it to the server.
TEST_F(OneUser, TheListFollowsCreationsAndDropsAndTheCleanUpRunsOnce) {
    const QString e1 = runTask(vault->sharing().createSharedVault(QString("One"), "Me"));
    const QString e2 = runTask(vault->sharing().createSharedVault(QString("Two"), "Me"));
    const auto index = vault->publicDescription().index;
    // A drop whose creation is not in the log, and a creation whose id is no element id.
    vault->events().addEvent(SharedVaultDropEvent{"7_7"});
    vault->events().addEvent(SharedVaultCreationEvent{"../../x", "server", newKey()});
    vault->events().addEvent(SharedVaultDropEvent{e1});
    // Taken before the synchro so that the checks below count only the acknowledgements it causes.
    const int before = callsTo("acknowledge-shared-vault-revocation");
    runTask(vault->synchro().launchDeviceSynchro(nullptr));

    ASSERT_EQ(vault->sharing().sharedVaultOrchestrators.size(), 1u);
    EXPECT_EQ(vault->sharing().sharedVaultOrchestrators.front().first, e2);
    EXPECT_FALSE(runTask(device.env->persoSharedVaultPersistor->hasFile(index, e1)));
    EXPECT_TRUE(runTask(device.env->persoSharedVaultPersistor->hasFile(index, e2)));
    // Two drops were logged but only one is acknowledged: 7_7 has no creation in the log, and the
    // drop event itself carries no server id.
    EXPECT_EQ(callsTo("acknowledge-shared-vault-revocation"), before + 1);
    // The log still holds the same drops on this second pass, so an unchanged count shows that
    // finished clean-ups are not repeated.
    runTask(vault->synchro().launchDeviceSynchro(nullptr));
    EXPECT_EQ(callsTo("acknowledge-shared-vault-revocation"), before + 1);
    EXPECT_FALSE(vault->unlockedState()->sharedVaults.contains(e1));
    EXPECT_TRUE(vault->unlockedState()->sharedVaults.contains(e2));
    // Both damaged entries are reported at each pass, and neither fails the synchronisation.
    EXPECT_TRUE(reportTags().contains("SharedVaultMethods._refreshSharedVaultList"));
    EXPECT_TRUE(reportTags().contains("SharedVaultMethods.cleanUpRemovedSharedVaults"));

    // After a lock and an unlock the list is rebuilt from the log.
    vault->lock(nullptr);
    // Lets the event loop handle pending events after the lock, before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(vault->sharing().sharedVaultOrchestrators.empty());
    runTask(vault->password().authWithoutPassword());
    ASSERT_EQ(vault->sharing().sharedVaultOrchestrators.size(), 1u);
    // A creation event holds only an id, a server id and a key. The name comes from the shared
    // vault's own log, so finding it shows that the content was loaded again and not just the
    // list.
    EXPECT_EQ(vault->unlockedState()->sharedVaults.find(e2)->get()->name, "Two");
}

// An element id with a shared-vault part before the slash takes its access level from that shared
// vault; an id without one belongs to the personal vault, where the user is owner.
TEST_F(OneUser, AccessLevelsAndOwnerChecks) {
    const QString shared = runTask(vault->sharing().createSharedVault(QString("Team"), "Me"));
    for (const QString& id : {QString("0_0"), QString("1_3")})
        EXPECT_EQ(vault->elements().accessLevel(id), AccessLevel::OwnerAccess);
    // A shared vault that is not open gives the lowest level here instead of an error, whereas an
    // operation on it, as in the next check, does fail.
    EXPECT_EQ(vault->elements().accessLevel("9_9/0_0"), AccessLevel::ReaderAccess);
    EXPECT_EQ(vault->elements().accessLevel(shared + "/0_0"), AccessLevel::OwnerAccess);
    EXPECT_EQ(failureClass(vault->sharing().removeRecipientFromSharedVault("9_9/0_0", 1)),
              "std: no personal shared vault is open under that id");

    // Handing ownership to nobody else and dropping mine leaves me a reader, who may not
    // remove anyone else but may still leave.
    runTask(vault->sharing().removeRecipientOwnershipOnSharedVault(shared + "/0_0", 1));
    EXPECT_EQ(vault->elements().accessLevel(shared + "/0_0"), AccessLevel::ReaderAccess);
    const auto sharedVault = vault->sharing().persoSharedVault(shared + "/0_0");
    const auto queuedBefore = sharedVault->allSharedVaultEvents().size();
    EXPECT_EQ(failureClass(sharedVault->methods().removeRecipientWithSync(5)),
              "std: You must be owner to remove a recipient.");
    // The size is unchanged, so ownership was checked before any removal event was added. Checking
    // later would leave a forbidden event waiting for upload.
    EXPECT_EQ(sharedVault->allSharedVaultEvents().size(), queuedBefore);
    // Index 1 is this user, so the same removal call that was refused for index 5 now means
    // leaving, and it closes the shared vault.
    runTask(vault->sharing().removeRecipientFromSharedVault(shared + "/0_0", 1));
    EXPECT_TRUE(vault->sharing().sharedVaultOrchestrators.empty());
}

// Sharing one credential moves it into a shared vault of its own that is displayed in the folder
// the credential came from. Taking it back must put a single copy there again.
TEST_F(OneUser, OneCredentialIsSharedAloneAndTakenBack) {
    runTask(vault->folders().createFolder("F", "0_0"));
    const QString folder = vault->unlockedState()->folders.front()->id;
    runTask(vault->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {}, std::nullopt, folder));
    const QString account = vault->unlockedState()->internetAccounts.front()->id;

    runTask(vault->sharing().setupSharedVaultWithUniqueInternetAccount(account, folder, "Me"));
    ASSERT_EQ(vault->sharing().sharedVaultOrchestrators.size(), 1u);
    const QString shared = vault->sharing().sharedVaultOrchestrators.front().first;
    // The mark for a single-element vault comes first in the log, ahead of the name and the first
    // recipient. Only these three are checked, as the account's own events follow them.
    EXPECT_EQ(briefs(vault->sharing()._allSharedVaultEvents(shared)).mid(0, 3),
              (QStringList{"sharedVaultSetUniqueElement", "sharedVaultEditName", "sharedVaultAddRecipient"}));
    // The lookup gives a null pointer when the shared vault has no parent entry, hence the
    // assertion before it is dereferenced.
    const QString* placedIn = vault->unlockedState()->sharedVaultParentMap.find(shared);
    ASSERT_NE(placedIn, nullptr);
    EXPECT_EQ(*placedIn, folder);
    const QStringList accounts = accountsOf(*vault->unlockedState());
    ASSERT_EQ(accounts.size(), 1);
    // Shown where it was, under its id in the shared vault.
    EXPECT_TRUE(accounts.front().startsWith(shared + "/1_1_"));
    EXPECT_TRUE(accounts.front().endsWith(" Mail " + folder));

    // Each entry reads "id name parent", so the part before the first space is the account's id
    // inside the shared vault, which differs from the id it had before sharing.
    runTask(vault->sharing().unshareSharedInternetAccount(accounts.front().section(' ', 0, 0), folder));
    EXPECT_TRUE(vault->sharing().sharedVaultOrchestrators.empty());
    const QStringList back = accountsOf(*vault->unlockedState());
    ASSERT_EQ(back.size(), 1);
    EXPECT_TRUE(back.front().endsWith(" Mail " + folder));
    EXPECT_TRUE(device.reporter->reports.empty());
}
