// Creations, editions and deletions of a pro vault's elements, each in its container (the vault
// or a shared vault), on the fake pro server.
#include "pro_events_test_support.h"

#include "business_logic/stories/perso_vault/perso_event_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

using Op = std::function<QCoro::Task<void>(ProVaultOrchestrator&)>;

// Alice's vault beside the shared vault "Team": folder 1 "Inner" holding account 2 "Wiki";
// its counter is at 4.
class ProElementEvents : public ::testing::Test {
protected:
    // The partner is registered on the fake network first, and Team is seeded while the vault is
    // still open. The lock and online unlock come last, so each test starts in a session opened
    // with Team already there.
    void SetUp() override {
        net.network.transport.registerServer(QUrl(kPartnerUrl), partner);
        vault = laptop.setUpNewUser(kAlice);
        // shared() relies on this call: its cast expects the shared vaults to be of the uploading
        // kind.
        useUploadingSharedVaults(laptop, vault);
        RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
        // The counter is set beyond the highest id in use, which is 2. The next creation in Team
        // must therefore take 5, which tells an id drawn from the counter from one worked out from
        // the elements present.
        content.lastElementID = 4;
        // The folder is applied before the account because the account names it, by id 1, as its
        // parent.
        content.applyEvent(FolderCreationEvent{"1", "Inner", "0_0"});
        content.applyEvent(InternetAccountCreationEvent{
            "2", "Wiki", {"https://wiki.test"}, "me", "wiki-pw", std::nullopt, std::nullopt, "1", kDate});
        team = seedSharedVault(*vault, "Team", content);
        runTask(vault->lock());
        laptop.unlockOnline(vault);
    }

    // Turns an id of Team into the one the vault's tree uses. If team.id were 12, "5" would become
    // "sv12/5". It needs the team that SetUp fills in. Events queued inside the shared vault carry
    // the bare "5" instead.
    QString sv(const QString& id) const { return stateID(team.id, id); }
    // Looks the shared vault up again at each call, so no reference is kept across a lock and
    // unlock. The cast is to a reference: a vault of another kind throws std::bad_cast instead of
    // giving a null to check.
    UploadingSharedVault& shared() {
        return dynamic_cast<UploadingSharedVault&>(*vault->sharing().sharedVault(team.id));
    }

    const DateTime kDate = DateTime::local(2026, 3, 1, 8, 0, 0);
    // Members are built in the order they are declared, and the laptop is given the network, so
    // net has to stay above it.
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);
    std::shared_ptr<ProVaultOrchestrator> vault;
    SeededSharedVault team;
};

