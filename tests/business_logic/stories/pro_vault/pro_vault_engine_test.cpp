// Pro vaults end to end on simulated devices against the in-memory pro server: unlocks online
// and from the offline copy, edits that survive a lock and a restart while the server is out
// of reach, concurrent devices that merge, and what a server's refusal removes.
#include "pro_vault_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "foundation/sync_lock.h"

#include <algorithm>
#include <array>

namespace kelvaro::testing {
namespace {

QCoro::Task<void> nothing() {
    co_return;
}

KelvaroEvent renaming(const QString& id, const QString& name, int day) {
    InternetAccountNameEditionEvent event;
    event.elId = id;
    event.name = name;
    event.date = DateTime::local(2026, 2, day, 9, 0, 0);
    return event;
}

KelvaroEvent folder(const QString& id, const QString& name) {
    return FolderCreationEvent{id, name, "0_0"};
}

KelvaroEvent accountIn(const QString& id, const QString& parent, const QString& password) {
    auto event = std::get<InternetAccountCreationEvent>(accountCreation(id, password).variant());
    event.parentID = parent;
    return event;
}

// Queues the creation of an account under the next id of the vault; gives the id.
QString createAccount(ProVaultOrchestrator& vault, const QString& password) {
    const QString id = vault.mutableRawContent().nextElementID();
    vault.queueEvent(accountCreation(id, password));
    return id;
}

// The account names the server holds for the user, read by a fresh online unlock elsewhere.
class ProVaultEngineTest : public ::testing::Test {
protected:
    ProNetwork net;
};

TEST_F(ProVaultEngineTest, AnOfflineEditSurvivesLockAndRestartAndReachesTheServerOnce) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto vault = laptop.setUpNewUser(kAlice);
    const std::int64_t index = vault->publicDescription().index;
    ASSERT_TRUE(vault->isUnlocked());
    runTask(vault->lock());

    // Online: the unlock writes the offline copy; an edit is uploaded.
    laptop.unlockOnline(vault);
    EXPECT_TRUE(laptop.hasOfflineCache(index));
    const QString online = createAccount(*vault, QStringLiteral("pw-online"));
    runTask(vault->synchro().launchProVaultSynchroThenRefreshState());
    EXPECT_TRUE(vault->pendingEvents().empty());
    runTask(vault->lock());
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_TRUE(accountNames(*vault).empty());

    // Offline: opened from the copy, an edit stays queued through a lock and a restart.
    net.unreachable();
    EXPECT_TRUE(laptop.unlockOffline(vault).empty());
    EXPECT_TRUE(vault->allowedOffline());
    EXPECT_EQ(accountNames(*vault).count(online), 1u);
    const QString offline = createAccount(*vault, QStringLiteral("pw-offline"));
    EXPECT_FALSE(failureClass(vault->synchro().launchProVaultSynchroThenRefreshState()).empty());
    EXPECT_EQ(vault->pendingEvents().size(), 1u);
    EXPECT_EQ(accountNames(*vault).count(offline), 1u);  // folded for the screens already
    runTask(vault->lock());
    laptop.restart();
    vault = laptop.vault(index);

    // The saved queue opens only with the master password.
    const QString saved = *readTextIfExists(laptop.device.env->files->getFile(ProPendingEventsStore::fileName(index)));
    EXPECT_FALSE(saved.contains(QStringLiteral("pw-offline")));
    EXPECT_FALSE(saved.contains(QStringLiteral("createInternetAccount")));

    net.reachable();
    laptop.unlockOnline(vault);
    EXPECT_TRUE(vault->pendingEvents().empty());
    EXPECT_FALSE(QFile::exists(laptop.device.env->files->getFile(ProPendingEventsStore::fileName(index))));
    runTask(vault->lock());

