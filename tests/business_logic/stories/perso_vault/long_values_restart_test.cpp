// Vaults whose queue holds many long values, saved, the program restarted and the vault opened
// again with its password: an import of long notes made while the server could not be reached,
// whose rows then reach another device once each (in memory and over loopback HTTP), and a queue
// of a thousand values of 100 KB.
#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/csv/on_import_pressed.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <map>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

const QString kLongNotesPassword = QStringLiteral("long notes pw");

// Row i's note: its number, then one letter up to the length, so that no two rows hold the same.
QString longNote(int row, int length) {
    QString note = QStringLiteral("note %1 ").arg(row);
    note += QString(length - note.size(), QLatin1Char('a' + row % 26));
    return note;
}

// A CSV file of that many rows, each an account with a note of that length.
QString writeLongNotesCsv(const TempDir& dir, int rows, int noteLength) {
    QByteArray csv = "name,url,username,password,note,folder\n";
    for (int i = 0; i < rows; ++i)
        csv += QStringLiteral("Row %1,https://row%1.example,user%1,pw-%1,%2,\n")
                   .arg(i)
                   .arg(longNote(i, noteLength))
                   .toUtf8();
    const QString path = dir.file(QStringLiteral("long-notes.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv);
    return path;
}

// The import page's answers: the file, and keep it.
ImportCallbacks importOf(QString path, std::vector<std::string>& calls) {
    return {
        .pickFile = [path, &calls]() -> QCoro::Task<std::optional<PickFileResult>> {
            calls.push_back("pickFile");
            co_return PickFileResult{path};
        },
        .onNoFileSelected = [&calls] { calls.push_back("onNoFileSelected"); },
        .onImported = [&calls] { calls.push_back("onImported"); },
        .onSyncFailure = [&calls] { calls.push_back("onSyncFailure"); },
        .askDeleteImportedFile = [&calls]() -> QCoro::Task<bool> {
            calls.push_back("askDeleteImportedFile");
            co_return false;
        },
        .onFileSystemError = [&calls] { calls.push_back("onFileSystemError"); },
        .onError = [&calls](StoryFailure) { calls.push_back("onError"); },
    };
}

// The notes of the vault's accounts, by name, each name as many times as it is shown.
std::multimap<QString, QString> notesByName(const PersoVaultStateUnlocked& state) {
    std::multimap<QString, QString> notes;
    for (const auto& account : state.internetAccounts) notes.emplace(account->name, account->note.value_or(QString()));
    return notes;
}

// What every row of the import should be on any device: once each, with its whole note.
void expectEveryRowOnce(const PersoVaultStateUnlocked& state, int rows, int noteLength) {
    const std::multimap<QString, QString> notes = notesByName(state);
    EXPECT_EQ(notes.size(), std::size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const QString name = QStringLiteral("Row %1").arg(i);
        ASSERT_EQ(notes.count(name), 1u) << name.toStdString();
        EXPECT_TRUE(notes.find(name)->second == longNote(i, noteLength)) << name.toStdString();
    }
}

// Phone and laptop hold one vault; the laptop joined it as device 2 (given the phone's metadata).
struct PhoneAndLaptop {
    explicit PhoneAndLaptop(SimulatedNetwork& network) : phone(network, "phone"), laptop(network, "laptop") {
        onPhone = phone.createVault("Perso", kLongNotesPassword);
        runTask(onPhone->synchro().launchDeviceSynchro());
        onLaptop = laptop.createVault("Perso");
        auto& content = onLaptop->mutableRawContent();
        content.metadata = onPhone->rawContent()->metadata;
        content.metadata.currentDeviceIndex = 2;
        content.eventQueue.clear();
        runTask(onLaptop->synchro().launchDeviceSynchro());
        phone.env->roots->setCurrentVault(onPhone->publicDescription().index, false);
    }

    // The import through its story while the server cannot be reached: the rows stay queued
    // and are saved.
    void importOffline(const QString& path, int rows) {
        const std::size_t queuedBefore = onPhone->rawContent()->eventQueue.size();
        std::vector<std::string> calls;
        runTask(storyOnImportPressed(phone.env, importOf(path, calls)));
        EXPECT_EQ(calls, (std::vector<std::string>{"pickFile", "onImported", "askDeleteImportedFile"}));
        EXPECT_EQ(onPhone->rawContent()->eventQueue.size(), queuedBefore + std::size_t(rows));
    }

    // The phone restarted and its vault unlocked with its password; the rows are still queued.
    void restartAndUnlock(int rows) {
        const std::int64_t index = onPhone->publicDescription().index;
        const std::size_t queued = onPhone->rawContent()->eventQueue.size();
        onPhone.reset();
        phone.restart();
        onPhone = phone.vault(index);
        ASSERT_EQ(failureClass(onPhone->password().authWithPassword(kLongNotesPassword)), "");
        ASSERT_TRUE(onPhone->rawContent());
        EXPECT_EQ(onPhone->rawContent()->eventQueue.size(), queued);
        ASSERT_GE(queued, std::size_t(rows));
    }

    SimulatedDevice phone, laptop;
    std::shared_ptr<PersoVaultOrchestrator> onPhone, onLaptop;
};

}  // namespace

// Twenty and more queued values over 16 KB once made the saved vault unreadable: the right
// password answered that the vault was corrupted.
TEST(LongValuesAfterRestart, AnOfflineImportOfLongNotesOpensAgainAndReachesTheOtherDeviceOnce) {
    struct Case {
        int rows;
        int noteLength;
    };
    for (const Case c : {Case{21, 20'000}, Case{20, 250'000}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows of " << c.noteLength << " characters");
        TempDir dir;
        SimulatedNetwork network;
        PhoneAndLaptop devices(network);
        const QString syncId = *devices.onPhone->rawContent()->metadata.syncID;
        const std::size_t storedBefore = network.personalServer->eventsOf(syncId).size();

        network.transport.dropConnection(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 1 << 20);
        devices.importOffline(writeLongNotesCsv(dir, c.rows, c.noteLength), c.rows);
        devices.restartAndUnlock(c.rows);
        if (HasFatalFailure()) return;
        expectEveryRowOnce(*devices.onPhone->unlockedState(), c.rows, c.noteLength);

        network.transport.clearFaults();
        runTask(devices.onPhone->synchro().launchDeviceSynchro());
        EXPECT_TRUE(devices.onPhone->rawContent()->eventQueue.empty());
        EXPECT_EQ(network.personalServer->eventsOf(syncId).size(), storedBefore + std::size_t(c.rows));
        runTask(devices.onLaptop->synchro().launchDeviceSynchroThenRefreshState());
        expectEveryRowOnce(*devices.onLaptop->unlockedState(), c.rows, c.noteLength);
    }
}

// The same over HTTP: the development server is down while the rows are imported (nothing
// listens on its port), and back, with what it stored, after the restart.
TEST(LongValuesAfterRestart, OverHttpTheRowsImportedWhileTheServerWasDownReachTheOtherDeviceOnce) {
    constexpr int rows = 21, noteLength = 20'000;
    TempDir dir;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    const QStringList withState{QStringLiteral("--port"), port, QStringLiteral("--state"),
                                dir.file(QStringLiteral("server.json"))};
    SimulatedNetwork network;
    network.persoServerBaseUrl = persoServerBaseUrlFor(QStringLiteral("http://127.0.0.1:") + port);
    LoopbackHttpCompanion companion;
    std::optional<PhoneAndLaptop> devices;
    {
        DevServerProcess server;
        ASSERT_TRUE(server.start(withState));
        devices.emplace(network);
    }
    devices->importOffline(writeLongNotesCsv(dir, rows, noteLength), rows);
    devices->restartAndUnlock(rows);
    if (HasFatalFailure()) return;

    DevServerProcess server;
    ASSERT_TRUE(server.start(withState));
    runTask(devices->onPhone->synchro().launchDeviceSynchro());
    EXPECT_TRUE(devices->onPhone->rawContent()->eventQueue.empty());
    runTask(devices->onLaptop->synchro().launchDeviceSynchroThenRefreshState());
    expectEveryRowOnce(*devices->onLaptop->unlockedState(), rows, noteLength);
}

TEST(LongValuesAfterRestart, AQueueOfAThousandValuesOf100KBOpensAgain) {
    constexpr int values = 1000, length = 100 * 1024;
    SimulatedNetwork network;
    SimulatedDevice device(network);
    auto vault = device.createVault("Perso", kLongNotesPassword);
    const std::int64_t index = vault->publicDescription().index;
    auto& queue = vault->mutableRawContent().eventQueue;
    for (int i = 0; i < values; ++i)
        queue.push_back(SecureCodeCreationEvent{QStringLiteral("1_%1").arg(i), QStringLiteral("Code %1").arg(i),
                                                QStringLiteral("%1").arg(i), QStringLiteral("0_0"),
                                                longNote(i, length)});
    const std::size_t queued = queue.size();
    runTask(vault->file().persist());
    vault.reset();
    device.restart();

    vault = device.vault(index);
    ASSERT_EQ(failureClass(vault->password().authWithPassword(kLongNotesPassword)), "");
    EXPECT_EQ(vault->rawContent()->eventQueue.size(), queued);
    const auto& codes = vault->unlockedState()->secureCodes;
    ASSERT_EQ(codes.size(), std::size_t(values));
    for (const auto& code : codes) {
        const int i = code->code.toInt();
        EXPECT_TRUE(code->note.value_or(QString()) == longNote(i, length)) << i;
    }
}