// The steps run in order on one vault and build on each other. Each creation moves one of the two
// counters by one and leaves the other alone, which shows whose counter gave the id.
TEST_F(ProElementEvents, CreationsTakeTheIdOfTheParentsContainerAndAreUploadedThere) {
    // The account has to exist at the partner before the connector step uses its login. It is
    // declared ahead of the steps because one of them captures it by reference.
    const QString partnerUser = partner->addAccount("partner-pw", {});
    struct Step {
        const char* what;
        Op op;
        QString line;  // what the tree shows afterwards
        // Both counters are the totals expected after the step, not increments, so adding or
        // moving a step means renumbering those that follow.
        std::int64_t proCounter;
        std::int64_t sharedCounter;
    };
    const QString s = QString::number(team.id);
    const Step steps[] = {
        {"account at the root",
         [](ProVaultOrchestrator& v) {
             return v.elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                       std::nullopt, "0_0");
         },
         "account 1 Mail 0_0", 1, 4},
        {"code at the shared root",
         [this](ProVaultOrchestrator& v) {
             // The shared root is the parent "0_0" in its prefixed form. Team's counter goes from
             // 4 to 5, while the vault's own stays at 1.
             return v.elements().createSecureCode("Door", "1234", std::nullopt, sv("0_0"));
         },
         "code sv" + s + "/5 Door sv" + s + "/0_0", 1, 5},
        {"account in a shared sub-folder",
         [this](ProVaultOrchestrator& v) {
             // The parent is a folder inside Team, yet the id still comes from Team's single
             // counter: 6, not a number local to the folder.
             return v.elements().createInternetAccount("Bank", "me", "pw2", "note", {}, std::nullopt, sv("1"));
         },
         "account sv" + s + "/6 Bank sv" + s + "/1", 1, 6},
        {"folder in the vault", [](ProVaultOrchestrator& v) { return v.folders().createFolder("Work", "0_0"); },
         "folder 2 Work 0_0", 2, 6},
        {"folder in the shared vault",
         [this](ProVaultOrchestrator& v) { return v.folders().createFolder("Sub", sv("1")); },
         "folder sv" + s + "/7 Sub sv" + s + "/1", 2, 7},
        {"connector account, always at the vault's root",
         [&partnerUser](ProVaultOrchestrator& v) {
             // No parent is passed, unlike for the accounts, codes and folders above; the expected
             // line puts the connector under "0_0" with the vault's next id, 3.
             return v.elements().createConnectorAccount("Shop", kPartnerUrl, partnerUser, "partner-pw", {});
         },
         "connector 3 Shop 0_0", 3, 7},
        {"card",
         [](ProVaultOrchestrator& v) {
             return v.elements().createCreditCard("Visa", "4970 1234", "Me", DateTime::local(2028, 1, 1, 0, 0, 0),
                                                  "75001", std::nullopt);
         },
         "card 4 Visa", 4, 7},
        {"IBAN", [](ProVaultOrchestrator& v) { return v.elements().createIban("Bank", "FR76", "BICX", "Me"); },
         "iban 5 Bank", 5, 7},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        runTask(step.op(*vault));
        // Looks for one exact line and ignores the rest of the tree; the whole tree is printed on
        // failure.
        EXPECT_TRUE(treeOf(*vault).contains(step.line)) << treeOf(*vault).join('\n').toStdString();
        EXPECT_EQ(vault->rawContent().lastElementIndex, step.proCounter);
        EXPECT_EQ(shared().content().lastElementID, step.sharedCounter);
        // Both queues are checked whichever container the step wrote to. No synchronisation is
        // called here, so an empty queue means that the creation did its own upload.
        EXPECT_TRUE(vault->pendingEvents().empty());
        EXPECT_TRUE(shared().pendingEvents().empty());
    }
    const auto connector = vault->unlockedState()->connectorAccounts.at(0);
    EXPECT_EQ(connector->login, partnerUser);
    EXPECT_FALSE(connector->note.has_value());

    // Everything reached the server: another unlock shows the same tree.
    const QStringList before = treeOf(*vault);
    runTask(vault->lock());
    laptop.unlockOnline(vault);
    EXPECT_EQ(treeOf(*vault), before);
}

TEST_F(ProElementEvents, AFailedUploadStillRebuildsKeepsTheCreationQueuedAndItsIdTaken) {
    // Only the shared vault's upload is made to fail; the request that uploads the vault itself is
    // a different one.
    net.network.transport.forceStatus("update-shared-vault-data", 500);
    // Kept to compare addresses: a rebuild puts another state object in place, even when the
    // upload behind it failed.
    const auto* before = vault->unlockedState().get();
    EXPECT_NE(failureClass(vault->elements().createSecureCode("Door", "1234", std::nullopt, sv("0_0"))), "");
    EXPECT_NE(vault->unlockedState().get(), before);
    // The queued event names the code and its parent by Team's own ids, 5 and 0_0, without the
    // prefix used in the tree.
    EXPECT_EQ(briefsOf(shared().pendingEvents()), QStringList{"createSecureCode 5>0_0"});
    // The counter went from 4 to 5 and is not put back. The queued creation still owns 5, so
    // giving that number out again would make two elements share an id.
    EXPECT_EQ(shared().content().lastElementID, 5);

    // An unknown shared vault fails before anything is taken or queued.
    const QString unknown = stateID(team.id + 40, "0_0");
    EXPECT_NE(failureClass(vault->folders().createFolder("Lost", unknown)), "");
    // A counter still at 0 shows that the folder did not fall back to the vault when its shared
    // vault could not be found.
    EXPECT_EQ(vault->rawContent().lastElementIndex, 0);
    EXPECT_TRUE(vault->pendingEvents().empty());
}

