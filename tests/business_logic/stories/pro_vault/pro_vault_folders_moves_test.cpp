// Folders and moves of a pro vault between folders and containers (the vault, its shared
// vaults), on the fake pro server with a second user who shares a vault with the first.
#include "pro_events_test_support.h"

#include "business_logic/stories/perso_vault/perso_event_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRegularExpression>

namespace kelvaro::testing {
namespace {

using Op = std::function<QCoro::Task<void>(ProVaultOrchestrator&)>;

// Alice's vault: folder 1 "Projects" > account 2 "Mail", connector 3 "Shop", code 4 "Door",
// folder 5 "Sub" > code 6 "Safe". Beside it the shared vault "Team" (folder 1 "Inner" >
// account 2 "Wiki"), shared with Bob as an editor, and Alice's empty shared vault "Other".
class ProFoldersAndMoves : public ::testing::Test {
protected:
    // Bob is set up first because shareWith below needs his account. The sharing itself happens
    // after his vault was opened, so tests that look at Team from his side unlock his vault again
    // first.
    void SetUp() override {
        net.network.transport.registerServer(QUrl(kPartnerUrl), partner);
        bobVault = desktop.setUpNewUser(kBob);
        useUploadingSharedVaults(desktop, bobVault);
        vault = laptop.setUpNewUser(kAlice);
        useUploadingSharedVaults(laptop, vault);
        // The hook reads the fixture's flag at each call, so a test goes offline in the middle of
        // its run by setting online to false. It is installed on the laptop alone.
        laptop.services()->events.isOnline = [this] { return online; };

        const QString partnerUser = partner->addAccount("partner-pw", {});
        auto& content = vault->mutableRawContent();
        // Ids are handed out in the order of these calls, 1 to 6. The parent ids "1" and "5" below
        // and the literal ids in the tests depend on that order, so a new element belongs after
        // "Safe".
        const auto next = [&content] { return content.nextElementID(); };
        vault->queueEvent(FolderCreationEvent{next(), "Projects", "0_0"});
        vault->queueEvent(InternetAccountCreationEvent{
            next(), "Mail", {"https://mail.test"}, "me", "mail-pw", std::nullopt, std::nullopt, "1", kDate});
        vault->queueEvent(ConnectorAccountCreationEvent{
            next(), "Shop", kPartnerUrl, partnerUser, "partner-pw", std::nullopt, "1", kDate, {}});
        vault->queueEvent(SecureCodeCreationEvent{next(), "Door", "1234", "1", std::nullopt});
        vault->queueEvent(FolderCreationEvent{next(), "Sub", "1"});
        vault->queueEvent(SecureCodeCreationEvent{next(), "Safe", "9876", "5", std::nullopt});
        runTask(vault->synchro().launchProVaultSynchroThenRefreshState());

        RawProSharedVaultContent teamContent = RawProSharedVaultContent::empty(false);
        // These events carry fixed ids and do not draw on the counter, so it is set by hand to the
        // highest id used. The next element that enters Team then becomes T/3.
        teamContent.lastElementID = 2;
        teamContent.applyEvent(FolderCreationEvent{"1", "Inner", "0_0"});
        teamContent.applyEvent(InternetAccountCreationEvent{
            "2", "Wiki", {"https://wiki.test"}, "me", "wiki-pw", std::nullopt, std::nullopt, "1", kDate});
        team = seedSharedVault(*vault, "Team", teamContent);
        shareWith(*vault, team, kBob, AccessLevel::EditorAccess);
        other = seedSharedVault(*vault, "Other", RawProSharedVaultContent::empty(false));
        // Reopening the vault after the seeding lets the tests start from what an online unlock
        // loads, with Team and Other among its shared vaults.
        runTask(vault->lock());
        laptop.unlockOnline(vault);
    }

