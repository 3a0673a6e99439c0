#pragma once
// A personal vault of many accounts in folders, shared by two simulated devices over the tests'
// in-memory fake servers (Argon2 at the tests' small limits), and what the screens of a device
// show of it, read as the credential list reads it. For the benches that time or weigh a whole
// device; they link the tests' support library.

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "foundation/background_threads.h"
#include "foundation/next_turn.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

namespace kelvaro::bench {

inline constexpr int kFolders = 500;
inline const QString kPassword = QStringLiteral("correct horse battery");

// Until no worker of the pool is busy. Its threads stay, as in the program (the pool's
// waitForDone() would end them, and the next operation timed would start them again on the UI
// thread, which the program does once per run).
inline void waitForIdleWorkers(QThreadPool& pool) {
    while (pool.activeThreadCount() > 0) QThread::msleep(1);
}

inline DateTime benchDate() {
    return DateTime::local(2024, 3, 5, 14, 7, 9);
}

inline QString folderId(int i) {
    return QStringLiteral("1_f%1").arg(i);
}

inline QString accountId(int i) {
    return QStringLiteral("1_a%1").arg(i);
}

// Five folders under each folder of the root.
inline KelvaroEvent folderCreation(int i) {
    return FolderCreationEvent{folderId(i), QStringLiteral("Folder %1").arg(i),
                               i % 5 == 0 ? QStringLiteral("0_0") : folderId(i - i % 5)};
}

inline KelvaroEvent accountCreation(const QString& id, int i, const QString& folder) {
    return InternetAccountCreationEvent{id,
                                        QStringLiteral("Account %1 of the site").arg(i),
                                        {QStringLiteral("https://site%1.example.com/login").arg(i)},
                                        QStringLiteral("user%1@mail.example").arg(i),
                                        QStringLiteral("Tr0ub4dor&%1-horse").arg(i * 7919),
                                        std::nullopt,
                                        std::nullopt,
                                        folder,
                                        benchDate()};
}

// What the screens of one device show.
struct Screens {
    testing::SimulatedDevice& device;

    std::size_t rows() const {
        const auto& trees = *device.env->folderTreeStates;
        return credentialListRows(*trees.filteredCredentials.value(), trees.searchState.value(), {}).size();
    }
    std::size_t listed() const { return device.env->vaultListStates->internetAccountListState.value().size(); }
    int weighed() const {
        auto& lists = *device.env->vaultListStates;
        return lists.useAccountCount(AggStrength::green, nullptr) +
               lists.useAccountCount(AggStrength::orange, nullptr) + lists.useAccountCount(AggStrength::red, nullptr);
    }
    // Every strength shown, and no worker left that competes with what is timed next.
    void settle(int accounts) const {
        while (weighed() < accounts) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        waitForIdleWorkers(backgroundPool());
        QCoreApplication::processEvents();
    }
    void search(const QString& text) const { device.env->folderTreeStates->setSearch(text); }
};

// The vault opened with the password, then shown as the device's current vault in the next turn
// of the loop, as the unlock story leaves it.
inline QCoro::Task<void> unlockAndShow(std::shared_ptr<PersoVaultOrchestrator> vault,
                                       std::shared_ptr<DeviceEnvironment> env, std::int64_t index) {
    co_await vault->password().authWithPassword(kPassword);
    co_await nextTurn();
    env->roots->setCurrentVault(index, false);
}

// The device built again over a copy of another device's files, as a program started on them:
// false when a file could not be copied.
inline bool restartOnFilesOf(testing::SimulatedDevice& device, const QString& directory) {
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = device.dir.file(QDir(directory).relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        QFile::remove(to);
        if (!QFile::copy(from, to)) return false;
    }
    device.restart();
    return true;
}

// Two devices of one personal vault of 500 folders (none when there are no accounts) and the
// given accounts: A writes, B is the device whose screens are looked at, with the vault open and
// shown as its current one.
struct PersoVault {
    testing::SimulatedNetwork network;
    testing::SimulatedDevice a{network, QStringLiteral("a")}, b{network, QStringLiteral("b")};
    std::shared_ptr<PersoVaultOrchestrator> onA, onB;
    Screens screens{b};
    const int accounts;

    explicit PersoVault(int accountCount) : accounts(accountCount) {
        onA = a.createVault(QStringLiteral("Perso"), kPassword);
        auto& queue = onA->mutableRawContent().eventQueue;
        const int folders = accounts > 0 ? kFolders : 0;
        for (int i = 0; i < folders; ++i) queue.push_back(folderCreation(i));
        for (int i = 0; i < accounts; ++i) queue.push_back(accountCreation(accountId(i), i, folderId(i % folders)));
        testing::runTask(onA->synchro().launchDeviceSynchro());
        onB = b.createVault(QStringLiteral("Perso"), kPassword);
        onB->mutableRawContent().metadata = onA->rawContent()->metadata;
        onB->mutableRawContent().metadata.currentDeviceIndex = 2;
        testing::runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
        b.env->roots->setCurrentVault(onB->publicDescription().index, false);
        screens.rows();
        screens.settle(accounts);
    }

    // B's vault opened and shown again as the current vault: a lock takes the vault away from
    // the screens.
    QCoro::Task<void> unlock() { return unlockAndShow(onB, b.env, onB->publicDescription().index); }

    // B's vault locked, its content gone and no worker left.
    void lock() {
        onB->lock();
        while (onB->rawContent()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        waitForIdleWorkers(backgroundPool());
    }
};

}  // namespace kelvaro::bench