    // Another device sees both edits, each once.
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto other = desktop.enrol(kAlice);
    desktop.unlockOnline(other);
    const auto names = accountNames(*other);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.count(online), 1u);
    EXPECT_EQ(names.count(offline), 1u);
    // The two edits, and the second device's unlock putting its password-backup key in.
    EXPECT_EQ(net.server->requestCount(QStringLiteral("update-vault-data")), 3);
}

TEST_F(ProVaultEngineTest, AnUnlockShowsTheEditsAnEarlierSessionLeftQueued) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto vault = laptop.setUpNewUser(kAlice);
    const std::int64_t index = vault->publicDescription().index;
    runTask(vault->lock());
    laptop.unlockOnline(vault);
    const QString kept = createAccount(*vault, QStringLiteral("pw-kept"));
    runTask(vault->synchro().launchProVaultSynchroThenRefreshState());
    runTask(vault->lock());

    net.unreachable();
    EXPECT_TRUE(laptop.unlockOffline(vault).empty());
    const QString queued = createAccount(*vault, QStringLiteral("pw-queued"));
    EXPECT_FALSE(failureClass(vault->synchro().launchProVaultSynchroThenRefreshState()).empty());
    runTask(vault->lock());
    laptop.restart();
    vault = laptop.vault(index);

    // The copy the opening reads predates the queued edit: what is shown holds it all the same.
    EXPECT_TRUE(laptop.unlockOffline(vault).empty());
    const auto names = accountNames(*vault);
    EXPECT_EQ(names.count(kept), 1u);
    EXPECT_EQ(names.count(queued), 1u);
    EXPECT_EQ(vault->pendingEvents().size(), 1u);
}

TEST_F(ProVaultEngineTest, ConcurrentDevicesMergeWithRenumberedCreationsAndConverge) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto a = laptop.setUpNewUser(kAlice);
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto b = desktop.enrol(kAlice);
    desktop.unlockOnline(b);

    // Both devices create elements from the same counter.
    const QString fromB = createAccount(*b, QStringLiteral("pw-b"));
    runTask(b->synchro().launchProVaultSynchroThenRefreshState());
    const std::int64_t serverCounter = b->rawContent().lastElementIndex;

    const QString folderId = a->mutableRawContent().nextElementID();
    const QString accountId = a->mutableRawContent().nextElementID();
    EXPECT_EQ(folderId, fromB);  // the same number on both devices
    a->queueEvent(folder(folderId, QStringLiteral("Team")));
    a->queueEvent(accountIn(accountId, folderId, QStringLiteral("pw-a")));
    a->queueEvent(renaming(accountId, QStringLiteral("Renamed"), 1));

    // The upload is outdated; while the merged copy is being uploaded, the user renames the
    // account again under the id the screens still show.
    auto& transport = net.network.transport;
    const auto before = transport.exchangesTo("update-vault-data").size();
    transport.delay("update-vault-data", std::chrono::seconds(1), 2);
    auto sync = a->synchro().launchProVaultSynchroThenRefreshState();
    ASSERT_TRUE(spinUntil([&] { return transport.exchangesTo("update-vault-data").size() == before + 1; }));
    net.network.timers->advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return transport.exchangesTo("update-vault-data").size() == before + 2; }));
    a->queueEvent(renaming(accountId, QStringLiteral("Renamed during upload"), 2));
    net.network.timers->advance(std::chrono::seconds(1));
    runTask(std::move(sync));

    // Creations took the numbers after the server's counter; the later events followed.
    const QString newFolder = QString::number(serverCounter + 1);
    const QString newAccount = QString::number(serverCounter + 2);
    const auto& merged = a->rawContent();
    EXPECT_EQ(merged.lastElementIndex, serverCounter + 2);
    ASSERT_EQ(merged.internetAccountList.size(), 2u);
    EXPECT_EQ(merged.internetAccountList[1].id, newAccount);
    EXPECT_EQ(merged.internetAccountList[1].parentID, newFolder);
    EXPECT_EQ(merged.internetAccountList[1].name, QStringLiteral("Renamed"));
    ASSERT_EQ(a->pendingEvents().size(), 1u);  // only the event the upload did not hold
    EXPECT_EQ(a->mutableRawContent().nextElementID(), QString::number(serverCounter + 3));

    runTask(a->synchro().launchProVaultSynchroThenRefreshState());
    EXPECT_TRUE(a->pendingEvents().empty());
    runTask(b->synchro().launchFullSynchro());  // nothing queued: adopts the server's newer copy
    const auto names = accountNames(*b);
    EXPECT_EQ(names, accountNames(*a));
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.at(newAccount), QStringLiteral("Renamed during upload"));
    EXPECT_EQ(names.at(fromB), QStringLiteral("Account ") + fromB);
}

