#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"

#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"

#include <QDir>
#include <QFile>

#include <map>

using namespace kelvaro;
using namespace kelvaro::testing;

TEST_F(TwoUsers, AFolderSharedWithAContactIsEditedByBothOnceTheContactIsOwner) {
    const auto [xShared, yShared] = shareFolderWithY();

    // Y sees the account under its own prefix, as a reader, and X's creator name.
    const QStringList yAccounts = accountsOf(*y->unlockedState());
    ASSERT_EQ(yAccounts.size(), 1);
    EXPECT_TRUE(yAccounts.front().startsWith(yShared + "/1_1_"));
    EXPECT_TRUE(yAccounts.front().endsWith(" Mail " + yShared + "/0_0"));
    const QString yAccountId = yAccounts.front().section(' ', 0, 0);
    EXPECT_EQ(y->elements().accessLevel(yAccountId), AccessLevel::ReaderAccess);
    EXPECT_EQ(y->sharing().sharedVaultMyRecipientIndex(yAccountId), 2);
    const auto* dto = y->unlockedState()->sharedVaults.find(yShared);
    ASSERT_NE(dto, nullptr);
    EXPECT_EQ((*dto)->name, "Work");
    EXPECT_EQ((*dto)->recipients.size(), 2u);
    // X's folder is gone from X's own vault: the account lives in the shared vault only.
    EXPECT_EQ(accountsOf(*x->unlockedState()).size(), 1);
    EXPECT_TRUE(accountsOf(*x->unlockedState()).front().startsWith(xShared + "/"));

    // A reader's rename is refused before any server call.
    network.transport.clearExchanges();
    EXPECT_EQ(failureClass(y->folders().editFolderName(yShared + "/0_0", "Mine")),
              "std: You must be owner to rename a shared vault.");
    EXPECT_EQ(failureClass(y->sharing().addRecipientOwnershipOnSharedVault(yShared + "/0_0", 2)),
              "std: You must be owner to change the owners of a shared vault.");
    EXPECT_EQ(failureClass(y->sharing().inviteConfirmedTrustedContactToShareVault(yShared + "/0_0", relationshipId)),
              "std: You must be owner to invite a recipient.");
    EXPECT_EQ(failureClass(y->elements().editInternetAccountName(yAccountId, "Mine")),
              "std: Your access level does not allow editing an element.");
    EXPECT_EQ(failureClass(y->folders().createFolder("Mine", yShared + "/0_0")),
              "std: Your access level does not allow adding an element.");
    EXPECT_TRUE(network.transport.exchanges().empty());

    // X promotes Y; Y edits; X sees it.
    runTask(x->sharing().addRecipientOwnershipOnSharedVault(xShared + "/0_0", 2));
    EXPECT_TRUE(fullSynchro(*y).empty());
    EXPECT_EQ(y->elements().accessLevel(yAccountId), AccessLevel::OwnerAccess);
    EXPECT_EQ(x->sharing().getRecipientAccessLevel(xShared + "/0_0", 2), AccessLevel::OwnerAccess);
    runTask(y->elements().editInternetAccountName(yAccountId, "Mail (team)"));
    EXPECT_TRUE(fullSynchro(*y).empty());
    EXPECT_TRUE(fullSynchro(*x).empty());
    EXPECT_EQ(accountsOf(*x->unlockedState()),
              QStringList{xShared + "/" + yAccountId.section('/', 1) + " Mail (team) " + xShared + "/0_0"});

    // Y leaves: gone at once on Y's side, and from X's recipients after X's synchronisation.
    runTask(
        y->sharing().removeRecipientFromSharedVault(yAccountId, y->sharing().sharedVaultMyRecipientIndex(yAccountId)));
    EXPECT_TRUE(y->sharing().sharedVaultOrchestrators.empty());
    EXPECT_TRUE(accountsOf(*y->unlockedState()).isEmpty());
    EXPECT_TRUE(fullSynchro(*x).empty());
    EXPECT_EQ((*x->unlockedState()->sharedVaults.find(xShared))->recipients.size(), 1u);
    EXPECT_EQ(network.personalServer->sharedVaultMembers(std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(
                                                             x->sharing().sharedVaultOrchestrators.back().second)
                                                             ->place()
                                                             .serverId),
              QStringList{syncIdOf(*x)});
    // Y's next synchronisation acknowledges and deletes the local copy.
    EXPECT_TRUE(fullSynchro(*y).empty());
    EXPECT_FALSE(runTask(deviceY.env->persoSharedVaultPersistor->hasFile(y->publicDescription().index, yShared)));
    EXPECT_TRUE(deviceX.reporter->reports.empty());
    EXPECT_TRUE(deviceY.reporter->reports.empty());
}