    QString t(const QString& id) const { return stateID(team.id, id); }
    QString o(const QString& id) const { return stateID(other.id, id); }
    // The tree with the shared vaults' ids written "T" and "O".
    QStringList tree(const ProVaultOrchestrator& of) const {
        QStringList lines = treeOf(of);
        // The slash is part of the pattern so that one id cannot match the start of another, as
        // "sv1" would in "sv12/".
        for (auto& line : lines)
            line.replace("sv" + QString::number(team.id) + "/", "T/")
                .replace("sv" + QString::number(other.id) + "/", "O/");
        // Sorting comes after the replacement, so the order of the lines follows the letters T and
        // O and not the ids the server gave.
        lines.sort();
        return lines;
    }
    UploadingSharedVault& held(const SeededSharedVault& shared) {
        // The cast to a reference throws if the shared vault is of another type, so a test stops
        // here when useUploadingSharedVaults was not applied to the device.
        return dynamic_cast<UploadingSharedVault&>(*vault->sharing().sharedVault(shared.id));
    }
    // Searches from the newest request back and returns its index, or -1 when the endpoint was not
    // called. Comparing two results tells which endpoint was called last.
    int lastRequest(const QString& endpoint) const {
        const auto& requests = net.server->requests();
        for (int i = int(requests.size()) - 1; i >= 0; --i)
            if (requests[std::size_t(i)].endpoint == endpoint) return i;
        return -1;
    }