TEST_F(ProVaultEngineTest, ARefusalOfOfflineUseDeletesTheCopy) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto vault = laptop.setUpNewUser(kAlice);
    const std::int64_t index = vault->publicDescription().index;
    runTask(vault->lock());
    laptop.unlockOnline(vault);
    ASSERT_TRUE(laptop.hasOfflineCache(index));

    // The company forbids offline use: the next answer read deletes the copy.
    net.server->settings.allowedOffline = false;
    runTask(vault->lock());
    laptop.unlockOnline(vault);
    EXPECT_FALSE(laptop.hasOfflineCache(index));
    EXPECT_FALSE(vault->allowedOffline());
}

TEST_F(ProVaultEngineTest, AnAdminRevocationMetOnAnUploadKeepsTheQueueUntilTheNextReadOfTheVault) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto a = laptop.setUpNewUser(kAlice);
    const std::int64_t index = a->publicDescription().index;
    runTask(a->lock());
    laptop.unlockOnline(a);
    ASSERT_TRUE(laptop.hasOfflineCache(index));
    laptop.device.env->roots->setCurrentVault(index, true);
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto b = desktop.enrol(kAlice);
    desktop.unlockOnline(b);

    // An administrator revokes the laptop: its upload is refused with the reason, and the vault,
    // its queue and its offline copy stay as they were.
    net.server->revokeDevice(QStringLiteral("laptop"));
    net.server->expireSessions();
    const QString fromA = createAccount(*a, QStringLiteral("pw-a"));
    const QString stampBefore = *net.server->lastUpdatedAtOf(kAlice);
    EXPECT_EQ(failureClass(a->synchro().launchFullSynchro()), "RevokedByAdminException");
    EXPECT_EQ(*net.server->lastUpdatedAtOf(kAlice), stampBefore);
    EXPECT_TRUE(a->isUnlocked());
    EXPECT_EQ(a->pendingEvents().size(), 1u);
    EXPECT_EQ(accountNames(*a).count(fromA), 1u);
    EXPECT_TRUE(laptop.hasOfflineCache(index));
    EXPECT_TRUE(laptop.device.env->roots->currentVault.value().has_value());
    EXPECT_FALSE(laptop.device.env->syncLock->isHeld());

    // The other device goes on and never sees the refused account.
    const QString fromB = createAccount(*b, QStringLiteral("pw-b"));
    runTask(b->synchro().launchFullSynchro());
    const auto names = accountNames(*b);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count(fromB), 1u);

    // The next read of the vault data meets the revocation: the offline copy goes, the vault
    // stays listed.
    runTask(a->lock());
    a->password().setMasterPassword(kMasterPassword);
    EXPECT_EQ(failureClass(a->synchro().initVaultData(true)), "RevokedByAdminException");
    EXPECT_FALSE(a->isUnlocked());
    EXPECT_FALSE(laptop.hasOfflineCache(index));
    EXPECT_TRUE(laptop.device.env->vaultListOrchestrator->proVault(index));
    EXPECT_FALSE(laptop.device.env->syncLock->isHeld());
}