TEST_F(TwoUsers, DeletingForAllRemovesTheContactsCopyAtItsNextSynchronisation) {
    const auto [xShared, yShared] = shareFolderWithY();
    // A reader may not delete for all.
    EXPECT_EQ(failureClass(y->sharing().deleteSharedVaultForAllRecipients(yShared + "/0_0")),
              "std: You must be owner to revoke recipients from a vault.");
    EXPECT_EQ(y->sharing().sharedVaultOrchestrators.size(), 1u);

    runTask(x->sharing().deleteSharedVaultForAllRecipients(xShared + "/0_0"));
    EXPECT_TRUE(x->sharing().sharedVaultOrchestrators.empty());
    EXPECT_TRUE(accountsOf(*x->unlockedState()).isEmpty());
    EXPECT_FALSE(runTask(deviceX.env->persoSharedVaultPersistor->hasFile(x->publicDescription().index, xShared)));

    EXPECT_TRUE(fullSynchro(*y).empty());
    EXPECT_TRUE(y->sharing().sharedVaultOrchestrators.empty());
    EXPECT_TRUE(accountsOf(*y->unlockedState()).isEmpty());
    EXPECT_FALSE(y->unlockedState()->sharedVaults.contains(yShared));
    EXPECT_FALSE(runTask(deviceY.env->persoSharedVaultPersistor->hasFile(y->publicDescription().index, yShared)));
    // The drop reached Y's log; later synchronisations stay quiet and register nothing again.
    const int acknowledgements = callsTo("acknowledge-shared-vault-revocation");
    EXPECT_TRUE(fullSynchro(*y).empty());
    EXPECT_TRUE(y->sharing().sharedVaultOrchestrators.empty());
    EXPECT_EQ(callsTo("acknowledge-shared-vault-revocation"), acknowledgements);
    EXPECT_TRUE(deviceY.reporter->reports.empty());
}

TEST_F(TwoUsers, AnInvitationWaitsForTheContactsConfirmation) {
    const QString shared = runTask(x->sharing().createSharedVault(QString("Team"), "Xavier"));
    x->contacts().trustedContacts().push_back({"pending-relationship", "Zoe", contactKey, std::nullopt});
    network.transport.clearExchanges();
    EXPECT_FALSE(
        runTask(x->sharing().inviteConfirmedTrustedContactToShareVault(shared + "/0_0", "pending-relationship")));
    EXPECT_TRUE(network.transport.exchanges().empty());
    EXPECT_EQ(failureClass(x->sharing().inviteConfirmedTrustedContactToShareVault(shared + "/0_0", "nobody")),
              "std: no trusted contact has that relationship id");
    EXPECT_EQ((*x->unlockedState()->sharedVaults.find(shared))->recipients.size(), 1u);
}

// An invitation whose message to the contact did not go keeps its queued recipient, and that
// recipient's index: the next contact invited takes the one after it, not the same.
TEST_F(TwoUsers, ARecipientQueuedByAFailedInvitationKeepsItsIndex) {
    const QString shared = runTask(x->sharing().createSharedVault(QString("Team"), "Xavier"));
    x->contacts().trustedContacts().push_back({"zoe-relationship", "Zoe", contactKey, QString("zoe-vault")});
    network.transport.forceStatus("send-message-to-trusted-contact", 500);
    EXPECT_FALSE(
        failureClass(x->sharing().inviteConfirmedTrustedContactToShareVault(shared + "/0_0", "zoe-relationship"))
            .empty());
    EXPECT_TRUE(runTask(x->sharing().inviteConfirmedTrustedContactToShareVault(shared + "/0_0", relationshipId)));
    QStringList recipients;
    for (const auto& r : x->sharing().persoSharedVault(shared + "/0_0")->recipients())
        recipients << QString::number(r.idx) + " " + r.name;
    EXPECT_EQ(recipients, (QStringList{"1 Xavier", "2 Zoe", "3 Yvonne"}));
}

// Within one tick of the clock, Y renames the shared account "Bob" and X renames it "Bob",
// "Robert", "Bob": the shared log ends with X's last choice, which both show.
TEST_F(TwoUsers, RenamesOfASharedAccountAtTheSameDateEndOnTheLastOne) {
    const auto [xShared, yShared] = shareFolderWithY();
    runTask(x->sharing().addRecipientOwnershipOnSharedVault(xShared + "/0_0", 2));
    EXPECT_TRUE(fullSynchro(*y).empty());
    const QString yAccount = y->unlockedState()->internetAccounts.front()->id;
    const QString xAccount = x->unlockedState()->internetAccounts.front()->id;

    runTask(y->elements().editInternetAccountName(yAccount, "Bob"));
    EXPECT_TRUE(fullSynchro(*y).empty());
    for (const char* name : {"Bob", "Robert", "Bob"}) runTask(x->elements().editInternetAccountName(xAccount, name));
    EXPECT_TRUE(fullSynchro(*x).empty());
    EXPECT_TRUE(fullSynchro(*y).empty());

    EXPECT_EQ(x->sharing()._allSharedVaultEvents(xShared), y->sharing()._allSharedVaultEvents(yShared));
    EXPECT_EQ(x->unlockedState()->internetAccounts.front()->name, "Bob");
    EXPECT_EQ(y->unlockedState()->internetAccounts.front()->name, "Bob");
}