TEST_F(ProElementEvents, EditionsQueueInTheElementsContainerAndOnlyWithSyncUpload) {
    // This creation is uploaded at once, so the queues compared below hold the editions alone. The
    // account takes id 1 in the vault.
    runTask(vault->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                    std::nullopt, "0_0"));
    // Taken after the creation, so that later comparisons count only what the editions trigger.
    const int synchros = shared().synchros;
    const auto* state = vault->unlockedState().get();

    runTask(vault->elements().editInternetAccountPassword(sv("2"), "new-pw"));
    runTask(vault->elements().editInternetAccountNote(sv("2"), "n"));
    runTask(vault->elements().editInternetAccountName("1", "Mail 2"));
    // No IBAN 9 or card 8 exists in this vault, yet both editions are queued: an edition does not
    // first look for its element.
    runTask(vault->elements().editIbanTitle("9", "Other"));
    runTask(vault->elements().editCreditCardCVV("8", "123"));
    // The prefixed id chooses the queue and is then reduced to Team's own: sv("2") is queued as 2.
    // Events keep the order of the calls.
    EXPECT_EQ(briefsOf(shared().pendingEvents()),
              (QStringList{"editInternetAccountPassword 2", "editInternetAccountNote 2"}));
    EXPECT_EQ(pendingOf(*vault), (QStringList{"editInternetAccountName 1", "editIbanTitle 9", "editCreditCardCvv 8"}));
    EXPECT_EQ(shared().synchros, synchros);
    // The same state object is still in place: without withSync, an edition leaves the screens as
    // they were until a later rebuild.
    EXPECT_EQ(vault->unlockedState().get(), state);

    // withSync uploads the container and shows what it holds.
    runTask(vault->elements().editInternetAccountLogin(sv("2"), "someone", true));
    // The upload takes the whole queue of the container, so the password and note editions queued
    // earlier leave along with the login.
    EXPECT_TRUE(shared().pendingEvents().empty());
    std::map<QString, QString> logins;
    for (const auto& account : vault->unlockedState()->internetAccounts) logins[account->id] = account->login;
    EXPECT_EQ(logins[sv("2")], "someone");
    // The last history entry comes from the password edition that was queued without
    // synchronisation, so that edition was carried along and not lost.
    EXPECT_EQ(vault->elements().getPasswordEditionHistory(sv("2")).back().password, "new-pw");

    // The URL list goes in as given, placeholders included.
    runTask(vault->elements().editInternetAccountUrls("1", {"https://", "https://mail.test"}));
    const auto& last = vault->pendingEvents().back().event;
    // std::get throws if the last queued event is of another type, so this also checks which
    // edition was queued.
    EXPECT_EQ(std::get<InternetAccountUrlsEditionEvent>(last.variant()).urls,
              (QStringList{"https://", "https://mail.test"}));
}

