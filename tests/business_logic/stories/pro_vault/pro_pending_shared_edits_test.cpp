// Edits not yet uploaded are never lost: a shared vault's queue survives a lock (and reaches
// the server once), and a move across containers carries the edits still queued for the
// element it deletes.
#include "pro_shared_vault_test_support.h"

#include "business_logic/stories/pro_vault/pro_pending_events_store.h"

#include <QFileInfo>

namespace kelvaro::testing {
namespace {

class ProPendingSharedEdits : public ::testing::Test {
protected:
    // The same user on two devices, both holding the shared folder "Team" with one account.
    void SetUp() override {
        laptopVault = laptop.setUpNewUser(kAlice);
        laptop.services()->events.isOnline = [] { return true; };
        runTask(laptopVault->lock());
        laptop.unlockOnline(laptopVault);
        sharedId = runTask(laptopVault->sharing().createSharedFolder(QStringLiteral("Team")));
        runTask(laptopVault->elements().createInternetAccount(
            "Wiki", "me", "wiki-pw", std::nullopt, {"https://wiki.test"}, std::nullopt, stateID(sharedId, "0_0")));
        desktopVault = desktop.enrol(kAlice);
        desktop.unlockOnline(desktopVault);
    }

    int uploads() const { return net.server->requestCount(QStringLiteral("update-shared-vault-data")); }
    bool sharedQueueFileExists() const {
        const auto name = ProPendingEventsStore::sharedFileName(laptopVault->publicDescription().index);
        return QFileInfo::exists(laptop.device.env->files->getFile(name));
    }
    // "name password" of each account of the shared vault, as the other device gets it.
    QStringList teamSeenByDesktop() {
        synchroniseShared(*desktopVault, sharedId);
        QStringList lines;
        for (const auto& account : heldShared(*desktopVault, sharedId)->content().internetAccountList)
            lines << account.name + " " + account.password;
        lines.sort();
        return lines;
    }
    QString idOf(const QString& name) const {
        for (const auto& account : laptopVault->unlockedState()->internetAccounts)
            if (account->name == name) return account->id;
        return {};
    }

    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    ProDevice desktop{net, QStringLiteral("desktop")};
    std::shared_ptr<ProVaultOrchestrator> laptopVault;
    std::shared_ptr<ProVaultOrchestrator> desktopVault;
    std::int64_t sharedId = 0;
};

TEST_F(ProPendingSharedEdits, AnEditQueuedInASharedVaultSurvivesALockAndIsUploadedOnce) {
    const QString wiki = idOf("Wiki");
    net.network.transport.forceStatus(QStringLiteral("update-shared-vault-data"), 500, {}, 1 << 20);
    EXPECT_FALSE(failureClass(laptopVault->elements().createInternetAccount("Mail", "me", "mail-pw", std::nullopt, {},
                                                                            std::nullopt, stateID(sharedId, "0_0")))
                     .empty());
    runTask(laptopVault->elements().editInternetAccountPassword(wiki, "wiki-pw-2"));
    ASSERT_EQ(laptopVault->sharing().sharedVault(sharedId)->pendingEvents().size(), 2u);

    runTask(laptopVault->lock());
    EXPECT_TRUE(sharedQueueFileExists());
    net.network.transport.clearFaults();
    const int before = uploads();
    laptop.unlockOnline(laptopVault);
    EXPECT_EQ(uploads(), before + 1);
    EXPECT_TRUE(laptopVault->sharing().sharedVault(sharedId)->pendingEvents().empty());
    EXPECT_FALSE(sharedQueueFileExists());
    const QStringList expected{"Mail mail-pw", "Wiki wiki-pw-2"};
    EXPECT_EQ(teamSeenByDesktop(), expected);

    // Nothing is offered again by later unlocks.
    runTask(laptopVault->lock());
    laptop.unlockOnline(laptopVault);
    EXPECT_EQ(uploads(), before + 1);
    EXPECT_EQ(teamSeenByDesktop(), expected);
}

// The program quits without a lock (a crash, a power cut) while the server has not taken the
// shared vault's edits: the device kept them, and they reach the server once at the next unlock.
TEST_F(ProPendingSharedEdits, EditsTheServerDidNotTakeSurviveAQuitWithoutALock) {
    const QString wiki = idOf("Wiki");
    const std::int64_t index = laptopVault->publicDescription().index;
    net.network.transport.forceStatus(QStringLiteral("update-shared-vault-data"), 500);
    EXPECT_FALSE(failureClass(laptopVault->elements().editInternetAccountPassword(wiki, "wiki-pw-2", true)).empty());
    // Offline the synchronisation sends nothing at all, and the queue is saved just the same.
    net.unreachable();
    laptop.device.networkState->send({ConnectivityResult::none});
    laptop.services()->events.isOnline = [] { return false; };
    EXPECT_FALSE(failureClass(laptopVault->elements().createInternetAccount("Mail", "me", "mail-pw", std::nullopt, {},
                                                                            std::nullopt, stateID(sharedId, "0_0")))
                     .empty());
    EXPECT_TRUE(sharedQueueFileExists());

    laptop.restart();
    net.reachable();
    laptop.device.networkState->send({ConnectivityResult::wifi});
    laptopVault = laptop.vault(index);
    laptop.services()->events.isOnline = [] { return true; };
    const int before = uploads();
    laptop.unlockOnline(laptopVault);
    EXPECT_EQ(uploads(), before + 1);
    EXPECT_FALSE(sharedQueueFileExists());
    EXPECT_EQ(teamSeenByDesktop(), (QStringList{"Mail mail-pw", "Wiki wiki-pw-2"}));
}

TEST_F(ProPendingSharedEdits, ALockDuringTheUploadDoesNotOfferTheUploadedEditsAgain) {
    runTask(laptopVault->elements().editInternetAccountName(idOf("Wiki"), "Wiki 2"));
    auto& transport = net.network.transport;
    transport.delay(QStringLiteral("update-shared-vault-data"), std::chrono::seconds(1));
    const auto sent = [&] { return transport.exchangesTo(QStringLiteral("update-shared-vault-data")).size(); };
    const auto before = sent();
    auto sync = laptopVault->synchro()._launchProSharedVaultSynchro(sharedId);
    ASSERT_TRUE(spinUntil([&] { return sent() > before; }));
    auto locking = laptopVault->lock();
    net.network.timers->advance(std::chrono::seconds(1));
    runTask(std::move(sync));
    runTask(std::move(locking));
    EXPECT_FALSE(sharedQueueFileExists());

    const int after = uploads();
    laptop.unlockOnline(laptopVault);
    EXPECT_EQ(uploads(), after);
    EXPECT_EQ(teamSeenByDesktop(), QStringList{"Wiki 2 wiki-pw"});
}

TEST_F(ProPendingSharedEdits, AMoveAcrossContainersCarriesTheEditsStillQueued) {
    runTask(
        laptopVault->elements().createInternetAccount("Mail", "me", "mail-pw", std::nullopt, {}, std::nullopt, "0_0"));
    const QString mail = idOf("Mail");
    const QString wiki = idOf("Wiki");
    // Queued only: neither container is synchronised before the moves.
    runTask(laptopVault->elements().editInternetAccountPassword(mail, "mail-pw-2"));
    runTask(laptopVault->elements().editInternetAccountName(wiki, "Wiki 2"));

    runTask(laptopVault->elements().moveInternetAccount(mail, stateID(sharedId, "0_0"), true));
    runTask(laptopVault->elements().moveInternetAccount(wiki, "0_0", true));
    runTask(laptopVault->synchro().launchFullSynchro());

    EXPECT_EQ(teamSeenByDesktop(), QStringList{"Mail mail-pw-2"});
    runTask(desktopVault->synchro().launchFullSynchro());
    QStringList own;
    for (const auto& account : desktopVault->unlockedState()->internetAccounts)
        if (!ElementIDX::isShared(account->id)) own << account->name + " " + account->password;
    EXPECT_EQ(own, QStringList{"Wiki 2 wiki-pw"});
}

}  // namespace
}  // namespace kelvaro::testing
