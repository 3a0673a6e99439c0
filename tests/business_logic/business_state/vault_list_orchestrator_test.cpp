/*
 * Runs the vault list orchestrator on a real list file in a temporary directory, with fake vaults
 * and a fake clock around it. A test writes the file, starts the device, acts on the list, then
 * compares the raw list in memory, the published descriptions and the file read back. The start-up
 * tests cover repair and the choice of the next index; the others cover adding, failed writes,
 * locking and overlapping changes. The fake vaults share one SyncLock and one Journal, so the
 * journal shows the order in which locking happened.
 */
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_state/vault_list/vault_list_store.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"
#include "foundation/sync_lock.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <boost/json/object.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace kelvaro;
using namespace kelvaro::testing;
using std::chrono::milliseconds;

namespace {

// Ordered log shared by the fakes of one device; tests compare the whole sequence, so an extra or
// misplaced line fails them.
struct Journal {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// Locks inside the synchronisation lock without being awaited, as the personal vaults do.
class FakePersoVault final : public PersoVaultOrchestratorInterface {
public:
    FakePersoVault(PersoVaultPublicDescription d, SyncLock* lock, Journal* journal)
        : description(std::move(d)), _lock(lock), _journal(journal) {}
    PersoVaultPublicDescription publicDescription() const override { return description; }
    bool isUnlocked() const override { return unlocked; }
    void lock(SyncScope* parent) override {
        // This lock returns void, so the task is detached and the caller can't await it. Its place
        // in the queue of the SyncLock is what orders it against other work.
        detach(_lock->synchronized(
                   parent,
                   [](SyncScope&, FakePersoVault* self) -> QCoro::Task<void> {
                       // The lambda gets self as an argument instead of capturing it: arguments
                       // are kept in the coroutine frame, while captures live in the lambda
                       // object, which may be gone when the coroutine resumes.
                       self->unlocked = false;
                       self->_journal->add("perso" + std::to_string(self->description.index) + " locked");
                       co_return;
                   },
                   this),
               QStringLiteral("lock"));
    }

    PersoVaultPublicDescription description;
    bool unlocked = false;

private:
    SyncLock* _lock;
    Journal* _journal;
};

// Locks inside the synchronisation lock, taking a while, and may fail.
class FakeProVault final : public ProVaultOrchestratorInterface {
public:
    FakeProVault(ProVaultPublicDescription d, SyncLock* lock, FakeTimerFactory* timers, Journal* journal)
        : description(std::move(d)), _lock(lock), _timers(timers), _journal(journal) {}
    ProVaultPublicDescription publicDescription() const override { return description; }
    bool isUnlocked() const override { return unlocked; }
    QCoro::Task<void> lock(SyncScope* parent) override {
        co_await _lock->synchronized(
            parent,
            [](SyncScope&, FakeProVault* self) -> QCoro::Task<void> {
                const std::string name = "pro" + std::to_string(self->description.index);
                self->_journal->add(name + " locking");
                // Ends when the test advances the fake timers by 10 ms, so a test that locks an
                // unlocked pro vault must advance them before it waits for the result.
                co_await self->_timers->sleep(milliseconds(10));
                // Thrown before unlocked is cleared: a vault that fails stays unlocked and leaves
                // "locking" in the journal with no "locked" after it.
                if (self->failLock) throw std::runtime_error(name + " disconnect failed");
                self->unlocked = false;
                self->_journal->add(name + " locked");
            },
            this);
    }