TEST_F(ProElementEvents, EveryOperationRefusesALockedVaultAndQueuesNothing) {
    // Deleting a connector takes an account object, not an id, so a blank one is prepared before
    // the lock.
    const auto account = ConnectorAccountState::fromDTO(ConnectorAccountDTO{});
    runTask(vault->lock());
    // The ids need not match real elements, since the lock has to be noticed before an id matters.
    // One password edition uses the shared form, "sv1/2", to cover that route too. A new operation
    // that changes the vault belongs in this table.
    const std::vector<std::pair<const char*, Op>> ops = {
        {"editInternetAccountName",
         [](ProVaultOrchestrator& v) { return v.elements().editInternetAccountName("1", "x"); }},
        {"editInternetAccountLogin",
         [](ProVaultOrchestrator& v) { return v.elements().editInternetAccountLogin("1", "x"); }},
        {"editInternetAccountPassword",
         [](ProVaultOrchestrator& v) { return v.elements().editInternetAccountPassword("sv1/2", "x"); }},
        {"editInternetAccountUrls",
         [](ProVaultOrchestrator& v) { return v.elements().editInternetAccountUrls("1", {}); }},
        {"editInternetAccountNote",
         [](ProVaultOrchestrator& v) { return v.elements().editInternetAccountNote("1", std::nullopt); }},
        {"editInternetAccountTotp",
         [](ProVaultOrchestrator& v) { return v.elements().editInternetAccountTotp("1", std::nullopt); }},
        {"editSecureCodeName", [](ProVaultOrchestrator& v) { return v.elements().editSecureCodeName("1", "x"); }},
        {"editSecureCodeCode", [](ProVaultOrchestrator& v) { return v.elements().editSecureCodeCode("1", "x"); }},
        {"editSecureCodeNote", [](ProVaultOrchestrator& v) { return v.elements().editSecureCodeNote("1", "x"); }},
        {"editConnectorAccountName",
         [](ProVaultOrchestrator& v) { return v.elements().editConnectorAccountName("1", "x"); }},
        {"editConnectorAccountNote",
         [](ProVaultOrchestrator& v) { return v.elements().editConnectorAccountNote("1", "x"); }},
        {"editConnectorAccountData",
         [](ProVaultOrchestrator& v) { return v.elements().editConnectorAccountData("1", {}); }},
        {"editCreditCardTitle", [](ProVaultOrchestrator& v) { return v.elements().editCreditCardTitle("1", "x"); }},
        {"editCreditCardNumber", [](ProVaultOrchestrator& v) { return v.elements().editCreditCardNumber("1", "x"); }},
        {"editCreditCardNameOnCard",
         [](ProVaultOrchestrator& v) { return v.elements().editCreditCardNameOnCard("1", "x"); }},
        {"editCreditCardExpiryDate",
         [](ProVaultOrchestrator& v) {
             return v.elements().editCreditCardExpiryDate("1", DateTime::local(2030, 1, 1, 0, 0, 0));
         }},
        {"editCreditCardCVV", [](ProVaultOrchestrator& v) { return v.elements().editCreditCardCVV("1", "x"); }},
        {"editCreditCardPostalCode",
         [](ProVaultOrchestrator& v) { return v.elements().editCreditCardPostalCode("1", "x"); }},
        {"editIbanTitle", [](ProVaultOrchestrator& v) { return v.elements().editIbanTitle("1", "x"); }},
        {"editIbanNumber", [](ProVaultOrchestrator& v) { return v.elements().editIbanNumber("1", "x"); }},
        {"editIbanHolderName", [](ProVaultOrchestrator& v) { return v.elements().editIbanHolderName("1", "x"); }},
        {"editIbanBic", [](ProVaultOrchestrator& v) { return v.elements().editIbanBic("1", "x"); }},
        {"createInternetAccount",
         [](ProVaultOrchestrator& v) {
             return v.elements().createInternetAccount("a", "b", "c", std::nullopt, {}, std::nullopt, "0_0");
         }},
        {"createFolder", [](ProVaultOrchestrator& v) { return v.folders().createFolder("f", "0_0"); }},
        {"deleteInternetAccount",
         [](ProVaultOrchestrator& v) { return v.elements().deleteInternetAccount("1", true); }},
        {"deleteSecureCode", [](ProVaultOrchestrator& v) { return v.elements().deleteSecureCode("1", false, false); }},
        {"forceDeleteConnectorAccount",
         [account](ProVaultOrchestrator& v) { return v.elements().forceDeleteConnectorAccount(account); }},
        {"deleteCreditCard", [](ProVaultOrchestrator& v) { return v.elements().deleteCreditCard("1"); }},
        {"deleteIban", [](ProVaultOrchestrator& v) { return v.elements().deleteIban("1"); }},
        {"deleteFolder", [](ProVaultOrchestrator& v) { return v.folders().deleteFolder("1", true, true); }},
        {"editFolderName", [](ProVaultOrchestrator& v) { return v.folders().editFolderName("1", "x"); }},
        {"moveInternetAccount",
         [](ProVaultOrchestrator& v) { return v.elements().moveInternetAccount("1", "0_0", true); }},
        {"moveFolder", [](ProVaultOrchestrator& v) { return v.folders().moveFolder("1", "0_0", true, true); }},
    };
    for (const auto& [name, op] : ops) {
        EXPECT_EQ(failureClass(op(*vault)), "VaultLockedException") << name;
        // Checked after each operation, so the first one to leave an event behind is named in the
        // failure.
        EXPECT_TRUE(vault->pendingEvents().empty()) << name;
    }
    // Kept out of the table because it returns a deletion status, while Op stands for tasks that
    // return nothing.
    EXPECT_EQ(failureClass(vault->elements().deleteConnectorAccount(account, true)), "VaultLockedException");
    // The refusal has to come before the partner is contacted; otherwise the account could
    // disappear there while the vault still lists it.
    EXPECT_EQ(partnerDeletionRequests(net.network), 0);
}

