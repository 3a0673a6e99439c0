/*
 * Runs whole device environments side by side in one process and checks that work done on one
 * leaves the other as it was. Most tests build two devices on one simulated network, act on the
 * first, then compare vaults, settings, locks, indicators or error reports on both. The others
 * cover a restart, a second environment on a directory in use, and when connectivity events begin
 * to count. Coroutines are driven to their end with runTask, while fake timers and a fake
 * connectivity source let each test decide when time passes or the network changes. The last test
 * runs a table of damaged or unknown inputs through a helper that pairs a device with an already
 * synchronised vault.
 */
#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/lists/list_state_services.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/base64.h"
#include "foundation/json_io.h"
#include "foundation/sync_lock.h"
#include "support/fake_connectivity_source.h"
#include "support/recording_error_reporter.h"
#include "support/simulated_device.h"

#include <QFile>

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace kelvaro;
using namespace kelvaro::testing;
using std::chrono::milliseconds;

TEST(SimulatedDevices, TwoDevicesKeepTheirOwnVaultsSettingsAndLocks) {
    SimulatedNetwork network;
    SimulatedDevice phone(network), laptop(network);
    auto onPhone = phone.createVault("Phone vault", QStringLiteral("Phone-Password-1"));
    auto onLaptop = laptop.createVault("Laptop vault");
    // The premise of the test: with equal indices, anything keyed by index alone and shared
    // between the devices would mix the two vaults up in the checks below.
    ASSERT_EQ(onPhone->publicDescription().index, onLaptop->publicDescription().index);  // both are vault 1
    const auto index = onPhone->publicDescription().index;

    // Same index, separate files and settings.
    EXPECT_NE(phone.env->files->getFile("vault1.DATA.txt"), laptop.env->files->getFile("vault1.DATA.txt"));
    // Only the phone's vault was created with a password, so the same index has to give opposite
    // answers.
    EXPECT_TRUE(runTask(phone.env->hasPasswordPersistor->hasPassword(index)));
    EXPECT_FALSE(runTask(laptop.env->hasPasswordPersistor->hasPassword(index)));

    // Edits queue on their own device only.
    onPhone->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "phone-account"));
    // The event was pushed straight into the raw content, so the state must be rebuilt before the
    // account shows in it. The persist that follows puts the edit in the file, from which it comes
    // back after the lock has wiped the memory.
    onPhone->publisher()._rebuildFullState();
    runTask(onPhone->file().persist());
    EXPECT_EQ(onPhone->unlockedState()->internetAccounts.size(), 1u);
    EXPECT_TRUE(onLaptop->unlockedState()->internetAccounts.empty());

    // The screens' routes of each device lead to its own vault.
    phone.env->roots->setCurrentVault(index, false);
    laptop.env->roots->setCurrentVault(index, false);
    EXPECT_EQ(phone.env->vaultListStates->internetAccountListState.value().size(), 1u);
    EXPECT_TRUE(laptop.env->vaultListStates->internetAccountListState.value().empty());
    EXPECT_EQ(phone.env->vaultServices->unlockedPersoVaultState(index), onPhone->unlockedState());
    EXPECT_TRUE(phone.env->vaultServices->hasPassword(index));
    EXPECT_FALSE(laptop.env->vaultServices->hasPassword(index));
    EXPECT_EQ(phone.env->listStateServices->passwordOccurrencesCount(CurrentVault{index, false}, "phone-account"), 1);

    // A synchronisation holding the phone's lock holds back only the phone's wipe; both vaults
    // leave the screens at once.
    auto phoneSync = phone.env->syncLock->synchronized(
        nullptr,
        [](SyncScope&, FakeTimerFactory* timers) -> QCoro::Task<void> { co_await timers->sleep(milliseconds(10)); },
        phone.timers.get());
    // A QCoro task starts running when it is called, so phoneSync already holds the phone's lock
    // here and sleeps on the phone's fake timers. Nothing on the laptop holds its lock.
    onPhone->lock();
    onLaptop->lock();
    // Locking has two steps: the vault counts as locked at once, but its raw content is wiped only
    // when no synchronisation holds the lock. The phone is still between the two, the laptop is
    // past both.
    EXPECT_TRUE(onPhone->rawContent().has_value());
    EXPECT_FALSE(onLaptop->rawContent().has_value());
    EXPECT_FALSE(onPhone->isUnlocked());
    EXPECT_FALSE(laptop.env->roots->currentVault.value());
    EXPECT_FALSE(phone.env->roots->currentVault.value());
    // Fake time moves only by this call. It ends the sleep, the finished task gives the lock back,
    // and the pending wipe can then run.
    phone.timers->advance(milliseconds(10));
    runTask(std::move(phoneSync));
    EXPECT_FALSE(onPhone->rawContent().has_value());
    EXPECT_TRUE(phone.env->vaultListStates->internetAccountListState.value().empty());

    // Each opens with its own password, and the phone's edit was kept.
    runTask(onLaptop->password().authWithoutPassword());
    EXPECT_EQ(failureClass(onPhone->password().authWithoutPassword()), "WrongMasterPasswordException");
    runTask(onPhone->password().authWithPassword("Phone-Password-1"));
    // The raw content was wiped above, so this one account can only come from the file persisted
    // before the lock.
    EXPECT_EQ(onPhone->unlockedState()->internetAccounts.size(), 1u);
    EXPECT_TRUE(onLaptop->isUnlocked());
}