    ProVaultPublicDescription description;
    bool unlocked = false;
    bool failLock = false;

private:
    SyncLock* _lock;
    FakeTimerFactory* _timers;
    Journal* _journal;
};

class FakeFactory final : public VaultOrchestratorFactory {
public:
    // The list is held so that a refresh can look at what is published at that moment; the
    // pointers are not owned and must outlive the factory.
    FakeFactory(SyncLock* lock, FakeTimerFactory* timers, Journal* journal, const VaultListOrchestrator* list)
        : _lock(lock), _timers(timers), _journal(journal), _list(list) {}
    std::shared_ptr<PersoVaultOrchestratorInterface> createPersoVaultOrchestrator(
        const PersoVaultPublicDescription& d) override {
        return std::make_shared<FakePersoVault>(d, _lock, _journal);
    }
    std::shared_ptr<ProVaultOrchestratorInterface> createProVaultOrchestrator(
        const ProVaultPublicDescription& d) override {
        return std::make_shared<FakeProVault>(d, _lock, _timers, _journal);
    }
    // Notes how many vaults are published when the refresh starts. A refresh started before
    // publishing would write 0 instead of the full count.
    void startSilentProVaultRefresh(const std::shared_ptr<ProVaultOrchestratorInterface>& o) override {
        _journal->add("refresh pro" + std::to_string(o->publicDescription().index) + " with " +
                      std::to_string(_list->value().size()) + " published");
    }

private:
    SyncLock* _lock;
    FakeTimerFactory* _timers;
    Journal* _journal;
    const VaultListOrchestrator* _list;
};

// Resumes on the next turn of the event loop.
struct YieldToLoop {
    // Suspends even when nothing is pending, so the caller gives up its turn in all cases.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        // A queued call runs from the event loop and not inside await_suspend, so other coroutines
        // get to run first. It needs a live QCoreApplication.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() noexcept {}
};

// The vault list file, with writes that fail on demand.
class FlakyStore final : public VaultListStore {
public:
    explicit FlakyStore(std::shared_ptr<VaultListStore> real) : _real(std::move(real)) {}
    QCoro::Task<PersistableVaultList> read() override { return _real->read(); }
    QCoro::Task<VaultListAtStartUp> readAtStartUp() override { return _real->readAtStartUp(); }
    QCoro::Task<void> persist(PersistableVaultList list) override {
        // Throws before the real store is reached, so the file keeps its old content. Inside a
        // coroutine the exception surfaces where the task is awaited.
        if (failWrites) throw std::runtime_error("disk full");
        if (slowWrites) co_await YieldToLoop{};
        // The local copy of the pointer keeps the real store alive while its own write is
        // suspended.
        auto real = _real;
        co_await real->persist(std::move(list));
    }
    bool failWrites = false;
    // Writes that finish on a later turn of the event loop, so that changes overlap.
    bool slowWrites = false;

private:
    std::shared_ptr<VaultListStore> _real;
};

// Personal vault 1 and pro vault 2 draw their indexes from one sequence, so the counter stands at
// 3.
const char* kTwoVaults =
    R"({"nextVaultIndex":3,"persoVaultList":[{"index":1,"name":"Perso"}],"proVaultList":[{"index":2,"deviceId":"dev-1",)"
    R"("email":"me@corp.test","config":{"bankName":"Corp","preventUpdatePopup":null},"serverUrl":"https://pro.test",)"
    R"("deviceMetadata":{"deviceName":"pc","osNameAndVersion":"linux","osVersion":"linux","appVersion":"1.0",)"
    R"("installType":"msi"}}]})";

// A vault list over a temporary files directory.
struct Device {
    // Declared first and so destroyed last: the directory outlives the objects that use files in
    // it.
    TempDir dir;
    std::shared_ptr<KelvaroFiles> files = KelvaroFiles::inDirectory(dir.path());
    std::shared_ptr<RawVaultListPersistor> persistor = std::make_shared<RawVaultListPersistor>(files, nullptr);
    std::shared_ptr<FlakyStore> store =
        std::make_shared<FlakyStore>(std::make_shared<PersistorVaultListStore>(persistor));
    SyncLock lock;
    FakeTimerFactory timers;
    Journal journal;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    // Declared last and so destroyed first, while the lock, timers and journal that its vaults
    // point to still exist.
    VaultListOrchestrator list{std::make_shared<CascadeStateNotifier>(), reporter};