    const QString kBob = QStringLiteral("bob@corp.test");
    const DateTime kDate = DateTime::local(2026, 3, 1, 8, 0, 0);
    bool online = true;
    // The devices are built from this network, and members are initialised in the order of their
    // declaration, so it has to stay above them.
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    ProDevice desktop{net, QStringLiteral("desktop")};
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);
    std::shared_ptr<ProVaultOrchestrator> vault;
    std::shared_ptr<ProVaultOrchestrator> bobVault;
    SeededSharedVault team;
    SeededSharedVault other;
};

// Runs six moves one after another on the same vault, each starting from the tree the previous one
// left. After each step the new line must be there, the old one gone, and all three queues empty.
TEST_F(ProFoldersAndMoves, ElementsMoveInsideAContainerUnderTheirIdAndAcrossAsACopyUnderTheDestinationsId) {
    struct Step {
        const char* what;
        Op op;
        QStringList shown;
        QStringList gone;
    };
    // A move into another container takes that container's next id. Team stands at 2, so Mail
    // becomes T/3 and Shop T/4; Other is empty, so Safe becomes O/1; the vault stands at 6, so
    // Mail comes back as 7. A move within one container changes the parent alone, as with code 4
    // going from folder 1 to folder 5.
    const Step steps[] = {
        {"vault to a shared root",
         [this](ProVaultOrchestrator& v) { return v.elements().moveInternetAccount("2", t("0_0"), true); },
         {"account T/3 Mail T/0_0"},
         {"account 2 Mail 1"}},
        {"inside the shared vault",
         [this](ProVaultOrchestrator& v) { return v.elements().moveInternetAccount(t("3"), t("1"), true); },
         {"account T/3 Mail T/1"},
         {"account T/3 Mail T/0_0"}},
        {"inside the vault",
         [](ProVaultOrchestrator& v) { return v.elements().moveSecureCode("4", "5", true); },
         {"code 4 Door 5"},
         {"code 4 Door 1"}},
        {"connector to a shared folder",
         [this](ProVaultOrchestrator& v) { return v.elements().moveConnectorAccount("3", t("1"), true); },
         {"connector T/4 Shop T/1"},
         {"connector 3 Shop 1"}},
        {"shared vault to shared vault",
         [this](ProVaultOrchestrator& v) { return v.elements().moveSecureCode("6", o("0_0"), true); },
         {"code O/1 Safe O/0_0"},
         {"code 6 Safe 5"}},
        {"shared vault back to the vault",
         [this](ProVaultOrchestrator& v) { return v.elements().moveInternetAccount(t("3"), "0_0", true); },
         {"account 7 Mail 0_0"},
         {"account T/3 Mail T/1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        runTask(step.op(*vault));
        const QStringList now = tree(*vault);
        for (const auto& line : step.shown) EXPECT_TRUE(now.contains(line)) << now.join('\n').toStdString();
        for (const auto& line : step.gone) EXPECT_FALSE(now.contains(line)) << line.toStdString();
        EXPECT_TRUE(vault->pendingEvents().empty());
        EXPECT_TRUE(held(team).pendingEvents().empty());
        EXPECT_TRUE(held(other).pendingEvents().empty());
    }
    // The partner keeps a moved connector account; a copy starts the password history again.
    EXPECT_EQ(partnerDeletionRequests(net.network), 0);
    const auto history = vault->elements().getPasswordEditionHistory("7");
    // Mail was copied twice on its way to id 7, and the history still holds one entry, the current
    // password.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].password, "mail-pw");
    // Bob sees the shared vault as Alice left it.
    desktop.unlockOnline(bobVault);
    EXPECT_TRUE(tree(*bobVault).contains("connector T/4 Shop T/1"));
    // Mail passed through Team in the first two steps, so its absence here shows that its removal
    // from Team reached the server too. The lines are joined so that the name is searched for in
    // the whole tree.
    EXPECT_FALSE(tree(*bobVault).join('\n').contains("Mail"));
}

// Tries moves within a container and across containers with the laptop offline. Each must fail
// with the same class and leave no trace: no queued event and no id used up.
TEST_F(ProFoldersAndMoves, MovesAreRefusedOfflineBeforeAnythingIsQueued) {
    online = false;
    const std::vector<std::pair<const char*, Op>> moves = {
        {"same container", [](ProVaultOrchestrator& v) { return v.elements().moveSecureCode("4", "5", false); }},
        {"account across",
         [this](ProVaultOrchestrator& v) { return v.elements().moveInternetAccount("2", t("1"), false); }},
        {"connector across",
         [this](ProVaultOrchestrator& v) { return v.elements().moveConnectorAccount("3", t("1"), false); }},
        {"folder", [](ProVaultOrchestrator& v) { return v.folders().moveFolder("5", "0_0", false, false); }},
        {"folder across",
         [this](ProVaultOrchestrator& v) { return v.folders().moveFolder("5", t("0_0"), false, false); }},
    };
    // Taken before the attempts, to compare with the counter after them. An id drawn for a copy
    // that is then refused would show up as a difference.
    const auto counter = vault->rawContent().lastElementIndex;
    for (const auto& [what, op] : moves) {
        EXPECT_EQ(failureClass(op(*vault)), "ForbiddenOperationWhenOffline") << what;
        EXPECT_TRUE(vault->pendingEvents().empty()) << what;
        EXPECT_TRUE(held(team).pendingEvents().empty()) << what;
    }
    // Three of the refused moves aimed at Team. Its counter still at 2 means that the refusal came
    // before a copy was given an id.
    EXPECT_EQ(held(team).content().lastElementID, 2);
    EXPECT_EQ(vault->rawContent().lastElementIndex, counter);

    // Placing a shared vault is each user's own affair, offline too.
    runTask(vault->folders().moveSharedVaultIntoFolder(t("0_0"), "5", false));
    // The placement is an event in Alice's own queue, holding Team's id and the folder's id. It
    // waits there until the vault is synchronised.
    EXPECT_EQ(pendingOf(*vault), QStringList{"moveSharedVaultIntoFolder " + QString::number(team.id) + " 5"});
    EXPECT_EQ(failureClass(vault->folders().moveSharedVaultIntoFolder(t("0_0"), o("0_0"), false)),
              "MoveSharedVaultInsideSharedVaultException");
    // The one event is the accepted placement from above; the refused one added nothing.
    EXPECT_EQ(vault->pendingEvents().size(), 1u);
}

// Breaks a move between its two uploads. The copy goes to the destination first and the deletion
// at the source follows, so a failure between them leaves the element in both places and loses
// nothing. A later synchronisation sends the waiting deletion.
TEST_F(ProFoldersAndMoves, ACrossContainerMoveThatFailsAfterTheCopyWasUploadedLeavesBothThenConverges) {
    // A second device of Alice, used to see what the server holds without the laptop's local
    // state.
    ProDevice phone{net, QStringLiteral("phone")};
    auto onPhone = phone.enrol(kAlice);
    useUploadingSharedVaults(phone, onPhone);

    // The error is forced on the vault's own endpoint. Team is uploaded through
    // "update-shared-vault-data", so the copy still gets through.
    net.network.transport.forceStatus("update-vault-data", 500);
    EXPECT_NE(failureClass(vault->elements().moveInternetAccount("2", t("0_0"), true)), "");
    // The copy is on the server; the source's deletion waits in the vault's queue.
    const auto onServer = serverContentOf(*vault, team);
    // The assertion stops the test before index 1 is read from a list that is too short. Wiki was
    // there first, and the copy of Mail is added behind it.
    ASSERT_EQ(onServer.internetAccountList.size(), 2u);
    EXPECT_EQ(onServer.internetAccountList[1].name, "Mail");
    EXPECT_EQ(pendingOf(*vault), QStringList{"deleteInternetAccount 2"});
    phone.unlockOnline(onPhone);
    EXPECT_TRUE(tree(*onPhone).contains("account 2 Mail 1"));
    EXPECT_TRUE(tree(*onPhone).contains("account T/3 Mail T/0_0"));

    net.network.transport.clearFaults();
    // The laptop goes first because it holds the queued deletion. The phone can drop account 2
    // once that deletion is on the server.
    runTask(vault->synchro().launchFullSynchro());
    runTask(onPhone->synchro().launchFullSynchro());
    for (const auto& device : {vault, onPhone}) {
        const QStringList lines = tree(*device);
        // The spaces around the name make the filter match the whole name field, so one line means
        // that one Mail is left across all containers.
        EXPECT_EQ(lines.filter(" Mail ").size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains("account T/3 Mail T/0_0"));
    }
}

// Deletes folder 1 while Team is shown in its subfolder 5. The shared vault must come out of the
// deleted tree with its content and members unchanged, because it does not belong to the folder
// that shows it.
TEST_F(ProFoldersAndMoves, DeletingAFolderPlacesTheSharedVaultsItShowsInItsParentAndDeletesTheRest) {
    runTask(vault->folders().moveSharedVaultIntoFolder(t("0_0"), "5"));
    ASSERT_TRUE(tree(*vault).contains("folder T/0_0 Team 5"));
    // With the partner refusing to delete its account, connector 3 is the one element of the
    // folder that is expected to remain.
    partner->setDeletionStatus("DENIED");

    runTask(vault->folders().deleteFolder("1", true, true));
    // Team moves to 0_0, the parent of the deleted folder 1. It cannot go to the parent of folder
    // 5, which showed it, since that is folder 1 itself and is being deleted as well.
    EXPECT_EQ(tree(*vault), (QStringList{"account T/2 Wiki T/1", "connector 3 Shop 1", "folder O/0_0 Other 0_0",
                                         "folder T/0_0 Team 0_0", "folder T/1 Inner T/0_0"}));
    // The partner is asked once, and its refusal does not stop the rest of the deletion.
    EXPECT_EQ(partnerDeletionRequests(net.network), 1);
    EXPECT_TRUE(held(team).pendingEvents().empty());

    // Bob still has the whole shared vault, and Alice is still one of its members.
    desktop.unlockOnline(bobVault);
    // Other is missing from Bob's tree because it was not shared with him.
    EXPECT_EQ(tree(*bobVault),
              (QStringList{"account T/2 Wiki T/1", "folder T/0_0 Team 0_0", "folder T/1 Inner T/0_0"}));
    EXPECT_TRUE(net.server->accessLevelIn(team.id, kAlice).has_value());

    // The root of a shared folder is not deleted as a folder.
    EXPECT_THAT(failureClass(vault->folders().deleteFolder(t("0_0"), true, true)), ::testing::StartsWith("std: "));
    EXPECT_TRUE(vault->pendingEvents().empty());
}

// Moves a whole folder tree into a shared vault, then within it, and ends with the cases where a
// folder shows a shared vault.
TEST_F(ProFoldersAndMoves, AFolderMovedAcrossContainersIsUploadedAtTheDestinationBeforeItLeavesTheSource) {
    runTask(vault->folders().moveFolder("1", t("0_0"), true, true));
    // Both indexes are positions in the same request log, so the smaller one was sent earlier. In
    // the other order, a failure between the uploads would leave the folder on neither side.
    EXPECT_LT(lastRequest("update-shared-vault-data"), lastRequest("update-vault-data"));
    // Ids are given in walk order from Team's counter at 2: Projects 3, Mail 4, Shop 5, Door 6,
    // Sub 7, Safe 8. Each child's parent is rewritten to the new id, so Safe points to T/7 where
    // it pointed to 5.
    EXPECT_EQ(tree(*vault),
              (QStringList{"account T/2 Wiki T/1", "account T/4 Mail T/3", "code T/6 Door T/3", "code T/8 Safe T/7",
                           "connector T/5 Shop T/3", "folder O/0_0 Other 0_0", "folder T/0_0 Team 0_0",
                           "folder T/1 Inner T/0_0", "folder T/3 Projects T/0_0", "folder T/7 Sub T/3"}));
    EXPECT_EQ(partnerDeletionRequests(net.network), 0);

    // Inside one container the folder keeps its id and its content.
    runTask(vault->folders().moveFolder(t("7"), t("1"), true, true));
    EXPECT_TRUE(tree(*vault).contains("folder T/7 Sub T/1"));
    // Safe still names T/7 as its parent. Moving the folder changes the folder's own parent and
    // leaves its children as they were.
    EXPECT_TRUE(tree(*vault).contains("code T/8 Safe T/7"));

    // A folder showing a shared vault does not go into a shared vault; a shared folder's root
    // moved into a folder of the vault is placed there.
    runTask(vault->folders().createFolder("Holder", "0_0"));
    // Holder has id 7: the vault's counter stood at 6 after the set-up and does not go back when
    // elements leave.
    runTask(vault->folders().moveFolder(t("0_0"), "7", true, true));
    EXPECT_TRUE(tree(*vault).contains("folder T/0_0 Team 7"));
    EXPECT_EQ(failureClass(vault->folders().moveFolder("7", o("0_0"), true, true)),
              "MoveSharedVaultInsideSharedVaultException");
    EXPECT_TRUE(vault->pendingEvents().empty());
    EXPECT_TRUE(held(other).pendingEvents().empty());
}

// Covers the operations that depend on hooks in the services' events: renaming a shared folder's
// root and turning a folder into a shared vault.
TEST_F(ProFoldersAndMoves, FolderNamesAndSharingGoThroughTheSharedFolderOperations) {
    std::vector<std::pair<std::int64_t, QString>> renames;
    auto& hooks = laptop.services()->events;
    // Not available until the shared vaults' family provides it.
    EXPECT_THAT(failureClass(vault->folders().editFolderName(t("0_0"), "Crew")), ::testing::StartsWith("std: "));
    hooks.renameSharedVault = [&renames](std::shared_ptr<ProVaultOrchestrator>, std::int64_t id,
                                         QString name) -> QCoro::Task<void> {
        renames.emplace_back(id, name);
        co_return;
    };
    runTask(vault->folders().editFolderName(t("0_0"), "Crew"));
    runTask(vault->folders().editFolderName(t("1"), "Outer"));
    runTask(vault->folders().editFolderName("5", "Below"));
    // Three renames were made and the hook saw one. Renaming T/1 or folder 5 changes an element
    // inside a container, while the root's name belongs to the shared vault itself.
    EXPECT_EQ(renames, (std::vector<std::pair<std::int64_t, QString>>{{team.id, "Crew"}}));
    EXPECT_TRUE(tree(*vault).contains("folder T/1 Outer T/0_0"));
    EXPECT_TRUE(tree(*vault).contains("folder 5 Below 1"));

    // Sharing a folder: its tree is copied into the new shared vault in walk order, the shared
    // folder is placed where the folder was, and the folder leaves the vault; the partner keeps
    // the connector account that now lives in the shared folder.
    SeededSharedVault created;
    // Stands in for the creation of a shared vault: it seeds an empty one on the fake server,
    // fetches its remote data and wraps both with the same key. The result is also kept in
    // created, because the test needs the new id to build the expected lines.
    hooks.createSharedFolder = [this, &created](
                                   std::shared_ptr<ProVaultOrchestrator> v,
                                   QString name) -> QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> {
        created = seedSharedVault(*v, name, RawProSharedVaultContent::empty(false));
        const auto remote = runTask(v->proApi()->getSharedVaultData(created.id));
        co_return std::make_shared<UploadingSharedVault>(
            remote, created.keyBase64, RawProSharedVaultContent::empty(false), [v] { return v->proApi(); },
            laptop.device.env->syncLock);
    };
    runTask(vault->folders().makeFolderShared("1", "Shared projects", "0_0"));
    // The prefix is written out here because tree() replaces the ids of Team and Other and leaves
    // this one as it is.
    const QString s = "sv" + QString::number(created.id) + "/";
    // The folder itself becomes the root 0_0 and takes no id, so its content is numbered from 1 in
    // walk order: Mail 1, Shop 2, Door 3, Below 4, Safe 5.
    EXPECT_EQ(treeOf(*vault).filter(s),
              (QStringList{"account " + s + "1 Mail " + s + "0_0", "code " + s + "3 Door " + s + "0_0",
                           "code " + s + "5 Safe " + s + "4", "connector " + s + "2 Shop " + s + "0_0",
                           "folder " + s + "0_0 Shared projects 0_0", "folder " + s + "4 Below " + s + "0_0"}));
    // An element of the vault itself has a plain number as its id, as in "code 4 Door 1". Ids in
    // shared vaults begin with "sv" and do not match.
    EXPECT_TRUE(treeOf(*vault).filter(QRegularExpression("^\\S+ \\d+ ")).isEmpty()) << "the vault's own elements";
    EXPECT_EQ(partnerDeletionRequests(net.network), 0);
    EXPECT_TRUE(vault->pendingEvents().empty());

    // A folder already in a shared vault, or one showing a shared folder, is not shared.
    EXPECT_THAT(failureClass(vault->folders().makeFolderShared(t("1"), "x", t("0_0"))), ::testing::StartsWith("std: "));
    runTask(vault->folders().createFolder("Holder", "0_0"));
    runTask(vault->folders().moveSharedVaultIntoFolder(t("0_0"), "6"));
    EXPECT_EQ(failureClass(vault->folders().makeFolderShared("6", "x", "0_0")),
              "CannotShareAFolderAlreadyContainingASharedFolder");
}

// Bob may add, edit and move within Team, but what would remove an element from it is refused.
// Moving an element out counts as that, since it ends with a deletion at the source.
TEST_F(ProFoldersAndMoves, AnEditorChangesTheSharedVaultButNeitherDeletesNorTakesOutItsElements) {
    // Team was shared after Bob's vault was set up, so the vault is opened again to load it. The
    // reference bobTeam is taken after that unlock for the same reason.
    runTask(bobVault->lock());
    desktop.unlockOnline(bobVault);
    // SetUp installs the online hook on the laptop alone, so Bob's desktop needs its own.
    desktop.services()->events.isOnline = [] { return true; };
    auto& bobTeam = dynamic_cast<UploadingSharedVault&>(*bobVault->sharing().sharedVault(team.id));
    const std::vector<std::pair<const char*, Op>> refused = {
        {"delete", [this](ProVaultOrchestrator& v) { return v.elements().deleteInternetAccount(t("2"), true); }},
        {"delete folder", [this](ProVaultOrchestrator& v) { return v.folders().deleteFolder(t("1"), true, true); }},
        {"move out", [this](ProVaultOrchestrator& v) { return v.elements().moveInternetAccount(t("2"), "0_0", true); }},
    };
    for (const auto& [what, op] : refused) {
        EXPECT_THAT(failureClass(op(*bobVault)), ::testing::StartsWith("std: the access level")) << what;
        EXPECT_TRUE(bobTeam.pendingEvents().empty()) << what;
        EXPECT_TRUE(bobVault->pendingEvents().empty()) << what;
    }
    // No copy was prepared before the refusals, so the counter is still 2 and the folder Bob
    // creates below becomes T/3.
    EXPECT_EQ(bobTeam.content().lastElementID, 2);

    runTask(bobVault->elements().editInternetAccountPassword(t("2"), "bob-pw", true));
    runTask(bobVault->folders().createFolder("Bob's", t("0_0")));
    runTask(bobVault->elements().moveInternetAccount(t("2"), t("3"), true));
    EXPECT_TRUE(tree(*bobVault).contains("account T/2 Wiki T/3"));
    // Alice's vault is closed and opened again so that the check reads what Bob uploaded and not
    // what her device held before.
    runTask(vault->lock());
    laptop.unlockOnline(vault);
    EXPECT_TRUE(tree(*vault).contains("folder T/3 Bob's T/0_0"));
    EXPECT_TRUE(tree(*vault).contains("account T/2 Wiki T/3"));
}

}  // namespace
}  // namespace kelvaro::testing