// X puts back an older copy of the folder of its device (without account A of the shared
// vault) and, offline, adds B there: B goes out under an id of its own and both keep theirs.
TEST_F(TwoUsers, AnOlderFolderOfTheDeviceNeverGivesASharedIdAgain) {
    const auto [xShared, yShared] = shareFolderWithY();
    const QDir folder(deviceX.dir.path());
    std::map<QString, QByteArray> backup;
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        backup[name] = file.readAll();
    }
    runTask(x->elements().createInternetAccount("A", "me", "pw-a", std::nullopt, {}, std::nullopt, xShared + "/0_0"));
    for (const auto& [name, bytes] : backup) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    deviceX.restart();
    auto restored = deviceX.vault(x->publicDescription().index);
    runTask(restored->password().authWithoutPassword());
    network.transport.dropConnection("get-shared-vault-events");
    EXPECT_EQ(failureClass(restored->elements().createInternetAccount("B", "me", "pw-b", std::nullopt, {}, std::nullopt,
                                                                      xShared + "/0_0")),
              "HttpTransportException");
    EXPECT_TRUE(fullSynchro(*restored).empty());
    EXPECT_TRUE(fullSynchro(*y).empty());

    for (const auto& vault : {restored, y}) {
        QStringList names;
        for (const auto& account : vault->unlockedState()->internetAccounts) names << account->name;
        names.sort();
        EXPECT_EQ(names, (QStringList{"A", "B", "Mail"}));
    }
}

// The server stores a shared account but its answer is lost: X's next synchronisations find it
// among the events they receive and do not send it again; Y shows it once.
TEST_F(TwoUsers, ASharedCreationWhoseAnswerWasLostIsStoredOnce) {
    const auto [xShared, yShared] = shareFolderWithY();
    network.transport.loseAnswer("update-shared-vault-events");
    EXPECT_EQ(failureClass(x->elements().createInternetAccount("Bank", "me", "pw", std::nullopt, {}, std::nullopt,
                                                               xShared + "/0_0")),
              "HttpTransportException");
    EXPECT_TRUE(fullSynchro(*x).empty());
    EXPECT_TRUE(fullSynchro(*x).empty());
    EXPECT_TRUE(fullSynchro(*y).empty());

    EXPECT_EQ(x->sharing()._allSharedVaultEvents(xShared), y->sharing()._allSharedVaultEvents(yShared));
    for (const auto& vault : {x, y}) {
        QStringList names;
        for (const auto& account : vault->unlockedState()->internetAccounts) names << account->name;
        names.sort();
        EXPECT_EQ(names, (QStringList{"Bank", "Mail"}));
    }
}

// Edits of a shared account too large for one request go up in parts; when a later part is cut,
// the answered parts are not sent again, and the contact ends with every edit once.
TEST_F(TwoUsers, ASharedQueueSentInPartsReachesTheContactOnceWhenALaterPartIsCut) {
    const auto [xShared, yShared] = shareFolderWithY();
    const QString xAccount = accountsOf(*x->unlockedState()).front().section(' ', 0, 0);
    for (int i = 0; i < 40; ++i)
        runTask(x->elements().editInternetAccountPassword(xAccount, QString(250000, QLatin1Char('a' + i % 26))));
    // The queued events that reached the server, over every upload of the shared vault.
    const auto stored = [&] {
        std::size_t count = 0;
        for (const auto& exchange : network.transport.exchangesTo("update-shared-vault-events"))
            if (exchange.reachedServer)
                count += exchange.request.jsonBody().at("encryptedEventsQueue").as_array().size();
        return count;
    };
    network.transport.clearExchanges();
    network.transport.dropConnection("update-shared-vault-events", 1, 1);
    EXPECT_FALSE(fullSynchro(*x).empty());
    ASSERT_GT(stored(), 0u);
    ASSERT_LT(stored(), 40u);
    EXPECT_TRUE(fullSynchro(*x).empty());
    EXPECT_EQ(stored(), 40u);  // each edit sent once
    EXPECT_TRUE(fullSynchro(*y).empty());
    EXPECT_EQ(x->sharing()._allSharedVaultEvents(xShared), y->sharing()._allSharedVaultEvents(yShared));
    ASSERT_EQ(y->unlockedState()->internetAccounts.size(), 1u);
    EXPECT_EQ(y->unlockedState()->internetAccounts.front()->password, QString(250000, QLatin1Char('a' + 39 % 26)));
}
