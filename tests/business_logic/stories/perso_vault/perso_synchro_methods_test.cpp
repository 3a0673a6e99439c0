// Devices of one personal vault exchanging their events through the fake personal server:
// conflicts, lost and damaged events, incomplete answers, network faults and revocation.
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/json_io.h"
#include "foundation/sync_lock.h"
#include "support/simulated_device.h"

#include <boost/json.hpp>

#include <functional>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Builds an edit without going through a vault's own editing methods, so a test picks the date
// itself and can make two edits that tie or sit one microsecond apart.
KelvaroEvent nameEdit(const QString& id, const QString& name, const DateTime& date) {
    return InternetAccountNameEditionEvent{.elId = id, .name = name, .date = date};
}
KelvaroEvent loginEdit(const QString& id, const QString& login, const DateTime& date) {
    return InternetAccountLoginEditionEvent{.elId = id, .login = login, .date = date};
}
KelvaroEvent passwordEdit(const QString& id, const QString& pwd, const DateTime& date) {
    return InternetAccountPasswordEditionEvent{.elId = id, .pwd = pwd, .date = date};
}
// Carries no date, unlike the account edits, so two calls with the same name give equal events.
// The tests that match a received event against a queued copy rest on this.
KelvaroEvent contactRename(const QString& name) {
    return TrustedContactNameEditionEvent{.contactRelationshipID = QStringLiteral("rel-1"), .name = name};
}
// A fixed day keeps the tests apart from the real clock. Seconds and milliseconds are zero, so
// at(10, 0, 1) and at(10, 0, 2) differ by a single microsecond.
DateTime at(int hour, int minute, int micro = 0) {
    return DateTime::local(2026, 1, 15, hour, minute, 0, 0, micro);
}

// Appends straight to the vault's queue and starts no synchronisation, so a test can set up edits
// on both devices before either one talks to the server. The vault must be open, since its raw
// content is changed in place.
void queue(const std::shared_ptr<PersoVaultOrchestrator>& vault, std::vector<KelvaroEvent> events) {
    for (auto& event : events) vault->mutableRawContent().eventQueue.push_back(std::move(event));
}

// Copies the confirmed log in index order and leaves the queue out. The indexes are dropped too,
// so a test that cares about a gap at one position has to look into eventList itself. Being a
// copy, the result stays usable after the device restarts.
std::vector<KelvaroEvent> logOf(const std::shared_ptr<PersoVaultOrchestrator>& vault) {
    std::vector<KelvaroEvent> events;
    for (const auto& [index, event] : vault->rawContent()->eventList) events.push_back(event);
    return events;
}

// Looks in the folded state, not in the log, so it shows what the user would see. It gives null
// for an unknown id, and the tests dereference the result at once: ask only for an account that
// the state must hold.
std::shared_ptr<const InternetAccountState> account(const std::shared_ptr<PersoVaultOrchestrator>& vault,
                                                    const QString& id) {
    for (const auto& a : vault->unlockedState()->internetAccounts)
        if (a->id == id) return a;
    return nullptr;
}

// Two devices of one vault (paired by giving the second the first's metadata) that hold the
// same log, with account 1_0 in it.
struct Devices {
    // The network is declared before the devices because both are built on a reference to it.
    // Members are destroyed in reverse order, so it also outlives them.
    SimulatedNetwork network;
    SimulatedDevice a{network}, b{network};
    std::shared_ptr<PersoVaultOrchestrator> onA, onB;

    // The order matters: A must synchronise first so that its metadata holds the identity of the
    // vault on the server, which B then takes over. B's own synchronisation afterwards brings it
    // A's log.
    Devices() {
        onA = a.createVault("Perso");
        queue(onA, {accountCreation("1_0", "first")});
        runTask(onA->synchro().launchDeviceSynchro());
        onB = b.createVault("Perso");
        auto& content = onB->mutableRawContent();
        // The metadata includes syncID, syncKey and syncAuthCode, so from here B addresses the
        // same vault as A and can decrypt its events.
        content.metadata = onA->rawContent()->metadata;
        // The copy also brought A's device index. B needs one of its own, or the server could not
        // tell the two devices apart; tests rely on the value 2 when they revoke B or look up its
        // status.
        content.metadata.currentDeviceIndex = 2;
        // Drops whatever the creation of B's own vault queued; it would otherwise be uploaded into
        // the log shared with A.
        content.eventQueue.clear();
        runTask(onB->synchro().launchDeviceSynchro());
    }
    // Valid once A has synchronised, which the constructor ensures: a vault gets its syncID when
    // it registers with the server, and dereferencing it earlier would be undefined.
    QString syncId() const { return *onA->rawContent()->metadata.syncID; }
    // Counts what the server really stores. Tests take it before and after a step, because a
    // client's own log cannot show that an event was uploaded twice.
    std::size_t serverCount() const { return network.personalServer->eventsOf(syncId()).size(); }
};

}  // namespace