// The vaults are looked up again by index after the restart, not through the pointers createVault
// returned. They get the indices 1 and 2 in order of creation, so 3 finds nothing, and each then
// opens with the password it was made with.
TEST(SimulatedDevices, ARestartFindsTheVaultsOfTheList) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    device.createVault("A");
    device.createVault("B", QStringLiteral("pw-b"));
    device.restart();
    ASSERT_TRUE(device.env->personalVault(1));
    ASSERT_TRUE(device.env->personalVault(2));
    EXPECT_FALSE(device.env->personalVault(3));
    EXPECT_FALSE(device.vault(1)->isUnlocked());
    runTask(device.vault(1)->password().authWithoutPassword());
    runTask(device.vault(2)->password().authWithPassword("pw-b"));
    EXPECT_EQ(device.env->vaultListOrchestrator->value().size(), 2u);
}

TEST(SimulatedDevices, OneEnvironmentPerDirectory) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    // The device is still alive and its environment holds this directory, so a second environment
    // on the same path must be refused with a logic_error.
    DeviceEnvironment::Options options;
    options.files = KelvaroFiles::inDirectory(device.dir.path());
    EXPECT_THROW(DeviceEnvironment::create(std::move(options)), std::logic_error);
}

// What one device shows of its work is its own: a story running and failing, and a vault file
// left behind, on the phone leave the laptop's loader and indicators as they were.
TEST(SimulatedDevices, EachDeviceShowsOnlyItsOwnLoaderAndIndicators) {
    SimulatedNetwork network;
    SimulatedDevice phone(network), laptop(network);
    DeviceIndicators& onPhone = *phone.env->indicators;
    DeviceIndicators& onLaptop = *laptop.env->indicators;

    // Each field starts with the opposite of what is expected below, so the checks fail if the
    // story body never runs.
    struct Seen {
        bool phoneLoading = false, laptopLoading = true;
        SyncState phoneSync = SyncState::success, laptopSync = SyncState::syncing;
    } seen;
    // The indicators are read inside the body because they change once the story ends: the phone
    // goes from syncing to failure.
    const StoryBody failing = [&](StoryScope&) -> QCoro::Task<void> {
        seen = {onPhone.loadingStateNotifier().value().loading, onLaptop.loadingStateNotifier().value().loading,
                onPhone.synchronizationState().value(), onLaptop.synchronizationState().value()};
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception therefore travels in the returned task instead of leaving the call itself.
        throw std::runtime_error("server gone");
        co_return;
    };
    // The story turns the exception into a false result and one report on its own environment's
    // reporter, so runTask does not throw here.
    EXPECT_FALSE(
        runTask(runStory({.name = QStringLiteral("storyTest"), .sync = true, .environment = phone.env}, failing)));
    EXPECT_TRUE(seen.phoneLoading);
    EXPECT_FALSE(seen.laptopLoading);
    EXPECT_EQ(seen.phoneSync, SyncState::syncing);
    EXPECT_EQ(seen.laptopSync, SyncState::success);
    EXPECT_EQ(onPhone.synchronizationState().value(), SyncState::failure);
    EXPECT_EQ(onLaptop.synchronizationState().value(), SyncState::success);
    EXPECT_EQ(phone.reporter->reports.size(), 1u);
    EXPECT_TRUE(laptop.reporter->reports.empty());

    // The laptop hiding its loader does not hide the phone's.
    onPhone.showLoader();
    onLaptop.hideLoader();
    EXPECT_TRUE(onPhone.loadingStateNotifier().value().loading);
    onPhone.hideLoader();

    // The phone's vault file falls behind: only the phone says so, also after the laptop's next
    // synchronisation ends well.
    auto vault = phone.createVault("Phone vault");
    // Set only after createVault, so that the vault is made while writes still succeed and the
    // edit below is the one that fails.
    phone.vaultFiles->failWrites = 1000;
    EXPECT_EQ(failureClass(
                  vault->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {}, std::nullopt, "0_0")),
              "std: disk full");
    EXPECT_TRUE(onPhone.vaultSaveFailing().value());
    // A failed save shows as notSaved, distinct from the failure left by the throwing story above.
    EXPECT_EQ(onPhone.synchronizationState().value(), SyncState::notSaved);
    onLaptop.syncLoaderStart();
    onLaptop.syncLoaderSuccess();
    EXPECT_FALSE(onLaptop.vaultSaveFailing().value());
    EXPECT_EQ(onLaptop.synchronizationState().value(), SyncState::success);
}

