/*
 * Runs the operations that create, edit, move, delete and share the elements of a personal vault,
 * and judges them mainly by the events they leave behind. The fixture builds a small tree and one
 * shared vault, then remembers how long both event lists are. A test runs an operation and
 * compares short descriptions of the events added since the last look, on the personal and on the
 * shared side, often followed by the rebuilt tree. Looking at the events moves the mark, so the
 * order of those checks matters: events not taken yet turn up in the next comparison. Refused
 * operations are compared by the text failureClass gives for their error.
 */
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"
#include "foundation/sync_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <tuple>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

using PersoOp = std::function<QCoro::Task<void>()>;

// A personal vault holding one tree, beside the personal shared vault 3_7:
//   1_10 Folder > 0_0: account 1_11, connector 1_12, code 1_13, sub-folder 1_14 holding code 1_15
// plus a card 1_16 and an IBAN 1_17.
struct EventMethods : ::testing::Test {
    // Members are initialised in the order they are declared: device is built on network, and
    // vault comes from device, so these lines can't be reordered freely.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault = device.createVault("Perso");
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);
    std::shared_ptr<MemorySharedVault> shared = std::make_shared<MemorySharedVault>();
    QString partnerUserId;
    // Position of the first personal event that taken() has not returned yet. SetUp moves it past
    // the events that build the tree, so a test sees only its own.
    std::size_t mark = 0;
    std::size_t sharedMark = 0;

    void SetUp() override {
        network.transport.registerServer(QUrl(kPartnerUrl), partner);
        // The partner account has to exist before the connector event below, which stores its user
        // id and password. That link is what lets a deletion be requested from the fake partner.
        partnerUserId = partner->addAccount("partner-pw", {});
        const DateTime date = network.clock->now();
        vault->events().addEvent(FolderCreationEvent{"1_10", "Folder", "0_0"});
        vault->events().addEvent(InternetAccountCreationEvent{
            "1_11", "Mail", {"https://mail.test"}, "me", "pw", std::nullopt, std::nullopt, "1_10", date});
        vault->events().addEvent(ConnectorAccountCreationEvent{
            "1_12", "Shop", kPartnerUrl, partnerUserId, "partner-pw", std::nullopt, "1_10", date, {}});
        vault->events().addEvent(SecureCodeCreationEvent{"1_13", "Door", "1234", "1_10", std::nullopt});
        vault->events().addEvent(FolderCreationEvent{"1_14", "Sub", "1_10"});
        vault->events().addEvent(SecureCodeCreationEvent{"1_15", "Safe", "9876", "1_14", QStringLiteral("hall")});
        vault->events().addEvent(CreditCardCreationEvent{
            "1_16", "Visa", "4970", "Me", DateTime::local(2028, 3, 1, 0, 0, 0), "75001", QStringLiteral("123")});
        vault->events().addEvent(IbanCreationEvent{"1_17", "Bank", "FR76", "BICX", "Me"});
        // The events above carry ids written by hand, so the counter is set to the highest of
        // them, 17. The next creation in the personal vault then takes 1_18.
        vault->mutableRawContent().metadata.lastElementIndex = 17;
        vault->sharing().sharedVaultOrchestrators.emplace_back("3_7", shared);
        // The events were added directly, so the state is rebuilt by hand, after the shared vault
        // is in the list so that its root folder shows in the tree too. connector() and the moves
        // that copy an element look in this state.
        vault->publisher()._rebuildFullState();
        mark = queue().size();
        sharedMark = shared->queue.size();
    }

    // Every event of the vault in order: each operation synchronises, so what it queued may
    // already sit in the accepted log.
    const std::vector<KelvaroEvent>& queue() {
        _events = vault->_allVaultEvents();
        return _events;
    }
    // Backs the reference that queue() returns. Each call replaces the content, so iterators and
    // references from an earlier call must not be used after a later one.
    std::vector<KelvaroEvent> _events;
    // The events queued since the last call, personal and shared.
    QStringList taken() {
        // The events are described before the mark moves to the end; a second call straight after
        // returns an empty list.
        const QStringList out = briefs(queue(), mark);
        mark = queue().size();
        return out;
    }
    QStringList takenShared() {
        const QStringList out = briefs(shared->queue, sharedMark);
        sharedMark = shared->queue.size();
        return out;
    }
    // Looks in the current state, so the vault must be unlocked. A null result means that the
    // account is not in the state, which is how a test sees that a deletion took effect.
    std::shared_ptr<const ConnectorAccountState> connector(const QString& id) const {
        for (const auto& account : vault->unlockedState()->connectorAccounts)
            if (account->id == id) return account;
        return nullptr;
    }
    QStringList tree() const { return treeOf(*vault->unlockedState()); }
};

}  // namespace