TEST(PersoSynchro, EditsOfOneFieldConvergeOnTheLaterDateWhateverTheOrderOfArrival) {
    struct Case {
        const char* name;
        bool laterOnA;
        bool aSyncsFirst;
    };
    // The four cases cross the device holding the later date with the device that uploads first,
    // so neither the upload order nor the device can pass for the rule.
    for (const Case c : {Case{"later on A, A first", true, true}, Case{"later on A, B first", true, false},
                         Case{"later on B, A first", false, true}, Case{"later on B, B first", false, false}}) {
        SCOPED_TRACE(c.name);
        // A fresh network and pair for each case, so no log or queued event carries over from the
        // case before.
        Devices d;
        // One microsecond apart: the rule compares instants to the microsecond.
        const DateTime early = at(10, 0, 1), late = at(10, 0, 2);
        // In the case "later on A, A first", A's name is dated 10:00:00.000002 and B's
        // 10:00:00.000001. B's edit lands after A's in the log, yet the name must stay "from A",
        // since the date decides and not the position.
        queue(d.onA, {nameEdit("1_0", "from A", c.laterOnA ? late : early), loginEdit("1_0", "login A", early)});
        queue(d.onB, {nameEdit("1_0", "from B", c.laterOnA ? early : late), passwordEdit("1_0", "pwd B", early)});
        auto first = c.aSyncsFirst ? d.onA : d.onB, second = c.aSyncsFirst ? d.onB : d.onA;
        runTask(first->synchro().launchDeviceSynchroThenRefreshState());
        runTask(second->synchro().launchDeviceSynchroThenRefreshState());
        // The first device synchronised before the second had uploaded anything, so it needs
        // another turn to receive the second one's edits.
        runTask(first->synchro().launchDeviceSynchroThenRefreshState());

        const QString winner = c.laterOnA ? "from A" : "from B";
        for (const auto& vault : {d.onA, d.onB}) {
            EXPECT_EQ(account(vault, "1_0")->name, winner);
            EXPECT_EQ(account(vault, "1_0")->login, "login A");  // another field survives
            EXPECT_EQ(account(vault, "1_0")->password, "pwd B");
            EXPECT_TRUE(vault->rawContent()->eventQueue.empty());
        }
        // Equal states could come from different logs; this checks that both devices hold the same
        // events in the same order.
        EXPECT_EQ(logOf(d.onA), logOf(d.onB));
    }
}