namespace {

// Work that ends at once: the test counts how often it is started, not what it does.
QCoro::Task<void> networkWorkDone() {
    co_return;
}

}  // namespace

// A device hears the network only from the first use of its connectivity: the work that waits
// for the network's return is kept until then and ends with its subscription.
TEST(SimulatedDevices, RestoredWorkWaitsForTheFirstUseAndEndsWithItsSubscription) {
    // Declared before the environment, so it is destroyed after it and the directory outlives its
    // user.
    TempDir dir;
    auto source = std::make_shared<FakeConnectivitySource>();
    auto reporter = std::make_shared<RecordingErrorReporter>();
    DeviceEnvironment::Options options;
    options.files = KelvaroFiles::inDirectory(dir.path());
    options.cryptographyParameters = fastCryptographyParameters();
    options.reporter = reporter;
    options.connectivitySource = source;
    const auto env = DeviceEnvironment::create(std::move(options));
    // The callback holds this by reference, so it must be declared before the subscription and
    // outlive it.
    int restores = 0;
    auto subscription = env->whenConnectivityRestored([&restores] {
        ++restores;
        return networkWorkDone();
    });
    // One loss followed by one return, so each call can add at most one restore.
    const auto goAndReturn = [&] {
        source->send({ConnectivityResult::none});
        source->send({ConnectivityResult::wifi});
    };

    goAndReturn();
    EXPECT_EQ(restores, 0);  // nobody listens yet
    EXPECT_TRUE(reporter->logs.isEmpty());

    // This first use starts the listening. The round sent before it is lost, not queued: after the
    // next round the count is 1, not 2.
    EXPECT_TRUE(env->connectivity().value());
    goAndReturn();
    EXPECT_EQ(restores, 1);

    subscription.cancel();
    goAndReturn();
    EXPECT_EQ(restores, 1);
}