TEST_F(ProVaultEngineTest, ARevocationDuringAMergeRemovesTheVaultWithoutWaitingForItself) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto a = laptop.setUpNewUser(kAlice);
    const std::int64_t index = a->publicDescription().index;
    runTask(a->lock());
    laptop.unlockOnline(a);
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto b = desktop.enrol(kAlice);
    desktop.unlockOnline(b);
    createAccount(*b, QStringLiteral("pw-b"));
    runTask(b->synchro().launchProVaultSynchroThenRefreshState());

    auto callbacks = std::make_shared<int>(0);
    laptop.services()->onProVaultRevokedUIEffect = [callbacks] {
        ++*callbacks;
        return nothing();
    };
    createAccount(*a, QStringLiteral("pw-a"));
    net.network.transport.forceStatus(RequestTarget::under(QUrl(kProUrl), QStringLiteral("get-vault-data")), 403,
                                      QStringLiteral(R"({"error":"revoked"})"));
    EXPECT_EQ(failureClass(a->synchro().launchFullSynchro()), "ProDeviceRevokedException");
    EXPECT_EQ(*callbacks, 1);
    EXPECT_FALSE(a->isUnlocked());
    EXPECT_TRUE(a->pendingEvents().empty());
    EXPECT_TRUE(a->sharedVaultOrchestrators().empty());
    EXPECT_FALSE(a->checkPassword(kMasterPassword));
    EXPECT_FALSE(laptop.device.env->vaultListOrchestrator->proVault(index));
    EXPECT_FALSE(laptop.device.env->files->hasFileStartingWith(vaultFileStem(index) + QLatin1Char('.')));
    // The synchronisation lock is free again.
    EXPECT_FALSE(laptop.device.env->syncLock->isHeld());
}

TEST_F(ProVaultEngineTest, ADeviceRevokedBeforeItsUploadKeepsItsQueueUntilTheNextReadOfTheVault) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto a = laptop.setUpNewUser(kAlice);
    const std::int64_t index = a->publicDescription().index;
    runTask(a->lock());
    laptop.unlockOnline(a);
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto b = desktop.enrol(kAlice);
    desktop.unlockOnline(b);
    const QString fromB = createAccount(*b, QStringLiteral("pw-b"));
    runTask(b->synchro().launchProVaultSynchroThenRefreshState());

    // The laptop read the vault before the desktop revoked it; its upload is refused.
    auto callbacks = std::make_shared<int>(0);
    laptop.services()->onProVaultRevokedUIEffect = [callbacks] {
        ++*callbacks;
        return nothing();
    };
    runTask(b->revokeDeviceAuthenticated(QStringLiteral("laptop")));
    const QString fromA = createAccount(*a, QStringLiteral("pw-a"));
    const QString stampBefore = *net.server->lastUpdatedAtOf(kAlice);
    EXPECT_EQ(failureClass(a->synchro().launchFullSynchro()), "ProDeviceRevokedException");
    EXPECT_EQ(*net.server->lastUpdatedAtOf(kAlice), stampBefore);
    EXPECT_TRUE(a->isUnlocked());
    EXPECT_EQ(a->pendingEvents().size(), 1u);
    EXPECT_EQ(accountNames(*a).count(fromA), 1u);
    EXPECT_TRUE(laptop.device.env->vaultListOrchestrator->proVault(index));
    EXPECT_EQ(*callbacks, 0);

    // Trying again changes nothing on either side.
    EXPECT_EQ(failureClass(a->synchro().launchFullSynchro()), "ProDeviceRevokedException");
    EXPECT_EQ(a->pendingEvents().size(), 1u);
    runTask(b->synchro().launchFullSynchro());
    const auto names = accountNames(*b);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count(fromB), 1u);

    // The next read of the vault data meets the revocation: the vault leaves this device.
    runTask(a->lock());
    a->password().setMasterPassword(kMasterPassword);
    EXPECT_EQ(failureClass(a->synchro().initVaultData(true)), "ProDeviceRevokedException");
    EXPECT_FALSE(a->isUnlocked());
    EXPECT_TRUE(a->pendingEvents().empty());
    EXPECT_FALSE(laptop.device.env->vaultListOrchestrator->proVault(index));
    EXPECT_FALSE(laptop.device.env->files->hasFileStartingWith(vaultFileStem(index) + QLatin1Char('.')));
    EXPECT_FALSE(laptop.device.env->syncLock->isHeld());
}