TEST_F(EventMethods, CreationsTakeTheNextIdsAndQueueTheGivenValues) {
    // Read once before the creations: the expected account and connector events carry this same
    // date, so the test relies on the clock standing still while they run.
    const DateTime now = network.clock->now();
    runTask(vault->elements().createInternetAccount("Web", "bob", "s3cret", std::nullopt, {"https://web.test"},
                                                    std::nullopt, "1_14"));
    runTask(vault->elements().createSecureCode("Alarm", "0000", QStringLiteral("note"), "0_0"));
    runTask(vault->elements().createConnectorAccount("Club", kPartnerUrl, "u-9", "pw-9", {}));
    // A creation strips the separators from the card number: "4970 1234-5678" is queued, and later
    // shown, as "497012345678".
    runTask(vault->elements().createCreditCard("Amex", "4970 1234-5678", "Bob", DateTime::local(2029, 1, 1, 0, 0, 0),
                                               "69000", std::nullopt));
    runTask(vault->elements().createIban("Savings", "FR12", "BIC2", "Bob"));
    runTask(vault->folders().createFolder("Bills", "0_0"));

    const std::vector<KelvaroEvent> expected{
        InternetAccountCreationEvent{
            "1_18", "Web", {"https://web.test"}, "bob", "s3cret", std::nullopt, std::nullopt, "1_14", now},
        SecureCodeCreationEvent{"1_19", "Alarm", "0000", "0_0", QStringLiteral("note")},
        // A connector account always lands in the personal root folder, without a note.
        ConnectorAccountCreationEvent{"1_20", "Club", kPartnerUrl, "u-9", "pw-9", std::nullopt, "0_0", now, {}},
        CreditCardCreationEvent{"1_21", "Amex", "497012345678", "Bob", DateTime::local(2029, 1, 1, 0, 0, 0), "69000",
                                std::nullopt},
        IbanCreationEvent{"1_22", "Savings", "FR12", "BIC2", "Bob"},
        FolderCreationEvent{"1_23", "Bills", "0_0"},
    };
    // queue() does not move the mark, so the slice from mark to the end holds just the six new
    // events. They are compared with all their values, not by their short descriptions.
    const auto& events = queue();
    EXPECT_EQ(std::vector<KelvaroEvent>(events.begin() + std::ptrdiff_t(mark), events.end()), expected);
    // Six creations after 17 give 23.
    EXPECT_EQ(vault->rawContent()->metadata.lastElementIndex, 23);

    // Each creation rebuilt the state, so the new elements are shown at once.
    const QStringList lines = tree();
    for (const char* line :
         {"account 1_18 Web 1_14", "code 1_19 Alarm 0_0", "connector 1_20 Club 0_0", "folder 1_23 Bills 0_0"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_EQ(vault->unlockedState()->creditCards.back().cardNumber, "497012345678");
}

// In an id such as 3_7/2_1_5 the part before the slash selects the shared vault and the rest is
// the id its queue receives. The cases build on each other: code 2_1_0 and folder 2_1_1 are
// created by the third and fourth, and the later ones rename, move or delete them, so their order
// must stay.
TEST_F(EventMethods, ElementsOfASharedVaultGoToItsQueueUnderTheirInnerIds) {
    struct Case {
        const char* name;
        PersoOp op;
        QStringList shared;
        // How many synchronisations of the shared vault the operation is expected to start.
        int syncs;
    } cases[] = {
        // Field edits only queue: the calling story synchronises once at the end.
        {"edit name",
         [&] { return vault->elements().editInternetAccountName("3_7/2_1_5", "New"); },
         {"editInternetAccountName 2_1_5"},
         0},
        {"edit login with sync",
         [&] { return vault->elements().editInternetAccountLogin("3_7/2_1_5", "bob", true); },
         {"editInternetAccountLogin 2_1_5"},
         1},
        {"create code",
         [&] { return vault->elements().createSecureCode("Door", "1", std::nullopt, "3_7/0_0"); },
         {"createSecureCode 2_1_0>0_0"},
         1},
        {"create folder",
         [&] { return vault->folders().createFolder("Sub", "3_7/0_0"); },
         {"createFolder 2_1_1>0_0"},
         1},
        {"rename the shared vault",
         [&] { return vault->folders().editFolderName("3_7/0_0", "Renamed"); },
         {"sharedVaultEditName"},
         1},
        {"rename a folder",
         [&] { return vault->folders().editFolderName("3_7/2_1_1", "Inner"); },
         {"editFolder 2_1_1"},
         1},
        {"move a folder inside",
         [&] { return vault->folders().moveFolder("3_7/2_1_1", "3_7/0_0", true, true); },
         {"moveFolder 2_1_1>0_0"},
         1},
        {"delete code",
         [&] { return vault->elements().deleteSecureCode("3_7/2_1_0", true); },
         {"deleteSecureCode 2_1_0"},
         1},
    };
    for (const auto& c : cases) {
        // The counter runs through the whole test, so each case is judged by the difference.
        const int syncsBefore = shared->syncs;
        runTask(c.op());
        EXPECT_EQ(takenShared(), c.shared) << c.name;
        EXPECT_EQ(taken(), QStringList()) << c.name;
        EXPECT_EQ(shared->syncs - syncsBefore, c.syncs) << c.name;
    }
    const QStringList lines = tree();
    // The root of a shared vault appears in the personal tree as a folder bearing the vault's
    // name, so renaming 3_7/0_0 renames the vault itself, with an event of its own kind.
    EXPECT_TRUE(lines.contains("folder 3_7/0_0 Renamed 0_0"));
    EXPECT_TRUE(lines.contains("folder 3_7/2_1_1 Inner 3_7/0_0"));

    // No shared vault open under the id: nothing queued anywhere, no id used.
    EXPECT_EQ(failureClass(vault->elements().createSecureCode("X", "1", std::nullopt, "9_9/0_0")),
              "std: no personal shared vault is open under that id");
    EXPECT_EQ(failureClass(vault->elements().editSecureCodeName("9_9/2_1_0", "X")),
              "std: no personal shared vault is open under that id");
    EXPECT_EQ(taken(), QStringList());
    EXPECT_EQ(takenShared(), QStringList());
    EXPECT_EQ(vault->rawContent()->metadata.lastElementIndex, 17);
}

TEST_F(EventMethods, ACreationWhoseSynchronisationFailsIsShownAndStaysQueued) {
    // The event is queued and the state rebuilt even though the error of the synchronisation
    // reaches the caller. A caller that sees this failure must not create the element again, or it
    // would exist twice.
    shared->failSync = true;
    EXPECT_EQ(failureClass(vault->elements().createSecureCode("Door", "1", std::nullopt, "3_7/0_0")),
              "std: shared vault unreachable");
    EXPECT_EQ(takenShared(), QStringList{"createSecureCode 2_1_0>0_0"});
    EXPECT_TRUE(tree().contains("code 3_7/2_1_0 Door 3_7/0_0"));
}

TEST_F(EventMethods, EditionsQueueTheirEventAlsoWhenTheElementHoldsTheValue) {
    // The edit stories call only the editions of the fields that changed: an edition called
    // with the value the element holds still queues its event.
    struct Case {
        // The one event expected from each of the two operations, whether or not the value
        // differs.
        const char* event;
        PersoOp change;
        PersoOp same;
    } cases[] = {
        {"editInternetAccountName 1_11", [&] { return vault->elements().editInternetAccountName("1_11", "Mail 2"); },
         [&] { return vault->elements().editInternetAccountName("1_11", "Mail"); }},
        {"editInternetAccountLogin 1_11", [&] { return vault->elements().editInternetAccountLogin("1_11", "you"); },
         [&] { return vault->elements().editInternetAccountLogin("1_11", "me"); }},
        {"editInternetAccountPassword 1_11",
         [&] { return vault->elements().editInternetAccountPassword("1_11", "pw2"); },
         [&] { return vault->elements().editInternetAccountPassword("1_11", "pw"); }},
        {"editInternetAccountUrls 1_11",
         [&] {
             return vault->elements().editInternetAccountUrls("1_11", {"https://", "https://new.test", "https://"});
         },
         [&] {
             return vault->elements().editInternetAccountUrls("1_11", {"https://mail.test", "https://"});
         }},
        {"editInternetAccountNote 1_11",
         [&] { return vault->elements().editInternetAccountNote("1_11", QStringLiteral("n")); },
         [&] { return vault->elements().editInternetAccountNote("1_11", std::nullopt); }},
        {"editSecureCodeName 1_15", [&] { return vault->elements().editSecureCodeName("1_15", "Vault"); },
         [&] { return vault->elements().editSecureCodeName("1_15", "Safe"); }},
        {"editSecureCodeCode 1_15", [&] { return vault->elements().editSecureCodeCode("1_15", "1111"); },
         [&] { return vault->elements().editSecureCodeCode("1_15", "9876"); }},
        {"editSecureCodeNote 1_15", [&] { return vault->elements().editSecureCodeNote("1_15", std::nullopt); },
         [&] { return vault->elements().editSecureCodeNote("1_15", QStringLiteral("hall")); }},
        {"editConnectorAccountName 1_12", [&] { return vault->elements().editConnectorAccountName("1_12", "Store"); },
         [&] { return vault->elements().editConnectorAccountName("1_12", "Shop"); }},
        {"editCreditCardNumber 1_16", [&] { return vault->elements().editCreditCardNumber("1_16", "4970 12"); },
         [&] { return vault->elements().editCreditCardNumber("1_16", "4970"); }},
        {"editCreditCardCvv 1_16", [&] { return vault->elements().editCreditCardCVV("1_16", std::nullopt); },
         [&] { return vault->elements().editCreditCardCVV("1_16", QStringLiteral("123")); }},
        {"editIbanBic 1_17", [&] { return vault->elements().editIbanBic("1_17", "BICY"); },
         [&] { return vault->elements().editIbanBic("1_17", "BICX"); }},
    };
    for (const auto& c : cases) {
        // The unchanged value goes first, while the element still has what SetUp gave it; after
        // the change that same value would be a real edit.
        runTask(c.same());
        EXPECT_EQ(taken(), QStringList{c.event});
        runTask(c.change());
        EXPECT_EQ(taken(), QStringList{c.event});
    }
    // The placeholders of empty URL fields are dropped; a card number is kept as typed.
    const auto& edits = queue();
    // The URL case queued two events of this type, first the unchanged list and then the new one.
    // Searching from the back finds the second, which is the one checked below.
    const auto urls = std::find_if(edits.rbegin(), edits.rend(), [](const KelvaroEvent& e) {
        return std::holds_alternative<InternetAccountUrlsEditionEvent>(e.variant());
    });
    ASSERT_NE(urls, edits.rend());
    EXPECT_EQ(std::get<InternetAccountUrlsEditionEvent>(urls->variant()).urls, QStringList{"https://new.test"});
    EXPECT_EQ(std::get<InternetAccountUrlsEditionEvent>(urls->variant()).date, network.clock->now());

    // These editions only queue events, so the new values show in the state only after this
    // rebuild.
    vault->publisher()._rebuildFullState();
    const auto state = vault->unlockedState();
    const QStringList lines = tree();
    EXPECT_TRUE(lines.contains("account 1_11 Mail 2 1_10"));
    EXPECT_TRUE(lines.contains("code 1_15 Vault 1_14"));
    EXPECT_EQ(state->creditCards.front().cardNumber, "4970 12");
    EXPECT_EQ(state->ibans.front().bic, "BICY");
}

TEST_F(EventMethods, AddingAUrlAppendsItAndSynchronises) {
    // An empty address is ignored without an error and without an event, unlike the unknown
    // account id further down, which is refused with an error.
    runTask(vault->elements().addInternetAccountUrl("1_11", ""));
    EXPECT_EQ(taken(), QStringList());
    runTask(vault->elements().addInternetAccountUrl("1_11", "https://mail.test"));
    // Adding an address has no event type of its own: it is queued as an edition of the account's
    // URL list.
    EXPECT_EQ(taken(), QStringList{"editInternetAccountUrls 1_11"});
    // Synchronised and rebuilt: the same address is there twice.
    EXPECT_EQ(vault->unlockedState()->listInternetAccountsWithParentID("1_10").front()->urls,
              (QStringList{"https://mail.test", "https://mail.test"}));
    EXPECT_EQ(failureClass(vault->elements().addInternetAccountUrl("1_99", "https://x.test")),
              "std: no internet account has that id");
    EXPECT_EQ(taken(), QStringList());
}

TEST_F(EventMethods, ALockedVaultRefusesEveryOperationButAnAddedAddressWhichDoesNothing) {
    vault->lock();
    ASSERT_FALSE(vault->isUnlocked());
    const auto account = InternetAccountState::make({.id = "1_11"});
    const std::string locked = "VaultLockedException";
    // The editions without a lock test, and the placement of a shared vault, fail for want of
    // the queue instead.
    const std::string noQueue = "std: the vault holds no content to queue an event in";
    // Every operation runs on the same locked vault, and the third value is the failure expected
    // from it. Which of the two failures appears depends on whether the operation tests the lock
    // itself or only fails once it needs the queue.
    const std::tuple<const char*, PersoOp, std::string> ops[] = {
        {"create", [&] { return vault->folders().createFolder("F", "0_0"); }, locked},
        {"edit account", [&] { return vault->elements().editInternetAccountName("1_11", "X"); }, noQueue},
        {"edit shared account", [&] { return vault->elements().editInternetAccountName("3_7/2_1_5", "X"); }, noQueue},
        {"edit code", [&] { return vault->elements().editSecureCodeCode("1_13", "X"); }, noQueue},
        {"edit connector", [&] { return vault->elements().editConnectorAccountName("1_12", "X"); }, noQueue},
        {"edit card", [&] { return vault->elements().editCreditCardTitle("1_16", "X"); }, locked},
        {"edit iban", [&] { return vault->elements().editIbanTitle("1_17", "X"); }, noQueue},
        {"delete", [&] { return vault->elements().deleteInternetAccount("1_11", true); }, locked},
        {"delete folder",
         [&]() -> QCoro::Task<void> {
             // This lambda is a coroutine, and it reaches its captures through the closure object.
             // The closure sits in ops until the test ends, so it outlives the task that
             // failureClass runs.
             auto deletion = vault->folders().deleteFolder(QStringLiteral("1_10"), true, true);
             co_await std::move(deletion);
         },
         locked},
        {"move", [&] { return vault->folders().moveFolder("1_14", "0_0", true, true); }, locked},
        {"place shared vault", [&] { return vault->folders().moveSharedVaultIntoFolder("3_7/0_0", "0_0"); }, noQueue},
        {"share", [&] { return vault->events().makeFolderShared("1_10", "Folder", "Me", "0_0"); }, locked},
    };
    for (const auto& [name, op, expected] : ops) EXPECT_EQ(failureClass(op()), expected) << name;
    // The target is refused before the lock is looked at.
    EXPECT_EQ(failureClass(vault->folders().moveSharedVaultIntoFolder("3_7/0_0", "3_7/2_1_0")),
              "MoveSharedVaultInsideSharedVaultException");
    // Adding an address to an account of a locked vault does nothing, and says nothing.
    runTask(vault->elements().addInternetAccountUrl("1_11", "https://x.test"));
    EXPECT_FALSE(vault->rawContent());
}

TEST_F(EventMethods, AnEditionWhileALocksWipeWaitsIsRefusedAndQueuesNothing) {
    // A synchronisation holds the content; the lock wipes it when that ends, unsaved edits with it.
    auto sync = device.env->syncLock->synchronized(
        nullptr,
        [](SyncScope&, FakeTimerFactory* timers) -> QCoro::Task<void> {
            // Suspends until the fake time is moved by 50 ms below, which keeps the content in use
            // across the lock and the refused edits. The timer factory comes in as a parameter,
            // which the coroutine keeps in its own frame.
            co_await timers->sleep(std::chrono::milliseconds(50));
        },
        device.timers.get());
    vault->lock();
    // The content is still there although the vault is locked. The refusals below therefore come
    // from the lock and not from missing data, and the queue can be read to show that nothing was
    // added.
    ASSERT_TRUE(vault->rawContent().has_value());
    const std::size_t queued = vault->rawContent()->eventQueue.size();
    EXPECT_EQ(failureClass(vault->elements().editIbanTitle("1_17", "X")),
              "std: the vault holds no content to queue an event in");
    EXPECT_EQ(failureClass(vault->elements().editCreditCardTitle("1_16", "X")), "VaultLockedException");
    EXPECT_EQ(vault->rawContent()->eventQueue.size(), queued);
    // Ends the sleep, so that the synchronisation can finish and the wipe that waits for it can
    // run.
    device.timers->advance(std::chrono::milliseconds(50));
    runTask(std::move(sync));
    EXPECT_FALSE(vault->rawContent().has_value());
}

TEST_F(EventMethods, ALockDuringThePartnerRequestStopsTheDeletion) {
    // The account is looked up and the deletion started while the vault is open; the lock falls
    // before the task has ended. The deletion has to notice this when it goes on, and fail instead
    // of queueing its event in a vault without content.
    auto task = vault->elements().deleteConnectorAccount(connector("1_12"), true);
    vault->lock();
    EXPECT_EQ(failureClass(std::move(task)), "VaultLockedException");
    EXPECT_FALSE(vault->rawContent());
}

TEST_F(EventMethods, AConnectorAccountIsDeletedOnlyWhenItsPartnerDeletedIt) {
    struct Case {
        const char* wire;
        DeletionStatus status;
        QStringList queued;
    } cases[] = {
        {"PENDING", DeletionStatus::pending, {}},
        {"DENIED", DeletionStatus::denied, {}},
        {"CANCELED", DeletionStatus::canceled, {}},
        {"DONE", DeletionStatus::done, {"deleteConnectorAccount 1_12"}},
    };
    // DONE has to come last, because it removes the account: a later round would get null from
    // connector(). The first three statuses leave the account in place, so the next round finds it
    // again.
    for (const auto& c : cases) {
        partner->setDeletionStatus(c.wire);
        EXPECT_EQ(runTask(vault->elements().deleteConnectorAccount(connector("1_12"), true)), c.status) << c.wire;
        EXPECT_EQ(taken(), c.queued) << c.wire;
    }
    // One request for each status: a refused or pending deletion does not keep the next attempt
    // from asking the partner again.
    EXPECT_EQ(partnerDeletionRequests(network), 4);
    EXPECT_FALSE(connector("1_12"));
    EXPECT_FALSE(partner->account(partnerUserId));
}

TEST_F(EventMethods, AFolderIsDeletedDepthFirstAndKeepsWhatItsPartnerRefused) {
    partner->setDeletionStatus("DENIED");
    // The refusal is not an error here. The deletion carries on with the other elements and
    // returns the accounts it had to keep, each with the status its partner gave.
    const auto kept = runTask(vault->events().deleteFolderKeepingRefused("1_10", true, true));
    EXPECT_EQ(kept, (std::vector<PersoEventMethods::KeptConnectorAccount>{{"1_12", DeletionStatus::denied}}));
    // Within a folder the elements go first, then its sub-folders, and the folder itself last:
    // code 1_15 precedes its folder 1_14, which precedes 1_10. Connector 1_12 has no event because
    // its partner answered DENIED.
    EXPECT_EQ(taken(), (QStringList{"deleteInternetAccount 1_11", "deleteSecureCode 1_13", "deleteSecureCode 1_15",
                                    "deleteFolder 1_14", "deleteFolder 1_10"}));
    EXPECT_EQ(partnerDeletionRequests(network), 1);
    // The refused account stays, with its old folder id.
    EXPECT_EQ(tree(), (QStringList{"connector 1_12 Shop 1_10", "folder 3_7/0_0 Team 0_0"}));
}

TEST_F(EventMethods, AFolderDeletionEndsOnFoldersMovedIntoEachOther) {
    // 1_14 already lies in 1_10, so this move closes a circle: going down from 1_10 leads to 1_14
    // and from there back to 1_10. The deletion has to recognise a folder it has already entered,
    // or it would never end.
    vault->events().addEvent(FolderMoveEvent{"1_10", "1_14", network.clock->now()});
    vault->publisher()._rebuildFullState();
    // Skips the move event just added, so that the comparison below starts with the deletion.
    mark = queue().size();
    partner->setDeletionStatus("DONE");
    runTask(vault->folders().deleteFolder("1_10", false, true));
    // Each element appears once, although 1_10 can be reached a second time through 1_14.
    EXPECT_EQ(taken(),
              (QStringList{"deleteInternetAccount 1_11", "deleteConnectorAccount 1_12", "deleteSecureCode 1_13",
                           "deleteSecureCode 1_15", "deleteFolder 1_14", "deleteFolder 1_10"}));
}

TEST_F(EventMethods, MovesInsideAContainerKeepIdsAndAcrossCopyThenDelete) {
    // Source and target are both in the personal vault, so a single move event is enough and the
    // account keeps its id 1_11.
    runTask(vault->elements().moveInternetAccount("1_11", "1_14", true));
    EXPECT_EQ(taken(), QStringList{"moveInternetAccount 1_11>1_14"});
    EXPECT_EQ(takenShared(), QStringList());

    // The target is in another vault, which has its own queue and its own ids. The account is
    // created there as 2_1_0, and 1_11 is deleted here.
    runTask(vault->elements().moveInternetAccount("1_11", "3_7/0_0", true));
    EXPECT_EQ(takenShared(), QStringList{"createInternetAccount 2_1_0>0_0"});
    EXPECT_EQ(taken(), QStringList{"deleteInternetAccount 1_11"});
    EXPECT_EQ(shared->syncs, 1);
    EXPECT_TRUE(tree().contains("account 3_7/2_1_0 Mail 3_7/0_0"));

    // Out of the shared vault: a copy in the personal vault, the source deleted in the shared
    // vault, and the partner never asked.
    runTask(vault->elements().moveConnectorAccount("1_12", "3_7/0_0", false));
    EXPECT_EQ(takenShared(), QStringList{"createConnectorAccount 2_1_1>0_0"});
    EXPECT_EQ(taken(), QStringList{"deleteConnectorAccount 1_12"});
    runTask(vault->elements().moveConnectorAccount("3_7/2_1_1", "1_14", false));
    // The connector does not get its old id back: it left as 1_12, was 2_1_1 in the shared vault,
    // and returns as 1_18, the next free personal id.
    EXPECT_EQ(taken(), QStringList{"createConnectorAccount 1_18>1_14"});
    EXPECT_EQ(takenShared(), QStringList{"deleteConnectorAccount 2_1_1"});
    EXPECT_TRUE(tree().contains("connector 1_18 Shop 1_14"));
    EXPECT_EQ(partnerDeletionRequests(network), 0);

    // Across containers the copy needs the element's values; inside one the move names it alone.
    EXPECT_EQ(failureClass(vault->elements().moveSecureCode("1_99", "3_7/0_0", true)),
              "std: the state has no element with that id");
    // The failed lookup comes before the copy, so neither vault is left with half a move.
    EXPECT_EQ(taken(), QStringList());
    EXPECT_EQ(takenShared(), QStringList());
    runTask(vault->elements().moveSecureCode("1_99", "1_10", false));
    EXPECT_EQ(taken(), QStringList{"moveSecureCode 1_99>1_10"});
}

TEST_F(EventMethods, AFolderMovedAcrossContainersIsRecreatedAndOnlyItsEmptiedSourceDeleted) {
    runTask(vault->folders().moveFolder("1_10", "3_7/0_0", true, true));
    // A folder is created before what it holds, because the content names its new parent: 1_10
    // becomes 2_1_0, sub-folder 1_14 becomes 2_1_4, and code 1_15 becomes 2_1_5 inside 2_1_4.
    EXPECT_EQ(takenShared(), (QStringList{"createFolder 2_1_0>0_0", "createInternetAccount 2_1_1>2_1_0",
                                          "createConnectorAccount 2_1_2>2_1_0", "createSecureCode 2_1_3>2_1_0",
                                          "createFolder 2_1_4>2_1_0", "createSecureCode 2_1_5>2_1_4"}));
    EXPECT_EQ(taken(),
              (QStringList{"deleteInternetAccount 1_11", "deleteConnectorAccount 1_12", "deleteSecureCode 1_13",
                           "deleteSecureCode 1_15", "deleteFolder 1_14", "deleteFolder 1_10"}));
    // The six creations share one synchronisation, not one each.
    EXPECT_EQ(shared->syncs, 1);
    EXPECT_EQ(partnerDeletionRequests(network), 0);
    EXPECT_EQ(tree(), (QStringList{"account 3_7/2_1_1 Mail 3_7/2_1_0", "code 3_7/2_1_3 Door 3_7/2_1_0",
                                   "code 3_7/2_1_5 Safe 3_7/2_1_4", "connector 3_7/2_1_2 Shop 3_7/2_1_0",
                                   "folder 3_7/0_0 Team 0_0", "folder 3_7/2_1_0 Folder 3_7/0_0",
                                   "folder 3_7/2_1_4 Sub 3_7/2_1_0"}));

    // And back into the personal vault.
    runTask(vault->folders().moveFolder("3_7/2_1_0", "0_0", false, true));
    // The counter still stands at 17, since the way out used only ids of the shared vault. The six
    // copies take 1_18 to 1_23, and the sub-folder's code points to the new sub-folder 1_22.
    EXPECT_EQ(taken(), (QStringList{"createFolder 1_18>0_0", "createInternetAccount 1_19>1_18",
                                    "createConnectorAccount 1_20>1_18", "createSecureCode 1_21>1_18",
                                    "createFolder 1_22>1_18", "createSecureCode 1_23>1_22"}));
    EXPECT_EQ(takenShared(),
              (QStringList{"deleteInternetAccount 2_1_1", "deleteConnectorAccount 2_1_2", "deleteSecureCode 2_1_3",
                           "deleteSecureCode 2_1_5", "deleteFolder 2_1_4", "deleteFolder 2_1_0"}));
    EXPECT_EQ(partnerDeletionRequests(network), 0);
}

TEST_F(EventMethods, ASharedVaultIsPlacedOnlyInAPersonalFolder) {
    runTask(vault->folders().moveSharedVaultIntoFolder("3_7/0_0", "1_10"));
    EXPECT_EQ(taken(), QStringList{"moveSharedVaultIntoFolder 1_10"});
    // The short description names only the target folder, so the vault is read from the event
    // itself. It is stored as 3_7, without the /0_0 of its root folder.
    EXPECT_EQ(std::get<SharedVaultMoveToFolder>(queue().back().variant()).sharedVaultId, "3_7");
    EXPECT_TRUE(tree().contains("folder 3_7/0_0 Team 1_10"));
    // The target lies inside a shared vault, which is refused whichever vault is to be placed;
    // here it is even the same one.
    EXPECT_EQ(failureClass(vault->folders().moveSharedVaultIntoFolder("3_7/0_0", "3_7/2_1_0")),
              "MoveSharedVaultInsideSharedVaultException");
    EXPECT_EQ(taken(), QStringList());
}

TEST_F(EventMethods, ASharedFolderIsCopiedWholeBeforeItIsPlacedAndDeleted) {
    runTask(vault->events().makeFolderShared("1_10", "Folder", "Me", "0_0"));
    // The new shared vault is added at the end of the list, after 3_7, and its id is not known
    // beforehand, so it is read from there.
    const QString s = vault->sharing().sharedVaultOrchestrators.back().first;
    // The content, its sub-folder's included, in the new shared vault's root; then, here, the
    // shared vault where the folder stood and the folder's deletion, depth first. The connector
    // account lives on as its copy: its partner is not asked to delete it.
    const QStringList sharedEvents = briefs(vault->sharing()._allSharedVaultEvents(s));
    // Only the last five events are compared, one for each element below the folder. The folder
    // itself has none, because the root 0_0 of the new vault takes its place: what lay in 1_10 now
    // has 0_0 as parent.
    EXPECT_EQ(sharedEvents.mid(sharedEvents.size() - 5),
              (QStringList{"createInternetAccount 1_1_0>0_0", "createConnectorAccount 1_1_1>0_0",
                           "createSecureCode 1_1_2>0_0", "createFolder 1_1_3>0_0", "createSecureCode 1_1_4>1_1_3"}));
    // The new vault and its place are recorded before the first deletion, so replaying these
    // events in order never removes the folder without its replacement being known.
    EXPECT_EQ(taken(),
              (QStringList{"createSharedVault " + s, "moveSharedVaultIntoFolder 0_0", "deleteInternetAccount 1_11",
                           "deleteConnectorAccount 1_12", "deleteSecureCode 1_13", "deleteSecureCode 1_15",
                           "deleteFolder 1_14", "deleteFolder 1_10"}));
    EXPECT_EQ(partnerDeletionRequests(network), 0);
    EXPECT_TRUE(tree().contains("code " + s + "/1_1_4 Safe " + s + "/1_1_3"));
    EXPECT_FALSE(tree().contains("folder 1_10 Folder 0_0"));
}

TEST_F(EventMethods, SharingRefusesFoldersOfOrHoldingASharedVault) {
    EXPECT_EQ(failureClass(vault->events().makeFolderShared("3_7/0_0", "Team", "Me", "0_0")),
              "std: Cannot share a folder that is already in a shared vault");
    // The shared vault is put in the sub-folder, two levels below the root, while the attempt
    // below shares 1_10. It is refused all the same, so the check has to look through the
    // sub-folders too.
    runTask(vault->folders().moveSharedVaultIntoFolder("3_7/0_0", "1_14"));
    // Drops the placement event, so that the empty list expected at the end speaks only of the
    // refused sharing.
    taken();
    EXPECT_EQ(failureClass(vault->events().makeFolderShared("1_10", "Folder", "Me", "0_0")),
              "CannotShareAFolderAlreadyContainingASharedFolder");
    EXPECT_EQ(taken(), QStringList());
    EXPECT_EQ(takenShared(), QStringList());
}