namespace {

// Compared with the storyName of the reports, so these texts must match the reporting code letter
// for letter.
const QString kDecryptionTag = QStringLiteral("KelvaroCryptographyV2.decryptWithPassword");
const QString kEventTag = QStringLiteral("KelvaroEvent.fromJsonSafe");
const QString kEntryTag = QStringLiteral("EventListSerializer.fromJson");
const QString kRefusalTag = QStringLiteral("PersoVaultState.applyShareVaultEvents");

// The kind is one a later version may add: every device keeps it unread.
const char* const kNewerKindEvent = R"({"T":"someFutureKind","secret":"SECRET-VALUE"})";

// The story names of the reports, in order, as one text.
std::string storyNamesOf(const RecordingErrorReporter& reporter) {
    // Order and repeats count: an unreadable entry followed by an unknown event gives
    // "EventListSerializer.fromJson, KelvaroEvent.fromJsonSafe". No reports give an empty text,
    // which equals an empty expected list.
    QStringList names;
    for (const auto& report : reporter.reports) names << report.storyName;
    return names.join(QStringLiteral(", ")).toStdString();
}

// A device with a vault of its own, synchronised once, whose reports start empty.
struct DeviceWithVault {
    explicit DeviceWithVault(SimulatedNetwork& network) : network(network), device(network) {
        vault = device.createVault(QStringLiteral("Perso"));
        runTask(vault->synchro().launchDeviceSynchro());
        // Drops whatever the set-up reported, so that a case sees only the reports of its own
        // action.
        device.reporter->reports.clear();
    }

    std::int64_t index() const { return vault->publicDescription().index; }

    // Its vault locked, the file left as the lock saved it.
    void lockVault() {
        runTask(vault->file().persist());
        vault->lock();
        // The wipe may come later than lock(), so this waits for it before a caller replaces the
        // file. A failed ASSERT leaves only this helper; the calling case goes on.
        ASSERT_TRUE(spinUntil([this] { return !vault->rawContent(); }));
    }
    // The vault file's content replaced (under the built-in password), its backup line kept.
    void writeContent(const QString& encryptedContent) {
        // Reads the file, swaps one field and writes it back, so the other parts survive. The file
        // must exist, as the result of the read is dereferenced unchecked.
        PersoDataFileContent file = PersoDataFileContent::fromString(*runTask(device.vaultFiles->read(index())));
        file.encryptedVaultContent = encryptedContent;
        runTask(device.vaultFiles->write(index(), file.toString().toUtf8()));
    }

    // Another device of the vault writes this text into its log on the server.
    void peerWritesText(const QString& json) {
        // Needs an unlocked vault with a sync ID, since both are dereferenced. The text is
        // encrypted with the vault's own key, so it decrypts normally and any trouble arises only
        // when it is read as an event.
        const auto& metadata = vault->rawContent()->metadata;
        network.personalServer->appendEvent(*metadata.syncID, device.env->cryptography->encryptWithSecretKey(
                                                                  json, SecretBytes::fromBase64(metadata.syncKey)));
    }

    // Owned by the caller and must outlive this struct. The vault is declared after the device, so
    // its pointer is released first.
    SimulatedNetwork& network;
    SimulatedDevice device;
    std::shared_ptr<PersoVaultOrchestrator> vault;
};

}  // namespace

