// A device whose vault file is older than what it made since (a backup put back, a save that
// failed after the upload) makes new elements: none of them takes the id of one it made
// before, on any device.
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"
#include "business_logic/stories/perso_vault/perso_servers_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The files of a device's directory, as a copy of the folder keeps them.
std::map<QString, QByteArray> copyOfFolder(const SimulatedDevice& device) {
    std::map<QString, QByteArray> files;
    const QDir dir(device.dir.path());
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        files[name] = file.readAll();
    }
    return files;
}

void putBack(const SimulatedDevice& device, const std::map<QString, QByteArray>& files) {
    for (const auto& [name, bytes] : files) {
        QFile file(QDir(device.dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
}

// Device 1 holds a vault with one account, which device 2 also holds.
struct TwoDevicesOfOneVault : Servers {
    SimulatedDevice one{network}, two{network};
    std::shared_ptr<PersoVaultOrchestrator> onOne, onTwo;

    explicit TwoDevicesOfOneVault(bool overHttp = false) : Servers(overHttp) {
        onOne = one.createVault("Perso");
        runTask(onOne->elements().createInternetAccount("First", "me", "pw", std::nullopt, {}, std::nullopt, "0_0"));
        onTwo = two.createVault("Perso");
        auto& content = onTwo->mutableRawContent();
        content.metadata = onOne->rawContent()->metadata;
        content.metadata.currentDeviceIndex = 2;
        content.metadata.lastElementIndex = -1;
        content.eventQueue.clear();
        runTask(onTwo->synchro().launchDeviceSynchroThenRefreshState());
    }

    // Device 1 started again over its folder, and unlocked.
    std::shared_ptr<PersoVaultOrchestrator> reopenOne() {
        one.restart();
        auto vault = one.vault(onOne->publicDescription().index);
        runTask(vault->password().authWithoutPassword());
        return vault;
    }
};

}  // namespace

TEST(ElementNumbering, AnOlderVaultFileNeverGivesAnIdAgain) {
    enum class Older { backupPutBack, saveFailedAfterUpload };
    struct Case {
        const char* name;
        Older older;
        bool overHttp;
    };
    // Offline needs the in-memory transport's faults; the failed save runs over HTTP too.
    for (const Case c :
         {Case{"backup", Older::backupPutBack, false}, Case{"failed save", Older::saveFailedAfterUpload, false},
          Case{"failed save, over HTTP", Older::saveFailedAfterUpload, true}}) {
        SCOPED_TRACE(c.name);
        const Older older = c.older;
        TwoDevicesOfOneVault d(c.overHttp);
        const auto backup = copyOfFolder(d.one);
        // Account A reaches the server; with a full disk its save fails and the file stays as it was.
        if (older == Older::saveFailedAfterUpload) d.one.vaultFiles->failWrites = 2;
        const std::string creation = failureClass(
            d.onOne->elements().createInternetAccount("A", "me", "pw-a", std::nullopt, {}, std::nullopt, "0_0"));
        EXPECT_EQ(creation, older == Older::saveFailedAfterUpload ? "std: disk full" : "");
        if (older == Older::backupPutBack) putBack(d.one, backup);

        auto reopened = d.reopenOne();
        ASSERT_EQ(treeOf(*reopened->unlockedState()), QStringList{"account 1_0 First 0_0"});
        if (older == Older::saveFailedAfterUpload) {
            // A comes back from the server before B is made.
            runTask(reopened->synchro().launchDeviceSynchroThenRefreshState());
            ASSERT_EQ(treeOf(*reopened->unlockedState()).size(), 2);
            runTask(
                reopened->elements().createInternetAccount("B", "me", "pw-b", std::nullopt, {}, std::nullopt, "0_0"));
        } else {
            // Offline, B, a folder and an account inside it are made before A is known; then
            // one synchronisation sends them.
            d.network.transport.dropConnection("get-perso-vault-events", 3);
            EXPECT_EQ(failureClass(reopened->elements().createInternetAccount("B", "me", "pw-b", std::nullopt, {},
                                                                              std::nullopt, "0_0")),
                      "HttpTransportException");
            EXPECT_EQ(failureClass(reopened->folders().createFolder("Work", "0_0")), "HttpTransportException");
            const QString folder = reopened->unlockedState()->folders.front()->id;
            EXPECT_EQ(failureClass(reopened->elements().createInternetAccount("C", "me", "pw-c", std::nullopt, {},
                                                                              std::nullopt, folder)),
                      "HttpTransportException");
            runTask(reopened->elements().editInternetAccountName("1_1", "B renamed"));
            runTask(reopened->synchro().launchDeviceSynchroThenRefreshState());
        }
        runTask(d.onTwo->synchro().launchDeviceSynchroThenRefreshState());

        const QStringList expected =
            older == Older::backupPutBack
                ? QStringList{"account 1_0 First 0_0", "account 1_1 A 0_0", "account 1_3 C 1_2",
                              "account 1_4 B renamed 0_0", "folder 1_2 Work 0_0"}
                : QStringList{"account 1_0 First 0_0", "account 1_1 A 0_0", "account 1_2 B 0_0"};
        EXPECT_EQ(treeOf(*reopened->unlockedState()), expected);
        EXPECT_EQ(treeOf(*d.onTwo->unlockedState()), expected);
        // What the device saved opens with all of it.
        EXPECT_EQ(treeOf(*d.reopenOne()->unlockedState()), expected);
    }
}

// A vault file written before ids were given once may already queue a creation whose id its
// list gave another element: opened, the vault shows both, and sends the queued one under a
// new id.
TEST(ElementNumbering, AFileQueueingACreationOfATakenIdOpensWithBothElements) {
    TwoDevicesOfOneVault d;
    auto& content = d.onOne->mutableRawContent();
    auto taken = std::get<InternetAccountCreationEvent>(accountCreation("1_0", "pw-b").variant());
    taken.name = "B";
    content.eventQueue = {taken, InternetAccountNameEditionEvent{
                                     .elId = "1_0", .name = "B renamed", .date = DateTime::local(2026, 1, 15, 11)}};
    content.metadata.lastElementIndex = -1;
    runTask(d.onOne->file().persist());

    auto reopened = d.reopenOne();
    EXPECT_EQ(treeOf(*reopened->unlockedState()), (QStringList{"account 1_0 First 0_0", "account 1_1 B renamed 0_0"}));
    runTask(reopened->synchro().launchDeviceSynchroThenRefreshState());
    runTask(d.onTwo->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(treeOf(*d.onTwo->unlockedState()), (QStringList{"account 1_0 First 0_0", "account 1_1 B renamed 0_0"}));
}