// B's rename to "Bob" is on the server when A, within one clock tick, renames to "Bob",
// "Robert", "Bob": the log ends with A's last choice and every device shows it, as a device
// that folds the log event by event does.
TEST(PersoSynchro, RenamesAtTheSameDateEndOnTheLastOneOnEveryDevice) {
    struct Case {
        const char* name;
        std::function<KelvaroEvent(const QString&)> rename;
        std::function<QString(const PersoVaultStateUnlocked&)> shown;
    };
    // One date for all the account renames, so the date cannot choose a winner and the order in
    // the log has to.
    const DateTime tick = at(12, 0);
    const std::vector<Case> cases{
        {"account", [&](const QString& n) { return nameEdit("1_0", n, tick); },
         [](const PersoVaultStateUnlocked& s) { return s.internetAccounts.at(0)->name; }},
        {"trusted contact", contactRename,
         [](const PersoVaultStateUnlocked& s) { return s.trustedContacts.at(0).name; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Devices d;
        // The contact must exist before a rename of rel-1 can show. It is added in the account
        // case as well, where it changes nothing that is checked.
        queue(d.onA, {TrustedContactAdditionEvent{"rel-1", "Rose", "key"}});
        runTask(d.onA->synchro().launchDeviceSynchro());
        queue(d.onB, {c.rename("Bob")});
        runTask(d.onB->synchro().launchDeviceSynchro());
        // B's "Bob" is already on the server and equals two of these three. It accounts for one
        // queued copy, so "Robert" and the last "Bob" still go up and the log ends Bob, Robert,
        // Bob.
        queue(d.onA, {c.rename("Bob"), c.rename("Robert"), c.rename("Bob")});
        runTask(d.onA->synchro().launchDeviceSynchroThenRefreshState());
        runTask(d.onB->synchro().launchDeviceSynchroThenRefreshState());

        EXPECT_EQ(logOf(d.onA), logOf(d.onB));
        EXPECT_EQ(logOf(d.onA).back(), c.rename("Bob"));
        // Equal logs do not prove an equal display: a device that skipped an edit with an
        // unchanged date would stay on an earlier name. The folded state of both devices is
        // therefore checked too.
        for (const auto& vault : {d.onA, d.onB}) EXPECT_EQ(c.shown(*vault->unlockedState()), "Bob");
    }
}

// Passwords follow the order of the log, whereas names follow their dates. The edit b-1 is dated
// 9:00 but uploaded after those of 11:00 and 11:01, so it comes last and becomes the current
// password.
TEST(PersoSynchro, EveryPasswordEditIsKeptInLogOrder) {
    Devices d;
    queue(d.onA, {passwordEdit("1_0", "a-1", at(11, 0)), passwordEdit("1_0", "a-2", at(11, 1))});
    queue(d.onB, {passwordEdit("1_0", "b-1", at(9, 0))});  // older, still kept and folded last
    // A goes first so that its two edits take the earlier places in the log; the expected order
    // below depends on it.
    runTask(d.onA->synchro().launchDeviceSynchro());
    runTask(d.onB->synchro().launchDeviceSynchroThenRefreshState());
    runTask(d.onA->synchro().launchDeviceSynchroThenRefreshState());
    std::vector<QString> passwords;
    // Other kinds of event, such as the fixture's account creation, are skipped, so the list holds
    // password edits alone.
    for (const auto& event : logOf(d.onA))
        if (const auto* edit = std::get_if<InternetAccountPasswordEditionEvent>(&event.variant()))
            passwords.push_back(edit->pwd);
    EXPECT_EQ(passwords, (std::vector<QString>{"a-1", "a-2", "b-1"}));
    EXPECT_EQ(logOf(d.onA), logOf(d.onB));
    EXPECT_EQ(account(d.onA, "1_0")->password, "b-1");
}

// Matching is one for one. If a single received "Bob" removed both queued copies, only "Robert"
// would be left to send, and the user's last choice would be lost.
TEST(PersoSynchro, OneReceivedCopyDropsOneQueuedCopy) {
    Devices d;
    // Equal undated events from two devices: the user's last choice on A must win.
    queue(d.onB, {contactRename("Bob")});
    runTask(d.onB->synchro().launchDeviceSynchro());
    queue(d.onA, {contactRename("Bob"), contactRename("Robert"), contactRename("Bob")});
    runTask(d.onA->synchro().launchDeviceSynchro());
    const auto log = logOf(d.onA);
    // Stepping back three places from the end is undefined on a shorter log, so the test must stop
    // here in that case.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<KelvaroEvent>(log.end() - 3, log.end()),
              (std::vector<KelvaroEvent>{contactRename("Bob"), contactRename("Robert"), contactRename("Bob")}));
}

TEST(PersoSynchro, AShortInsertedMapKeepsTheWholeQueueUntilTheNextSynchronisation) {
    Devices d;
    const auto before = d.serverCount();
    queue(d.onA, {nameEdit("1_0", "x", at(10, 0)), loginEdit("1_0", "y", at(10, 0)), accountCreation("1_1", "z")});
    d.network.personalServer->shortenNextInsertedEventIdsMap();
    // The server has stored the three events, but its answer does not give an index for every one
    // of them. The device treats the whole upload as unconfirmed instead of keeping the part that
    // was answered.
    EXPECT_EQ(failureClass(d.onA->synchro().launchDeviceSynchro()), "IncompleteServerUpdateException");
    EXPECT_EQ(d.onA->rawContent()->eventQueue.size(), 3u);
    ASSERT_FALSE(d.a.reporter->reports.empty());
    EXPECT_EQ(d.a.reporter->reports.back().storyName, "PersoSynchroMethods.launchDeviceSynchro");

    // The vault file kept the queue whole.
    d.a.restart();
    // The restart stands for closing the application, so the vault is fetched anew and opened
    // again before its content is read. From here the test follows the reopened vault and no
    // longer onA.
    auto reopened = d.a.vault(1);
    runTask(reopened->password().authWithoutPassword());
    EXPECT_EQ(reopened->rawContent()->eventQueue.size(), 3u);

    runTask(reopened->synchro().launchDeviceSynchro());
    EXPECT_TRUE(reopened->rawContent()->eventQueue.empty());
    // The three were stored by the attempt that failed. The next synchronisation receives them,
    // finds them equal to the queued ones and empties the queue, so the count stays at before + 3
    // and does not reach before + 6.
    EXPECT_EQ(d.serverCount(), before + 3);  // stored once, not uploaded again
    runTask(d.onB->synchro().launchDeviceSynchro());
    EXPECT_EQ(logOf(reopened), logOf(d.onB));
}

// A queue too large for one request goes up in parts. When a later part is cut, the parts the
// server answered are in the log and out of the queue, kept across a restart, and never sent
// again; the rest goes at the next synchronisation.
TEST(PersoSynchro, AQueueSentInPartsSendsEachPartOnceWhenALaterPartIsCut) {
    Devices d;
    const auto before = d.serverCount();
    std::vector<KelvaroEvent> big;
    // Forty creations of 250,000 characters each make about ten million characters before
    // encryption, too much for one request. The ids run from 1_1 to 1_40 and so do not clash with
    // the fixture's 1_0.
    for (int i = 1; i <= 40; ++i)
        big.push_back(accountCreation(QStringLiteral("1_%1").arg(i), QString(250000, QLatin1Char('a' + i % 26))));
    queue(d.onA, std::move(big));
    d.network.transport.dropConnection("update-perso-vault-events", 1, 1);
    EXPECT_EQ(failureClass(d.onA->synchro().launchDeviceSynchro()), "HttpTransportException");
    // The number of events in a part is not fixed by the test, so it is measured on the server.
    // The two bounds below make sure the cut fell between parts: something went up, and something
    // did not.
    const std::size_t sent = d.serverCount() - before;
    ASSERT_GT(sent, 0u);
    ASSERT_LT(sent, 40u);
    // If 15 events had been stored, 25 would have to remain: what was answered leaves the queue at
    // once, without waiting for the parts that follow.
    EXPECT_EQ(d.onA->rawContent()->eventQueue.size(), 40u - sent);

    d.a.restart();
    auto reopened = d.a.vault(1);
    runTask(reopened->password().authWithoutPassword());
    EXPECT_EQ(reopened->rawContent()->eventQueue.size(), 40u - sent);
    runTask(reopened->synchro().launchDeviceSynchro());
    EXPECT_TRUE(reopened->rawContent()->eventQueue.empty());
    EXPECT_EQ(d.serverCount(), before + 40);  // every event stored once
    runTask(d.onB->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(logOf(reopened), logOf(d.onB));
    // The forty new accounts and the fixture's 1_0.
    EXPECT_EQ(d.onB->unlockedState()->internetAccounts.size(), 41u);
}

// A successful upload must remove the events it sent and not clear the queue, since the user may
// go on editing while the request is under way.
TEST(PersoSynchro, EventsQueuedDuringTheUploadStayQueued) {
    Devices d;
    queue(d.onA, {nameEdit("1_0", "sent", at(10, 0))});
    d.network.transport.delay("update-perso-vault-events", std::chrono::milliseconds(100));
    // The fixture has already uploaded events; without this the loop below would find those
    // exchanges and stop before the new request had left.
    d.network.transport.clearExchanges();
    // Kept as a running task and not handed to runTask, which would finish it before the test
    // could queue anything in between.
    auto synchro = d.onA->synchro().launchDeviceSynchro();
    // Turns the event loop until the upload has been sent. The limit of 100 turns makes a stalled
    // synchronisation fail the test instead of hanging it.
    for (int i = 0; i < 100 && d.network.transport.exchangesTo("update-perso-vault-events").empty(); ++i)
        QCoreApplication::processEvents();
    // Proves that the request is still waiting for its answer. An edit queued before the request
    // was built would simply have gone up with it.
    ASSERT_EQ(d.network.transport.pendingCount(), 1);
    queue(d.onA, {loginEdit("1_0", "late", at(10, 1))});
    for (int i = 0; i < 100 && !synchro.isReady(); ++i) {
        QCoreApplication::processEvents();
        // The delay runs on simulated timers, so time has to be moved forward by hand for the
        // answer to arrive.
        d.network.timers->advance(std::chrono::milliseconds(100));
    }
    // Rethrows a failure of the task and shows that it has ended, which leaving the loop after 100
    // turns would not.
    runTask(std::move(synchro));
    EXPECT_EQ(d.onA->rawContent()->eventQueue, (std::vector<KelvaroEvent>{loginEdit("1_0", "late", at(10, 1))}));
    EXPECT_EQ(logOf(d.onA).back(), nameEdit("1_0", "sent", at(10, 0)));
}

TEST(PersoSynchro, ALostOrUnreadableEventIsReportedMissingAndSentAgainByAnotherDevice) {
    struct Case {
        const char* name;
        std::function<void(Devices&, std::int64_t index)> fault;
        bool reported;  // an error report, beside the missing index
    };
    // Encrypts with the vault's real key, so decryption succeeds and the fault lies in the
    // decrypted text alone. The text "[1]" is valid JSON, but an array and not an object.
    const auto sealed = [](Devices& d, const QString& text) {
        const auto key = SecretBytes::fromBase64(d.onB->rawContent()->metadata.syncKey);
        return d.b.env->cryptography->encryptWithSecretKey(text, key);
    };
    const std::vector<Case> cases{
        {"dropped on the way", [](Devices& d, std::int64_t i) { d.network.personalServer->dropFromNextFetch({i}); },
         false},
        {"under another key",
         [](Devices& d, std::int64_t i) {
             d.network.personalServer->damageInNextFetch(
                 i, d.b.env->cryptography->encryptWithSecretKey(
                        "{}", d.b.env->cryptography->generateSecretKeyForEncryption()));
         },
         false},
        {"not a JSON object",
         [sealed](Devices& d, std::int64_t i) { d.network.personalServer->damageInNextFetch(i, sealed(d, "[1]")); },
         true},
        {"not in the secret-key format",
         [](Devices& d, std::int64_t i) { d.network.personalServer->damageInNextFetch(i, "plain text"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Devices d;
        queue(d.onA, {nameEdit("1_0", "one", at(10, 0)), nameEdit("1_0", "two", at(10, 1))});
        runTask(d.onA->synchro().launchDeviceSynchro());
        // The two edits were uploaded together and hold the last two places, so the one before the
        // end is "one". The loss falls in the middle of the log, with "two" still arriving after
        // it.
        const std::int64_t lost = d.onA->rawContent()->eventList.rbegin()->first - 1;
        c.fault(d, lost);
        // Only the growth from here on counts, whatever the fixture may have reported.
        const auto reportsBefore = d.b.reporter->reports.size();
        runTask(d.onB->synchro().launchDeviceSynchroThenRefreshState());
        EXPECT_FALSE(d.onB->rawContent()->eventList.contains(lost));
        EXPECT_EQ(d.b.reporter->reports.size() > reportsBefore, c.reported);
        // A gap does not hold back the events after it: "two" is folded although "one" is absent.
        EXPECT_EQ(account(d.onB, "1_0")->name, "two");

        // B holds the last event, so its gap alone does not make it out of sync; the next
        // synchronisation of A sends the event again.
        const auto statuses = runTask(d.onA->devices().getDeviceSyncStatuses());
        ASSERT_EQ(statuses.size(), 2u);
        EXPECT_FALSE(statuses[0].isOutOfSync);
        EXPECT_FALSE(statuses[1].isOutOfSync);
        d.network.transport.clearExchanges();
        runTask(d.onA->synchro().launchDeviceSynchro());
        const auto uploads = d.network.transport.exchangesTo("update-perso-vault-events");
        // A has nothing of its own to send, yet the event that B lacks is enough to cause an
        // upload.
        ASSERT_EQ(uploads.size(), 1u);
        const auto resent = json::readArray(uploads[0].request.jsonBody(), "encryptedMissingEvents");
        ASSERT_EQ(resent.size(), 1u);
        // The event goes back under its original index. Appended as a new event it would come
        // after "two" and change the name to an older position in the log.
        EXPECT_EQ(resent[0].as_object().at("eventIndex").as_int64(), lost);

        runTask(d.onB->synchro().launchDeviceSynchro());
        EXPECT_EQ(logOf(d.onA), logOf(d.onB));
        for (const auto& status : runTask(d.onA->devices().getDeviceSyncStatuses())) EXPECT_FALSE(status.isOutOfSync);
    }
}

TEST(PersoSynchro, AStoredEventNoDeviceCanReadIsReportedOnceAndRepairedByTheDeviceThatHoldsIt) {
    struct Case {
        const char* name;
        std::function<QString(Devices&)> damaged;
        std::size_t reports;
    };
    const std::vector<Case> cases{
        {"not in the secret-key format", [](Devices&) { return QStringLiteral("plain text"); }, 1},
        {"under another key",
         [](Devices& d) {
             return d.b.env->cryptography->encryptWithSecretKey(
                 "{}", d.b.env->cryptography->generateSecretKeyForEncryption());
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Devices d;
        queue(d.onA, {nameEdit("1_0", "one", at(10, 0)), nameEdit("1_0", "two", at(10, 1))});
        runTask(d.onA->synchro().launchDeviceSynchro());
        const std::int64_t damaged = d.onA->rawContent()->eventList.rbegin()->first - 1;
        // This changes the copy stored on the server, so every fetch brings the damage again,
        // unlike a fault limited to the next fetch.
        d.network.personalServer->damageEvent(d.syncId(), damaged, c.damaged(d));

        // B asks for its gap again at every synchronisation, and tells of it once.
        const auto reportsBefore = d.b.reporter->reports.size();
        // Five rounds tell one report per event from one report per attempt: the unreadable format
        // must give 1 in total, not 5, and the foreign key 0.
        for (int i = 0; i < 5; ++i) runTask(d.onB->synchro().launchDeviceSynchro());
        EXPECT_FALSE(d.onB->rawContent()->eventList.contains(damaged));
        EXPECT_EQ(d.b.reporter->reports.size() - reportsBefore, c.reports);

        // A holds the event and sends it again; the server replaces the damaged copy.
        runTask(d.onA->synchro().launchDeviceSynchro());
        runTask(d.onB->synchro().launchDeviceSynchroThenRefreshState());
        EXPECT_EQ(logOf(d.onA), logOf(d.onB));
        runTask(d.onB->synchro().launchDeviceSynchro());
        for (const auto& status : runTask(d.onA->devices().getDeviceSyncStatuses())) EXPECT_FALSE(status.isOutOfSync);
    }
}

TEST(PersoSynchro, AnObjectThatIsNoEventOfThisVersionIsKeptAndWrittenBackUnchanged) {
    Devices d;
    // No tag, a tag that is not text, a field without a tag, and a tag of an unknown kind. They
    // are written in compact form because the text is compared character for character below.
    const QStringList objects{R"({})", R"({"T":5})", R"({"a":1})", R"({"T":"aKindOfALaterVersion","x":[1,2]})"};
    // A device that follows the rules uploads them as they are.
    const auto key = SecretBytes::fromBase64(d.onA->rawContent()->metadata.syncKey);
    std::vector<EncryptedEventQueueItem> items;
    for (const auto& object : objects)
        items.push_back({std::int64_t(items.size()), d.a.env->cryptography->encryptWithSecretKey(object, key)});
    const auto& meta = d.onA->rawContent()->metadata;
    runTask(d.a.env->api->updatePersoVaultEvents(d.syncId(), meta.syncAuthCode, 3, std::move(items), {}));

    runTask(d.onB->synchro().launchDeviceSynchroThenRefreshState());
    const auto log = logOf(d.onB);
    ASSERT_GE(log.size(), std::size_t(objects.size()));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The four objects are the last ones in the log: with 10 events, i = 0 reads place 6 and i
        // = 3 reads place 9.
        const auto& event = log[log.size() - std::size_t(objects.size()) + std::size_t(i)];
        ASSERT_TRUE(std::holds_alternative<UnknownEvent>(event.variant())) << objects[i].toStdString();
        EXPECT_EQ(json::writeQString(KelvaroEvent::toJsonSafe(event)), objects[i]);
    }
    // No gap: B tells the server it holds everything.
    for (const auto& status : d.network.personalServer->devicesOf(d.syncId())) {
        if (status.deviceIndex != 2) continue;
        EXPECT_TRUE(status.missingEventIds.empty());
        // An object that B could not interpret still counts as received, so B's last index reaches
        // the end of its log and nobody is asked to send it again.
        EXPECT_EQ(status.lastEventIndex, d.onB->rawContent()->eventList.rbegin()->first);
    }

    // Kept in the vault file, and sent again as they came to a device that lacks them.
    d.b.restart();
    auto reopened = d.b.vault(d.onB->publicDescription().index);
    runTask(reopened->password().authWithoutPassword());
    EXPECT_EQ(logOf(reopened), log);
    // Index of the first of the four, three before the last.
    const std::int64_t first = reopened->rawContent()->eventList.rbegin()->first - (objects.size() - 1);
    // A has not synchronised since the objects were uploaded, so it meets this one already damaged
    // and can get it from B alone.
    d.network.personalServer->damageEvent(d.syncId(), first, "plain text");
    runTask(d.onA->synchro().launchDeviceSynchro());  // A cannot read it and reports it missing
    // The order of these turns matters: A must have reported the gap before B can fill it, and A
    // has to come back afterwards to receive the event.
    runTask(reopened->synchro().launchDeviceSynchro());
    runTask(d.onA->synchro().launchDeviceSynchro());
    EXPECT_EQ(logOf(d.onA), logOf(reopened));
}

TEST(PersoSynchro, AnEventTheServerHoldsTwiceIsFoldedAlikeOnEveryDevice) {
    Devices d;
    queue(d.onA, {accountCreation("1_5", "pw")});
    runTask(d.onA->synchro().launchDeviceSynchro());
    runTask(d.onB->synchro().launchDeviceSynchro());
    queue(d.onB, {nameEdit("1_5", "renamed on B", at(12, 0))});
    runTask(d.onB->synchro().launchDeviceSynchro());
    // The creation's upload reaches the server a second time, as a request sent again by a
    // transport would: every device folds that log as it stands, the second creation included.
    const auto key = SecretBytes::fromBase64(d.onA->rawContent()->metadata.syncKey);
    const auto& meta = d.onA->rawContent()->metadata;
    // Calls the server directly, so A's queue is not involved and nothing can match the copy away.
    // The log becomes creation, rename, creation.
    runTask(d.a.env->api->updatePersoVaultEvents(
        d.syncId(), meta.syncAuthCode, 1,
        {{0, encryptEvent(*d.a.env->cryptography, accountCreation("1_5", "pw"), key)}}, {}));

    for (const auto& vault : {d.onA, d.onB}) {
        runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
        int copies = 0;
        for (const auto& a : vault->unlockedState()->internetAccounts) copies += a->id == "1_5";
        EXPECT_EQ(copies, 1);
        // The second creation replaces the account and with it the rename, so the name from the
        // creation returns. What counts is that both devices agree on this and show the account
        // once.
        EXPECT_EQ(account(vault, "1_5")->name, "Account 1_5");
    }
    EXPECT_EQ(logOf(d.onA), logOf(d.onB));
}

TEST(PersoSynchro, ARevokedDeviceIsRefusedAndNoLongerListed) {
    Devices d;
    runTask(d.onA->devices().revokeDevice(2));
    EXPECT_EQ(failureClass(d.onB->synchro().launchDeviceSynchro()), "PersoDeviceRevokedException");
    const auto statuses = runTask(d.onA->devices().getDeviceSyncStatuses());
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].deviceIndex, 1);
    // Besides the refusal by the server, the revocation leaves an event in the log, through which
    // other devices can learn of it.
    EXPECT_TRUE(std::holds_alternative<DeviceRemovalEvent>(logOf(d.onA).back().variant()));
    EXPECT_TRUE(d.onA->devices().isCurrentDevice(1));
    EXPECT_FALSE(d.onA->devices().isCurrentDevice(2));
}

TEST(PersoSynchro, ARevocationQueuedOfflineWaitsInTheVaultFile) {
    Devices d;
    // The fetch comes before the revocation request, so cutting it stops the operation while the
    // removal is still only queued.
    d.network.transport.dropConnection("get-perso-vault-events");
    EXPECT_EQ(failureClass(d.onA->devices().revokeDevice(2)), "HttpTransportException");
    // The server was not asked to revoke anything, so the queued event is the one trace of the
    // user's decision and must survive the restart.
    EXPECT_TRUE(d.network.transport.exchangesTo("revoke-device").empty());
    d.a.restart();
    auto reopened = d.a.vault(1);
    runTask(reopened->password().authWithoutPassword());
    EXPECT_EQ(reopened->rawContent()->eventQueue, (std::vector<KelvaroEvent>{DeviceRemovalEvent{2}}));
    EXPECT_FALSE(reopened->devices().isCurrentDevice(2));
    reopened->lock();
    // A locked vault answers false even for the device's own index, which is 1.
    EXPECT_FALSE(reopened->devices().isCurrentDevice(1));
}

// The server stores a creation but its answer is lost: the next synchronisations find the
// stored event among those they receive and do not send it again. A second device shows one
// element, also of the kinds that a creation held twice would list twice.
TEST(PersoSynchro, ACreationWhoseAnswerWasLostIsStoredOnce) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(PersoVaultOrchestrator&)> create;
        std::function<std::size_t(const PersoVaultStateUnlocked&)> count;
    };
    const std::vector<Case> cases{
        {"account",
         [](PersoVaultOrchestrator& v) {
             return v.elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {}, std::nullopt, "0_0");
         },
         [](const PersoVaultStateUnlocked& s) { return s.internetAccounts.size(); }},
        {"IBAN", [](PersoVaultOrchestrator& v) { return v.elements().createIban("Savings", "FR76", "BIC", "Me"); },
         [](const PersoVaultStateUnlocked& s) { return s.ibans.size(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Devices d;
        // The fixture's account makes this 1 for accounts, while there is no IBAN yet, so the
        // expected end is 2 and 1.
        const std::size_t before = c.count(*d.onB->unlockedState());
        const std::size_t stored = d.serverCount();
        d.network.transport.loseAnswer("update-perso-vault-events");
        EXPECT_EQ(failureClass(c.create(*d.onA)), "HttpTransportException");
        // The caller saw a failure, but the event is stored. Sending the queue again without
        // looking would make this stored + 2.
        EXPECT_EQ(d.serverCount(), stored + 1);
        runTask(d.onA->synchro().launchDeviceSynchro());
        // The second turn would reveal a copy still waiting in the queue, since it would be
        // uploaded here.
        runTask(d.onA->synchro().launchDeviceSynchroThenRefreshState());
        runTask(d.onB->synchro().launchDeviceSynchroThenRefreshState());

        EXPECT_EQ(d.serverCount(), stored + 1);
        EXPECT_TRUE(d.onA->rawContent()->eventQueue.empty());
        EXPECT_EQ(logOf(d.onA), logOf(d.onB));
        for (const auto& vault : {d.onA, d.onB}) EXPECT_EQ(c.count(*vault->unlockedState()), before + 1);
    }
}

// Runs each of the four faults on each of the four requests, sixteen cases in all. After the
// failure the file must hold every event, and one synchronisation without a fault must bring
// device and server together.
TEST(PersoSynchro, AFaultAtAnyStepLosesNothingAndDoublesNothing) {
    enum class Fault { drop, status500, html, lostAnswer };
    const std::vector<QString> endpoints{"create-perso-vault", "get-perso-vault-events", "update-perso-vault-events",
                                         "update-device-sync-status"};
    for (const auto& endpoint : endpoints) {
        for (const Fault fault : {Fault::drop, Fault::status500, Fault::html, Fault::lostAnswer}) {
            SCOPED_TRACE(endpoint.toStdString() + " " + std::to_string(int(fault)));
            Devices d;
            // The fixture has already registered this vault, so its synchronisation would not call
            // create-perso-vault and that fault would never strike; the branch below replaces it.
            auto vault = d.onA;
            if (endpoint == "create-perso-vault") {
                // A vault made offline registers at its first synchronisation.
                vault = d.a.createVault("Offline");
            }
            queue(vault, {accountCreation("1_5", "new"), nameEdit("1_0", "renamed", at(12, 0))});
            switch (fault) {
                case Fault::drop:
                    d.network.transport.dropConnection(endpoint);
                    break;
                case Fault::status500:
                    d.network.transport.forceStatus(endpoint, 500);
                    break;
                case Fault::html:
                    d.network.transport.answerHtml(endpoint);
                    break;
                case Fault::lostAnswer:
                    d.network.transport.loseAnswer(endpoint);
                    break;
            }
            // A lost answer (the server acted, no answer came back) is how a time-out looks.
            EXPECT_NE(failureClass(vault->synchro().launchDeviceSynchro()), "");
            const auto index = vault->publicDescription().index;
            // Log and queue together, taken after the failure. A fault may leave an event in
            // either of them, depending on how far the synchronisation got, so the sum is what has
            // to be preserved.
            std::vector<KelvaroEvent> everything = vault->_allVaultEvents();

            d.a.restart();
            auto reopened = d.a.vault(index);
            runTask(reopened->password().authWithoutPassword());
            EXPECT_EQ(reopened->_allVaultEvents(), everything);
            runTask(reopened->synchro().launchDeviceSynchro());
            EXPECT_TRUE(reopened->rawContent()->eventQueue.empty());
            const auto stored = d.network.personalServer->eventsOf(*reopened->rawContent()->metadata.syncID);
            EXPECT_EQ(stored.size(), reopened->rawContent()->eventList.size());  // nothing doubled
            // Needed beside the check above: an event uploaded twice and received twice would keep
            // server and log equal in size, but the log would then be one longer than the
            // snapshot.
            EXPECT_EQ(logOf(reopened).size(), everything.size());
        }
    }
}

TEST(PersoSynchro, ASaveThatFailedIsMadeAgainByTheNextSynchronisation) {
    Devices d;
    queue(d.onA, {nameEdit("1_0", "renamed", at(12, 0))});
    // The upload goes through, but the disk is full for the save and for the error path's save.
    d.a.vaultFiles->failWrites = 2;
    EXPECT_EQ(failureClass(d.onA->synchro().launchDeviceSynchro()), "std: disk full");
    // Space is freed: a synchronisation that brings nothing new still saves, and only then succeeds.
    const int writes = d.a.vaultFiles->writes;
    runTask(d.onA->synchro().launchDeviceSynchro());
    // Exactly one write: the vault remembers that its content is not yet on disk, although this
    // synchronisation changes nothing. The next one finds the file up to date and writes nothing.
    EXPECT_EQ(d.a.vaultFiles->writes, writes + 1);
    runTask(d.onA->synchro().launchDeviceSynchro());
    EXPECT_EQ(d.a.vaultFiles->writes, writes + 1);

    const auto log = logOf(d.onA);
    d.a.restart();
    auto reopened = d.a.vault(d.onA->publicDescription().index);
    runTask(reopened->password().authWithoutPassword());
    EXPECT_TRUE(reopened->rawContent()->eventQueue.empty());
    EXPECT_EQ(logOf(reopened), log);
}

TEST(PersoSynchro, AFullSynchronisationRunsTheSharedVaultsAndCollectsTheirFailures) {
    class SharedVault final : public SharedVaultEventSource {
    public:
        // Shares the test's list through a plain pointer, so the list must outlive the vaults that
        // write to it.
        explicit SharedVault(bool fails, std::vector<int>* order, int id) : _fails(fails), _order(order), _id(id) {}
        std::vector<KelvaroEvent> allSharedVaultEvents() const override { return {}; }
        QCoro::Task<void> synchronizeSharedVault(SyncScope* parent) override {
            EXPECT_NE(parent, nullptr);
            // Recorded before the throw, so a vault that fails still shows that it was reached.
            _order->push_back(_id);
            if (_fails) throw SharedVaultMissingException();
            co_return;
        }

    private:
        bool _fails;
        std::vector<int>* _order;
        int _id;
    };
    Devices d;
    std::vector<int> order;
    // The failing vault comes first on purpose: the second is reached only if the failure does not
    // end the round.
    d.onA->sharing().sharedVaultOrchestrators = {{"1_7", std::make_shared<SharedVault>(true, &order, 1)},
                                                 {"1_8", std::make_shared<SharedVault>(false, &order, 2)}};
    // Failures of shared vaults come back as a list and are not thrown, so one unreachable vault
    // does not hide the result of the others.
    const auto errors = runTask(d.onA->synchro().launchFullSynchro());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(asKelvaroException(errors[0]));
    ASSERT_FALSE(d.a.reporter->reports.empty());
    EXPECT_EQ(d.a.reporter->reports.back().storyName, "PersoSynchroMethods.launchFullSynchro");

    // A failed device synchronisation still leaves a rebuilt state, then reaches the caller.
    d.onA->sharing().sharedVaultOrchestrators.clear();
    queue(d.onA, {nameEdit("1_0", "offline", at(12, 0))});
    d.network.transport.dropConnection("get-perso-vault-events");
    EXPECT_EQ(failureClass(d.onA->synchro().launchFullSynchro()), "HttpTransportException");
    // The edit never reached the server, yet it shows: the state is rebuilt from the queue as well
    // as from the log.
    EXPECT_EQ(account(d.onA, "1_0")->name, "offline");
}