    void writeFile(const QString& name, const QByteArray& text = "x") {
        // getFile turns the plain name into the name on disk, so callers pass "vaults.json"
        // without a prefix.
        QFile f(files->getFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void start() {
        // The factory receives pointers to members of this object, so a Device must stay where it
        // is once started.
        runTask(list.startUp({store, files, std::make_shared<FakeFactory>(&lock, &timers, &journal, &list)}));
    }
    // Starts over this stored list, with these (empty) files beside it, named as on disk; a name
    // ending in "/" is a folder, one ending in "@" a dangling link.
    void startWith(const QByteArray& listText, const std::vector<const char*>& filesOnDisk) {
        writeFile("vaults.json", listText);
        // These names bypass getFile and must carry the prefix themselves, as in
        // "v6-vault1.DATA.txt". That also lets a test create names the program would not use.
        for (const char* entry : filesOnDisk) {
            QString name = QString::fromLatin1(entry);
            if (name.endsWith('/')) {
                ASSERT_TRUE(QDir(dir.path()).mkdir(name.chopped(1)));
            } else if (name.endsWith('@')) {
                // Nothing creates "gone", so the link has no target. A plain existence check
                // follows links and would miss this entry.
                ASSERT_TRUE(QFile::link(dir.file("gone"), dir.file(name.chopped(1))));
            } else {
                QFile f(dir.file(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        }
        start();
    }
    PersistableVaultList stored() { return runTask(persistor->read()); }
    // The index must belong to a listed personal vault, since the pointer is dereferenced
    // directly. The cast gives access to the fake's fields.
    FakePersoVault& perso(std::int64_t i) { return dynamic_cast<FakePersoVault&>(*list.personalVault(i)); }
    FakeProVault& pro(std::int64_t i) { return dynamic_cast<FakeProVault&>(*list.proVault(i)); }
};

// Pro entries compare their device metadata by identity, so lists read separately compare by content.
bool sameContent(const PersistableVaultList& a, const PersistableVaultList& b) {
    return a.toJson() == b.toJson();
}

// Keeps the order of the descriptions, so comparisons also check the order in which vaults are
// published.
std::vector<std::int64_t> indexesOf(const std::vector<VaultPublicDescription>& descriptions) {
    std::vector<std::int64_t> out;
    for (const auto& d : descriptions) out.push_back(vaultIndexOf(d));
    return out;
}

}  // namespace

TEST(VaultListOrchestrator, StartUpWithoutAFileCreatesTheEmptyList) {
    Device device;
    device.start();
    EXPECT_EQ(device.list.rawVaultList(), PersistableVaultList{});
    EXPECT_EQ(device.list.rawVaultList().nextVaultIndex, 1);
    EXPECT_TRUE(device.list.value().empty());
    // Start-up with no file writes the empty list, not just keeps it in memory.
    EXPECT_TRUE(QFile::exists(device.files->getFile("vaults.json")));
    EXPECT_EQ(runTask(device.list.getNextVaultIndex()), 1);
}

TEST(VaultListOrchestrator, StartUpBuildsLockedOrchestratorsAndRefreshesProVaultsAfterPublishing) {
    Device device;
    device.writeFile("vaults.json", kTwoVaults);
    device.start();
    EXPECT_EQ(indexesOf(device.list.value()), (std::vector<std::int64_t>{1, 2}));
    ASSERT_TRUE(device.list.personalVault(1));
    ASSERT_TRUE(device.list.proVault(2));
    // An index of the other kind gives null: each lookup answers for its own kind, though the
    // indexes come from one sequence.
    EXPECT_FALSE(device.list.personalVault(2));
    EXPECT_FALSE(device.list.proVault(1));
    EXPECT_FALSE(device.perso(1).isUnlocked());
    // The line proves both that the pro vault alone is refreshed and that both vaults were
    // published by then.
    EXPECT_EQ(device.journal.lines, (std::vector<std::string>{"refresh pro2 with 2 published"}));

    ASSERT_TRUE(device.list.vaultDTOWithId(2));
    EXPECT_TRUE(std::holds_alternative<ProVaultPublicDescription>(*device.list.vaultDTOWithId(2)));
    EXPECT_FALSE(device.list.vaultDTOWithId(99));

    struct Case {
        const char* name;
        bool taken;
    } cases[] = {{"Perso", true}, {"perso", false}, {"Pers", false}, {"Corp", false}, {"me@corp.test", false}};
    // The match is exact and case-sensitive, and looks at personal names: neither the bank name
    // nor the email of the pro vault counts as taken.
    for (const auto& c : cases) EXPECT_EQ(device.list.isVaultNameTaken(c.name), c.taken) << c.name;
}

// A damaged list keeps only its readable beginning; the vaults whose files are still here are
// listed again, under the name the damaged text still holds or a plain default, and the list
// says it was repaired. So is a list that reads well but does not account for a vault's files.
// The file itself stays as it is until the next change.
TEST(VaultListOrchestrator, ADamagedListListsAgainTheVaultsWhoseFilesAreHere) {
    using Perso = std::vector<std::pair<std::int64_t, QString>>;
    // Cuts the closing "]}" and nothing more, so the pro entry is still complete although the text
    // is no longer valid JSON.
    const QByteArray twoVaultsCut = QByteArray(kTwoVaults).chopped(2);
    struct Case {
        const char* name;
        // Damaged text can still supply names: in the first row entry 4 is cut inside its name and
        // becomes "Vault 4", while 1 and 3 keep theirs.
        QByteArray text;
        // A data file is enough to list a personal vault again, even if a folder has its name. A
        // cache file alone is not: vault 9 in the second row stays out.
        std::vector<const char*> files;
        Perso perso;
        // A pro entry from a cut list is kept when a file of that vault exists and dropped when
        // none does. Pro vaults are not rebuilt from files alone in these rows.
        std::vector<std::int64_t> pro;
        // In the repaired rows this is one above the highest listed index, or 1 with no vault: 7
        // and 12 give 13. Where pro vault 2 is dropped it is 2, although the text says 3.
        std::int64_t nextIndex;
        // With no vault files, an empty text counts as no list and needs no repair, while "null"
        // is content that is not a list and is reported.
        bool repaired;
    };
    const Case cases[] = {
        {"cut inside the list",
         R"({"nextVaultIndex":5,"persoVaultList":[{"index":1,"name":"Home"},{"index":3,"name":"Work"},{"index":4,"na)",
         {"v6-vault1.DATA.txt", "v6-vault3.DATA.txt", "v6-vault4.DATA.txt"},
         {{1, "Home"}, {3, "Work"}, {4, "Vault 4"}},
         {},
         5,
         true},
        {"nothing readable but the files",
         R"({"nextVa)",
         {"v6-vault7.DATA.txt", "v6-vault12.DATA.txt", "v6-vault12.sharedVault1_2.txt", "v6-vault9.OFFLINE_CACHE.json"},
         {{7, "Vault 7"}, {12, "Vault 12"}},
         {},
         13,
         true},
        {"a stray tail loses nothing", QByteArray(kTwoVaults) + "}x", {}, {{1, "Perso"}}, {2}, 3, true},
        {"a default name already taken",
         R"({"nextVaultIndex":2,"persoVaultList":[{"index":1,"name":"Vault 2"}],"proVaultList":[]}])",
         {"v6-vault1.DATA.txt", "v6-vault2.DATA.txt"},
         {{1, "Vault 2"}, {2, "Vault 2 (2)"}},
         {},
         3,
         true},
        {"a pro entry read whole, with its files",
         twoVaultsCut,
         {"v6-vault1.DATA.txt", "v6-vault2.deviceAuthenticationKeyPair.txt"},
         {{1, "Perso"}},
         {2},
         3,
         true},
        {"a pro entry without files", twoVaultsCut, {"v6-vault1.DATA.txt"}, {{1, "Perso"}}, {}, 2, true},
        {"an intact list that misses a vault",
         kTwoVaults,
         {"v6-vault9.DATA.txt"},
         {{1, "Perso"}, {9, "Vault 9"}},
         {2},
         10,
         true},
        {"an intact list with its files",
         kTwoVaults,
         {"v6-vault1.DATA.txt", "v6-vault2.OFFLINE_CACHE.json"},
         {{1, "Perso"}},
         {2},
         3,
         false},
        {"an empty file",
         "",
         {"v6-vault1.DATA.txt", "v6-vault3.DATA.txt"},
         {{1, "Vault 1"}, {3, "Vault 3"}},
         {},
         4,
         true},
        {"an empty object", "{}", {"v6-vault2.DATA.txt"}, {{2, "Vault 2"}}, {}, 3, true},
        {"an empty array", "[]", {"v6-vault2.DATA.txt"}, {{2, "Vault 2"}}, {}, 3, true},
        {"null", "null", {"v6-vault2.DATA.txt"}, {{2, "Vault 2"}}, {}, 3, true},
        {"a mistyped counter",
         R"({"nextVaultIndex":"two","persoVaultList":[{"index":1,"name":"Home"}],"proVaultList":[]})",
         {"v6-vault1.DATA.txt"},
         {{1, "Home"}},
         {},
         2,
         true},
        {"a mistyped index",
         R"({"nextVaultIndex":3,"persoVaultList":[{"index":"1","name":"Home"},{"index":2,"name":"Work"}],)"
         R"("proVaultList":[]})",
         {"v6-vault1.DATA.txt", "v6-vault2.DATA.txt"},
         {{1, "Vault 1"}, {2, "Work"}},
         {},
         3,
         true},
        {"a list at the top", R"([{"index":4,"name":"Home"}])", {"v6-vault4.DATA.txt"}, {{4, "Home"}}, {}, 5, true},
        {"the data file is a folder", "{}", {"v6-vault5.DATA.txt/"}, {{5, "Vault 5"}}, {}, 6, true},
        {"no files: nothing to account for", "null", {}, {}, {}, 1, true},
        {"no files, no list", "", {}, {}, {}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        device.startWith(c.text, c.files);

        EXPECT_EQ(device.list.wasRepairedAtStartUp(), c.repaired);
        Perso perso;
        for (const auto& d : device.list.rawVaultList().persoVaultList) perso.emplace_back(d.index, d.name);
        EXPECT_EQ(perso, c.perso);
        std::vector<std::int64_t> pro;
        for (const auto& d : device.list.rawVaultList().proVaultList) pro.push_back(d.index);
        EXPECT_EQ(pro, c.pro);
        // Listing is not enough: a vault that was listed again must also have its orchestrator, or
        // it could not be opened.
        for (const auto& [index, name] : c.perso) EXPECT_TRUE(device.list.personalVault(index)) << index;
        for (const auto index : c.pro) EXPECT_TRUE(device.list.proVault(index)) << index;
        EXPECT_EQ(device.list.rawVaultList().nextVaultIndex, c.nextIndex);
        // A list that needed no repair must not be rewritten, so the file is compared byte for
        // byte, and the second start is skipped.
        if (!c.repaired) {
            QFile stored(device.files->getFile("vaults.json"));
            ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
            EXPECT_EQ(stored.readAll(), c.text);
            continue;
        }
        // The repaired list is written at once: the next start finds it whole and says nothing.
        VaultListOrchestrator next{std::make_shared<CascadeStateNotifier>(), device.reporter};
        // The second orchestrator reads through the same store and directory but has its own
        // notifier, so what it knows comes from disk.
        runTask(next.startUp({device.store, device.files,
                              std::make_shared<FakeFactory>(&device.lock, &device.timers, &device.journal, &next)}));
        EXPECT_FALSE(next.wasRepairedAtStartUp());
        EXPECT_TRUE(sameContent(next.rawVaultList(), device.list.rawVaultList()));
    }
}

// The search climbs from the counter past indexes that are listed or have files. With counter 5, a
// cache file of vault 5 and a shared-vault file of vault 6, the result is 7.
TEST(VaultListOrchestrator, NextVaultIndexSkipsIndexesInUse) {
    struct Case {
        const char* name;
        const char* list;
        // A folder or a dangling link occupies an index too: counter 3 with a folder for 3 and a
        // link for 4 gives 5. The index in a name is compared whole, so files of vault 12 don't
        // block 1.
        std::vector<const char*> leftovers;
        std::int64_t expected;
    } cases[] = {
        {"leftover data file of vault 12",
         R"({"nextVaultIndex":12,"persoVaultList":[],"proVaultList":[]})",
         {"v6-vault12.DATA.txt"},
         13},
        {"vault 12's files also start like vault 1's",
         R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[]})",
         {"v6-vault12.OFFLINE_CACHE.json"},
         2},
        {"a folder or a link in the place of a vault file",
         R"({"nextVaultIndex":3,"persoVaultList":[],"proVaultList":[]})",
         {"v6-vault3.OFFLINE_CACHE.json/", "v6-vault4.deviceAuthenticationKeyPair.txt@"},
         5},
        {"cache and shared-vault files",
         R"({"nextVaultIndex":5,"persoVaultList":[],"proVaultList":[]})",
         {"v6-vault5.OFFLINE_CACHE.json", "v6-vault6.sharedVault1_2.txt"},
         7},
        {"a file without our prefix is not ours",
         R"({"nextVaultIndex":2,"persoVaultList":[],"proVaultList":[]})",
         {"vault2.DATA.txt"},
         2},
        {"names that only look like a vault's: a leading zero, no index, no name after it, too long",
         R"({"nextVaultIndex":2,"persoVaultList":[],"proVaultList":[]})",
         {"v6-vault07.DATA.txt", "v6-vault.DATA.txt", "v6-vault9.", "v6-vault1234567890123456789.DATA.txt"},
         2},
        {"indexes of either list, counter left behind",
         R"({"nextVaultIndex":1,"persoVaultList":[{"index":1,"name":"A"}],"proVaultList":[{"index":2,"deviceId":"d",)"
         R"("email":"e","config":{"bankName":"B"},"serverUrl":"u","deviceMetadata":{"deviceName":"n",)"
         R"("appVersion":"1"}}]})",
         {},
         3},
    };
    for (const auto& c : cases) {
        Device device;
        device.startWith(c.list, c.leftovers);
        // Read after start-up because a repair may already have raised it. In the first row the
        // data file gets vault 12 listed again, so 13 is stored before the search begins.
        const auto storedBefore = device.stored().nextVaultIndex;
        EXPECT_EQ(runTask(device.list.getNextVaultIndex()), c.expected) << c.name;
        EXPECT_EQ(device.list.rawVaultList().nextVaultIndex, c.expected) << c.name;
        // Asking for an index writes nothing; the raised counter reaches the file with the next
        // change that is saved.
        EXPECT_EQ(device.stored().nextVaultIndex, storedBefore) << c.name << ": raised in memory only";
    }
}

TEST(VaultListOrchestrator, AddPersoVaultWritesThenRegistersAndPublishes) {
    Device device;
    device.writeFile("vaults.json", kTwoVaults);
    // A cache file doesn't bring vault 12 back to the list at start-up, but it does occupy the
    // index.
    device.writeFile("vault12.OFFLINE_CACHE.json");
    device.start();
    // The lambda runs at once and returns an edited copy, which moves the counter to 12 in memory.
    // Index 12 has a file, so the next free one is 13.
    device.list.setRawVaultList([&] {
        auto l = device.list.rawVaultList();
        l.nextVaultIndex = 12;
        return l;
    }());
    const auto index = runTask(device.list.getNextVaultIndex());
    ASSERT_EQ(index, 13);

    std::vector<std::vector<std::int64_t>> published;
    auto screen = device.list.subscribe([&](const auto& v) { published.push_back(indexesOf(v)); });
    auto vault =
        std::make_shared<FakePersoVault>(PersoVaultPublicDescription{index, "New"}, &device.lock, &device.journal);
    runTask(device.list.addPersoVault(vault));

    EXPECT_EQ(device.list.personalVault(13), vault);
    // One addition publishes once. Personal vaults come before pro vaults, so 13 stands before 2.
    EXPECT_EQ(published, (std::vector<std::vector<std::int64_t>>{{1, 13, 2}}));
    const auto stored = device.stored();
    EXPECT_TRUE(sameContent(stored, device.list.rawVaultList()));
    // Adding index 13 moves the stored counter to 14, one past the new vault.
    EXPECT_EQ(stored.nextVaultIndex, 14);
    ASSERT_EQ(stored.persoVaultList.size(), 2u);
    EXPECT_EQ(stored.persoVaultList[1], (PersoVaultPublicDescription{13, "New"}));

    // The counter never goes down, whatever index the new vault has.
    auto low = std::make_shared<FakePersoVault>(PersoVaultPublicDescription{4, "Low"}, &device.lock, &device.journal);
    // Index 4 alone would ask for a counter of 5, which is below 14, so the counter stays.
    runTask(device.list.addPersoVault(low));
    EXPECT_EQ(device.stored().nextVaultIndex, 14);
}

// The write has to come before any change in memory: if it fails, the raw list, the orchestrators,
// the taken names and the subscribers must be as they were.
TEST(VaultListOrchestrator, FailedWriteLeavesNothingInMemory) {
    Device device;
    device.writeFile("vaults.json", kTwoVaults);
    device.start();
    const auto before = device.list.rawVaultList();
    int heard = 0;
    auto screen = device.list.subscribe([&] { ++heard; });

    device.store->failWrites = true;
    auto vault = std::make_shared<FakePersoVault>(PersoVaultPublicDescription{3, "New"}, &device.lock, &device.journal);
    EXPECT_EQ(runTask(failureOf(device.list.addPersoVault(vault))), "disk full");

    // Plain equality works here because the copy shares its device metadata with the list. The
    // list read back from disk has its own metadata and needs sameContent.
    EXPECT_EQ(device.list.rawVaultList(), before);
    EXPECT_FALSE(device.list.personalVault(3));
    EXPECT_FALSE(device.list.isVaultNameTaken("New"));
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(sameContent(device.stored(), before));

    // Once the disk is back the same vault can be added.
    device.store->failWrites = false;
    runTask(device.list.addPersoVault(vault));
    // The failed attempt must not have reserved index 3, or this second one would be refused as a
    // duplicate.
    EXPECT_EQ(device.list.personalVault(3), vault);
    EXPECT_EQ(device.stored().persoVaultList.size(), 2u);
}

namespace {
// Both lists are out of index order (3, 1, 2 and 5, 4, 6), so a test can tell list order from
// index order.
const char* kFiveVaults =
    R"({"nextVaultIndex":7,"persoVaultList":[{"index":3,"name":"C"},{"index":1,"name":"A"},{"index":2,"name":"B"}],)"
    R"("proVaultList":[{"index":5,"deviceId":"d","email":"e","config":{"bankName":"B"},"serverUrl":"u",)"
    R"("deviceMetadata":{"deviceName":"n","appVersion":"1"}},{"index":4,"deviceId":"d","email":"e2",)"
    R"("config":{"bankName":"B"},"serverUrl":"u","deviceMetadata":{"deviceName":"n","appVersion":"1"}},)"
    R"({"index":6,"deviceId":"d","email":"e3","config":{"bankName":"B"},"serverUrl":"u",)"
    R"("deviceMetadata":{"deviceName":"n","appVersion":"1"}}]})";

// Occupies the lock for 50 ms of fake time. The references must outlive the returned task, which
// still uses them after it suspends.
QCoro::Task<void> holdLock(SyncLock& lock, FakeTimerFactory& timers, Journal& journal) {
    co_await lock.synchronized(
        nullptr,
        [](SyncScope&, FakeTimerFactory* timers, Journal* journal) -> QCoro::Task<void> {
            co_await timers->sleep(milliseconds(50));
            journal->add("sync done");
        },
        &timers, &journal);
}
}  // namespace

TEST(VaultListOrchestrator, LockAllAsksPersonalVaultsThenAwaitsProVaultsInOrder) {
    ScopedRecordingReporter rec;
    Device device;
    rec.shareWith(device.reporter);
    device.writeFile("vaults.json", kFiveVaults);
    device.start();
    // Drops the refresh lines that start-up wrote for the pro vaults, so that the journal holds
    // locking alone.
    device.journal.lines.clear();
    device.perso(3).unlocked = device.perso(2).unlocked = true;  // 1 stays locked
    device.pro(5).unlocked = device.pro(4).unlocked = true;      // 6 stays locked

    // Runs up to its sleep before returning, so the lock is already taken when lockAll starts.
    auto sync = holdLock(device.lock, device.timers, device.journal);  // a synchronisation in progress
    bool done = false;
    // The lambda captures nothing and takes pointers, since the lambda object itself is destroyed
    // at the end of this statement while its coroutine is still waiting.
    auto lockAll = [](VaultListOrchestrator* list, bool* done) -> QCoro::Task<void> {
        co_await list->lockAll();
        *done = true;
    }(&device.list, &done);
    // The log is written before any waiting, so it is there while the synchronisation still holds
    // the lock.
    EXPECT_EQ(rec->logs, QStringList{"lockAll"});
    EXPECT_TRUE(device.journal.lines.empty());  // everything waits for the synchronisation
    EXPECT_FALSE(done);

    // Covers the whole chain: 50 ms for the synchronisation, then 10 ms for each of two pro
    // vaults, 70 in all.
    device.timers.advance(milliseconds(100));
    // Unlocked vaults go in list order and locked ones are skipped. Vault 5 finishes before 4
    // begins because the pro locks are awaited one by one.
    EXPECT_EQ(device.journal.lines,
              (std::vector<std::string>{"sync done", "perso3 locked", "perso2 locked", "pro5 locking", "pro5 locked",
                                        "pro4 locking", "pro4 locked"}));
    EXPECT_TRUE(done);
    EXPECT_FALSE(device.perso(2).isUnlocked());
    EXPECT_TRUE(rec->reports.empty());
    runTask(std::move(sync));
}

TEST(VaultListOrchestrator, LockAllStopsAtAFailingProVault) {
    Device device;
    device.writeFile("vaults.json", kFiveVaults);
    device.start();
    device.journal.lines.clear();
    device.perso(1).unlocked = true;
    device.pro(5).unlocked = device.pro(4).unlocked = device.pro(6).unlocked = true;
    device.pro(4).failLock = true;

    // The task starts here and waits on a fake sleep, so the timers must advance before runTask,
    // which would otherwise have nothing to wake it.
    auto outcome = failureOf(device.list.lockAll());
    device.timers.advance(milliseconds(100));
    EXPECT_EQ(runTask(std::move(outcome)), "pro4 disconnect failed");
    // Vault 4 has "locking" without "locked", and vault 6 has no line: the exception ends the loop
    // before its turn.
    EXPECT_EQ(device.journal.lines,
              (std::vector<std::string>{"perso1 locked", "pro5 locking", "pro5 locked", "pro4 locking"}));
    EXPECT_TRUE(device.pro(6).isUnlocked());
    // The exception must also release the lock, or later work that needs it would wait for good.
    EXPECT_FALSE(device.lock.isHeld());
}

TEST(VaultListOrchestrator, LockAllWithNothingUnlockedOnlyLogs) {
    ScopedRecordingReporter rec;
    Device device;
    rec.shareWith(device.reporter);
    device.writeFile("vaults.json", kFiveVaults);
    device.start();
    device.journal.lines.clear();
    // With nothing to lock there is no sleep, so this finishes without advancing the timers.
    runTask(device.list.lockAll());
    EXPECT_EQ(rec->logs, QStringList{"lockAll"});
    EXPECT_TRUE(device.journal.lines.empty());
}

TEST(VaultListOrchestrator, OverlappingChangesAllReachTheFile) {
    Device device;
    device.writeFile("vaults.json", kTwoVaults);
    device.start();
    // Each write now yields to the event loop, so the calls below are made while the first write
    // is still pending.
    device.store->slowWrites = true;
    auto a = std::make_shared<FakePersoVault>(PersoVaultPublicDescription{3, "A"}, &device.lock, &device.journal);
    auto b = std::make_shared<FakePersoVault>(PersoVaultPublicDescription{4, "B"}, &device.lock, &device.journal);

    // Each change starts before the one before it has written.
    std::vector<QCoro::Task<std::string>> changes;
    changes.push_back(failureOf(device.list.addPersoVault(a)));
    changes.push_back(failureOf(device.list.addPersoVault(b)));
    changes.push_back(failureOf(device.list.renamePersoVault(1, "Renamed")));
    changes.push_back(failureOf(device.list.removeVault(2)));
    // Reuses index 3 while the first addition may not be in the list yet. The duplicate check must
    // therefore look at the list left by the earlier changes, not at the list as it was at the
    // call.
    changes.push_back(failureOf(device.list.addPersoVault(
        std::make_shared<FakePersoVault>(PersoVaultPublicDescription{3, "Twice"}, &device.lock, &device.journal))));
    // Waits its turn as well: with 3 and 4 added before it the answer is 5, where the list at the
    // time of the call would give 3.
    auto nextIndex = device.list.getNextVaultIndex();
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(runTask(std::move(changes[i])), i == 4 ? "the vault index is already in the vault list" : "") << i;
    EXPECT_EQ(runTask(std::move(nextIndex)), 5);

    const auto stored = device.stored();
    EXPECT_TRUE(sameContent(stored, device.list.rawVaultList()));
    // No change overwrites another: the rename keeps vault 1 in its place, and both additions
    // follow in the order they were asked for.
    EXPECT_EQ(stored.persoVaultList, (std::vector<PersoVaultPublicDescription>{{1, "Renamed"}, {3, "A"}, {4, "B"}}));
    EXPECT_TRUE(stored.proVaultList.empty());
    // The refused "Twice" must not have replaced the orchestrator registered for index 3.
    EXPECT_EQ(device.list.personalVault(3), a);
    EXPECT_EQ(device.list.personalVault(4), b);
    EXPECT_FALSE(device.list.proVault(2));
    EXPECT_EQ(indexesOf(device.list.value()), (std::vector<std::int64_t>{1, 3, 4}));
}