TEST_F(ProVaultEngineTest, TheUploadedFiguresCountReusedPasswordsAsTheVaultShowsThem) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto vault = laptop.setUpNewUser(kAlice);
    const QString first = createAccount(*vault, QStringLiteral("reused-Pw-1"));
    createAccount(*vault, QStringLiteral("reused-Pw-1"));
    createAccount(*vault, QStringLiteral("alone-Pw-2"));
    createAccount(*vault, QString());
    runTask(vault->synchro().launchProVaultSynchroThenRefreshState());
    ASSERT_EQ(vault->getPasswordOccurencesCount(QStringLiteral("reused-Pw-1")), 2);

    const auto lastUploadedFigures = [this] {
        return kelvaro::testing::lastUploadedFigures(*net.server, QStringLiteral("update-vault-data"));
    };
    vault->queueEvent(renaming(first, QStringLiteral("Renamed"), 3));
    runTask(vault->synchro().launchProVaultSynchroThenRefreshState());
    EXPECT_EQ(lastUploadedFigures(), (std::array<std::int64_t, 3>{4, 2, 1}));

    // A merge uploads the figures of the copy it uploads, the other device's account included.
    ProDevice desktop(net, QStringLiteral("desktop"));
    auto other = desktop.enrol(kAlice);
    desktop.unlockOnline(other);
    createAccount(*other, QStringLiteral("desk-Pw-3"));
    runTask(other->synchro().launchProVaultSynchroThenRefreshState());
    vault->queueEvent(renaming(first, QStringLiteral("Renamed again"), 4));
    runTask(vault->synchro().launchProVaultSynchroThenRefreshState());
    ASSERT_EQ(vault->rawContent().internetAccountList.size(), 5u);
    EXPECT_EQ(lastUploadedFigures(), (std::array<std::int64_t, 3>{5, 2, 1}));
}

TEST_F(ProVaultEngineTest, ALockedVaultNeitherUploadsNorForgetsAndALockDuringAnUploadWritesNothing) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto vault = laptop.setUpNewUser(kAlice);
    const std::int64_t index = vault->publicDescription().index;
    createAccount(*vault, QStringLiteral("pw"));

    // The lock comes while the upload is in flight: the content and password go at once, the
    // answer changes nothing in memory, and the server's copy is not offered again later.
    net.network.transport.delay("update-vault-data", std::chrono::seconds(1));
    auto sync = vault->synchro().launchProVaultSynchroThenRefreshState();
    ASSERT_TRUE(spinUntil([&] { return net.network.transport.exchangesTo("update-vault-data").size() == 1; }));
    auto lock = vault->lock();
    net.network.timers->advance(std::chrono::seconds(1));
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_FALSE(vault->checkPassword(kMasterPassword));
    runTask(std::move(sync));
    runTask(std::move(lock));
    EXPECT_FALSE(vault->isUnlocked());
    const auto uploads = net.server->requestCount(QStringLiteral("update-vault-data"));
    runTask(vault->synchro().launchFullSynchro());
    EXPECT_EQ(net.server->requestCount(QStringLiteral("update-vault-data")), uploads);

    laptop.unlockOnline(vault);
    EXPECT_TRUE(vault->pendingEvents().empty());
    EXPECT_EQ(accountNames(*vault).size(), 1u);
    EXPECT_EQ(net.server->requestCount(QStringLiteral("update-vault-data")), uploads);
    EXPECT_FALSE(QFile::exists(laptop.device.env->files->getFile(ProPendingEventsStore::fileName(index))));
}

}  // namespace
}  // namespace kelvaro::testing