// Each case acts on the first device, then on the second. After the first act the second must have
// no reports; after the second act the first must have gained none.
TEST(SimulatedDevices, EachDeviceGetsTheReportsOfWhatItsDecryptionAndReadersPassOver) {
    using Act = std::function<void(DeviceWithVault&)>;
    const struct {
        const char* name;
        Act act;
        QStringList reported;
    } cases[] = {
        {"a vault file that is no password text: damaged, told before any decryption",
         [](DeviceWithVault& d) {
             d.lockVault();
             // This text has too few fields to be decrypted at all, so the failure shows in the
             // log and the list of expected reports is empty.
             d.writeContent(QStringLiteral("formatP003-1-8192"));
             EXPECT_EQ(failureClass(d.vault->password().authWithoutPassword()), "CorruptedVaultDataException");
             EXPECT_TRUE(d.device.reporter->logs.contains(
                 QStringLiteral("The vault file is damaged: line 1: password text has fewer than nine fields")));
         },
         {}},
        {"a vault file whose content opens to what is not UTF-8",
         [](DeviceWithVault& d) {
             // The bytes FF and FE never occur in UTF-8. They are passed as base64 because the
             // message is text, and encrypted properly, so decryption itself works and only its
             // result is refused.
             const QString encrypted = runTask(d.device.env->cryptography->encryptWithPassword(
                 base64Encode(QByteArray("\xff\xfe", 2)), noPasswordValue(), false, {.usesBase64Message = true}));
             d.lockVault();
             d.writeContent(encrypted);
             EXPECT_EQ(failureClass(d.vault->password().authWithoutPassword()), "CorruptedVaultDataException");
         },
         {kDecryptionTag}},
        {"a vault file with an entry that is no event and an event of a newer kind, read on a worker",
         [](DeviceWithVault& d) {
             // Taken before lockVault, which wipes the raw content this copy is made from.
             boost::json::value content = json::parse(d.vault->rawContent()->toJsonString());
             auto& list = content.as_object()["eventList"].as_object();
             // The number 5 is no event and gives the entry report; 1001 is a well-formed event of
             // unknown kind and gives the event report. Neither stops the vault from opening.
             list["1000"] = 5;
             list["1001"] = json::parse(kNewerKindEvent);
             const QString encrypted = runTask(d.device.env->cryptography->encryptWithPassword(
                 QString::fromStdString(json::write(content)), noPasswordValue(), false));
             d.lockVault();
             d.writeContent(encrypted);
             runTask(d.vault->password().authWithoutPassword());
             EXPECT_TRUE(d.vault->isUnlocked());
         },
         {kEntryTag, kEventTag}},
        {"a received event of a newer kind, read on the event loop",
         [](DeviceWithVault& d) {
             d.peerWritesText(QString::fromUtf8(kNewerKindEvent));
             runTask(d.vault->synchro().launchDeviceSynchro());
         },
         {kEventTag}},
        {"a batch of received events of a newer kind, read on a worker",
         [](DeviceWithVault& d) {
             // Each of the 40 events must give its own report: none is merged or dropped when they
             // are read as a batch.
             for (int i = 0; i < 40; ++i) d.peerWritesText(QString::fromUtf8(kNewerKindEvent));
             runTask(d.vault->synchro().launchDeviceSynchro());
         },
         QStringList(40, kEventTag)},
        {"a shared vault's log holding a kind it may not hold",
         [](DeviceWithVault& d) {
             const QString sharedVault =
                 runTask(d.vault->sharing().createSharedVault(QStringLiteral("Team"), QStringLiteral("Ann")));
             const auto shared = d.vault->sharing().persoSharedVault(sharedVault + QStringLiteral("/0_0"));
             CreditCardCreationEvent card;
             card.elId = QStringLiteral("2_1_0");
             card.cardTitle = QStringLiteral("Card");
             // The card is put straight into the server's log, encrypted with the shared vault's
             // key. It can thus be decrypted and read, and is refused only when applied to the
             // state, hence the single refusal report.
             d.network.personalServer->appendSharedVaultEvent(
                 shared->place().serverId,
                 encryptEvent(*d.device.env->cryptography, card, SecretBytes::fromBase64(shared->secretKey())));
             runTask(d.vault->synchro().launchFullSynchro());
         },
         {kRefusalTag}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Catches reports that go to the process-wide reporter instead of a device's own; it must
        // still be empty at the end of the case. The network comes before the devices because they
        // keep a reference to it.
        ScopedRecordingReporter process;
        SimulatedNetwork network;
        DeviceWithVault first(network), second(network);

        const std::string reported = c.reported.join(QStringLiteral(", ")).toStdString();
        c.act(first);
        EXPECT_EQ(storyNamesOf(*first.device.reporter), reported);
        EXPECT_TRUE(second.device.reporter->reports.empty());

        c.act(second);
        EXPECT_EQ(storyNamesOf(*first.device.reporter), reported);
        EXPECT_EQ(storyNamesOf(*second.device.reporter), reported);

        EXPECT_TRUE(process->reports.empty());
        // Reports may say that an event was passed over but must not quote its content. Only the
        // cases that use kNewerKindEvent put this value in play.
        for (const DeviceWithVault* d : {&first, &second})
            for (const auto& report : d->device.reporter->reports)
                EXPECT_FALSE(report.text.contains(QStringLiteral("SECRET-VALUE")));
    }
}