TEST_F(ProElementEvents, DeletionsFollowTheirFlagsAndAConnectorGoesOnlyWhenItsPartnerConfirms) {
    const QString partnerUser = partner->addAccount("partner-pw", {});
    // The connector takes id 1 and the card below takes 2 from the vault's counter, while the code
    // takes 5 from Team's. The deletions below rely on these numbers.
    runTask(vault->elements().createConnectorAccount("Shop", kPartnerUrl, partnerUser, "partner-pw", {}));
    runTask(vault->elements().createSecureCode("Door", "1234", std::nullopt, sv("1")));
    runTask(
        vault->elements().createCreditCard("Visa", "4970", "Me", DateTime::local(2028, 1, 1, 0, 0, 0), "75001", "123"));
    const auto connector = vault->unlockedState()->connectorAccounts.at(0);

    // Without synchronisation nor rebuild the deletion is only queued.
    const auto* state = vault->unlockedState().get();
    runTask(vault->elements().deleteSecureCode(sv("5"), false, false));
    EXPECT_EQ(briefsOf(shared().pendingEvents()), QStringList{"deleteSecureCode 5"});
    EXPECT_EQ(vault->unlockedState().get(), state);

    // A partner that does not confirm keeps the account, and so does the vault (rebuilt all the same).
    partner->setDeletionStatus("DENIED");
    // A denial comes back as a result, not as a failure, so the caller has to read the status to
    // know that the account is still there.
    EXPECT_EQ(runTask(vault->elements().deleteConnectorAccount(connector, true)), DeletionStatus::denied);
    EXPECT_TRUE(vault->pendingEvents().empty());
    EXPECT_NE(vault->unlockedState().get(), state);
    EXPECT_TRUE(treeOf(*vault).contains("connector 1 Shop 0_0"));

    partner->setDeletionStatus("DONE");
    EXPECT_EQ(runTask(vault->elements().deleteConnectorAccount(connector, true)), DeletionStatus::done);
    runTask(vault->elements().deleteInternetAccount(sv("2"), true));
    // This 2 is the card in the vault. The account deleted just above is also number 2, but in
    // Team: ids are unique only within their container.
    runTask(vault->elements().deleteCreditCard("2"));
    // One request for the denied attempt and one for the confirmed one.
    EXPECT_EQ(partnerDeletionRequests(net.network), 2);
    // Covers two deletions in Team: account 2, and code 5, which had only been queued at the
    // start.
    EXPECT_TRUE(shared().pendingEvents().empty());
    // The whole tree is compared, so a leftover element would fail here. Inner stays although it
    // is now empty.
    EXPECT_EQ(treeOf(*vault), (QStringList{"folder sv" + QString::number(team.id) + "/0_0 Team 0_0",
                                           "folder sv" + QString::number(team.id) + "/1 Inner sv" +
                                               QString::number(team.id) + "/0_0"}));

    // A forced deletion never asks the partner; a failed upload still rebuilds.
    runTask(vault->elements().createConnectorAccount("Shop", kPartnerUrl, partnerUser, "partner-pw", {}));
    // Set after the connector is created, so that its creation is uploaded and only the deletion
    // meets the error.
    net.network.transport.forceStatus("update-vault-data", 500);
    state = vault->unlockedState().get();
    EXPECT_NE(
        failureClass(vault->elements().forceDeleteConnectorAccount(vault->unlockedState()->connectorAccounts.at(0))),
        "");
    EXPECT_NE(vault->unlockedState().get(), state);
    // The new connector has id 3: numbers 1 and 2 are not given out again after their elements are
    // deleted. The deletion stays queued after the failed upload.
    EXPECT_EQ(pendingOf(*vault), QStringList{"deleteConnectorAccount 3"});
    EXPECT_EQ(partnerDeletionRequests(net.network), 2);
}

TEST_F(ProElementEvents, AUrlAddedByTheBrowserIsAppendedAndUploaded) {
    runTask(vault->elements().addInternetAccountUrl(sv("2"), ""));
    EXPECT_TRUE(shared().pendingEvents().empty());
    // Wiki already has this address. It is added all the same, since the list is not checked for
    // duplicates.
    runTask(vault->elements().addInternetAccountUrl(sv("2"), "https://wiki.test"));
    runTask(vault->elements().addInternetAccountUrl(sv("2"), "https://docs.test"));
    QStringList urls;
    for (const auto& account : vault->unlockedState()->internetAccounts)
        if (account->id == sv("2")) urls = account->urls;
    // The seeded address comes first, then the repeated one, then the new one: additions go to the
    // end in the order of the calls.
    EXPECT_EQ(urls, (QStringList{"https://wiki.test", "https://wiki.test", "https://docs.test"}));
    EXPECT_TRUE(shared().pendingEvents().empty());
    // Nothing has id 77, so the call fails instead of doing nothing. Only the start of the text is
    // compared, which leaves the wording after it free to vary.
    EXPECT_THAT(failureClass(vault->elements().addInternetAccountUrl("77", "https://x.test")),
                ::testing::StartsWith("std: "));
}

}  // namespace
}  // namespace kelvaro::testing
