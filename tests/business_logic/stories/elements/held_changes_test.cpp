// Changes the vault holds although the synchronisation after them failed: the stories say they
// are done, the next synchronisation sends each once; and what a pro vault refuses offline is
// never sent later.
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/folder_stories.h"

#include "story_benches.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// What the screen is told by one story.
struct Told {
    int done = 0;
    int failed = 0;

    std::function<void()> success() {
        return [this] { ++done; };
    }
    std::function<void()> error() {
        return [this] { ++failed; };
    }
    static std::function<QCoro::Task<bool>()> yes() {
        return []() -> QCoro::Task<bool> { co_return true; };
    }
    static FolderPicker picks(std::shared_ptr<const FolderForDisplay> target) {
        return [target](CredentialElements) -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> {
            const auto chosen = target;
            co_return chosen;
        };
    }
};

// A story left to run: whether it has ended.
QCoro::Task<void> markEnded(QCoro::Task<void> story, std::shared_ptr<bool> ended) {
    co_await std::move(story);
    *ended = true;
}

template <typename Bench>
class HeldChanges : public ::testing::Test {
protected:
    void SetUp() override {
        reporter.shareWith(env()->reporter);
        env()->indicators->syncLoaderSuccess();
        env()->folderTreeStates->setSearch(QString());
        env()->folderTreeStates->resetFilter();
    }
    std::shared_ptr<DeviceEnvironment> env() { return bench.env(); }
    auto& vault() { return *bench.vault; }

    std::shared_ptr<const FolderForDisplay> folderRow(const QString& name) { return folderRowNamed(*env(), name); }
    std::shared_ptr<const CredentialElementState> element(const QString& name) {
        return credentialNamed(*bench.state(), name);
    }
    int foldersNamed(const QString& name) {
        int n = 0;
        for (const auto& f : bench.state()->folders) n += f->name == name;
        return n;
    }
    // "Work" > account "Mail"; "Home", "Old" empty; code "Door" at the root.
    void fill() {
        runTask(vaultFoldersOf(vault()).createFolder("Work", "0_0"));
        runTask(vaultFoldersOf(vault()).createFolder("Home", "0_0"));
        runTask(vaultFoldersOf(vault()).createFolder("Old", "0_0"));
        runTask(elementsOf(vault()).createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                          std::nullopt, folderRow("Work")->id));
        runTask(elementsOf(vault()).createSecureCode("Door", "1234", std::nullopt, "0_0"));
    }
    struct Step {
        const char* tag;
        std::function<QCoro::Task<void>(Told&)> run;
    };
    // The changes both outages make, by story: "Mail" renamed "Webmail", "Travel" created, "Home"
    // renamed "House", "Old" and the code "Door" deleted.
    Step change(const char* tag) {
        const auto env = this->env();
        const QString story = QString::fromLatin1(tag);
        if (story == "storyEditInternetAccount")
            return {tag, [this, env](Told& told) {
                        const auto mail = std::static_pointer_cast<const InternetAccountState>(element("Mail"));
                        return storyEditInternetAccount(
                            env, mail->id, {"Webmail", mail->login, mail->password, mail->note, mail->totp, mail->urls},
                            {told.error(), [&told](bool) { ++told.done; }, {}});
                    }};
        if (story == "storyCreateFolder")
            return {tag, [env](Told& told) {
                        return storyCreateFolder(env, "Travel", "0_0", {told.error(), told.success()});
                    }};
        if (story == "storyRenameFolder")
            return {tag, [this, env](Told& told) {
                        return storyRenameFolder(env, folderRow("Home")->id, "House", {told.error(), told.success()});
                    }};
        if (story == "storyDeleteFolder")
            return {tag, [this, env](Told& told) {
                        return storyDeleteFolder(env, folderRow("Old")->id,
                                                 {told.error(), told.error(), told.success(), Told::yes()});
                    }};
        if (story == "storyDeleteCredential")
            return {tag, [this, env](Told& told) {
                        DeleteCredentialCallbacks cb;
                        cb.confirm = Told::yes();
                        cb.onSuccess = told.success();
                        cb.onError = told.error();
                        return storyDeleteCredential(env, element("Door"), cb);
                    }};
        throw std::invalid_argument("no such change");
    }

    // The server takes requests and never answers. Told by the network (connectivityLost), the
    // device knows at once; else the first change waits for its request's time limit. From then
    // on each change is queued, shown and done at once, without any request. Once the device
    // finds the server back, one synchronisation sends every change once.
    void changesDuringAnOutage(bool connectivityLost) {
        this->fill();
        const auto env = this->env();
        auto& bench = this->bench;
        auto& transport = bench.transport();
        const auto stored = [&]() -> std::size_t {
            if constexpr (Bench::isPro) {
                return std::size_t(bench.net.server->requestCount(QStringLiteral("update-vault-data")));
            } else {
                return bench.network.personalServer->eventsOf(*bench.vault->synchro().syncId()).size();
            }
        };
        const std::size_t storedBefore = stored();
        bench.hang();
        if (connectivityLost) bench.tellNetwork(false);

        const std::vector<Step> steps{
            change("storyEditInternetAccount"),
            change("storyCreateFolder"),
            change("storyRenameFolder"),
            change("storyDeleteFolder"),
            {"storyAddSecureCode",
             [&](Told& told) {
                 return storyAddSecureCode(env, {"Gate", "4321", std::nullopt, "0_0"}, {told.error(), told.success()});
             }},
            change("storyDeleteCredential"),
            {"storyDeleteSelected",
             [&](Told& told) {
                 auto selection = std::make_shared<CredentialSelectionState>();
                 selection->selectAll({});
                 selection->select(this->element("Gate"));
                 selection->select(this->element("Webmail"));
                 DeleteSelectedCallbacks cb;
                 cb.confirm = Told::yes();
                 cb.onError = told.error();
                 cb.onPartialFailure = [&told](DeletionFailures) { ++told.failed; };
                 // No success callback: leaving selection mode says it is done.
                 cb.onNotAllowed = told.error();
                 return [](QCoro::Task<void> story, std::shared_ptr<CredentialSelectionState> selection,
                           Told* told) -> QCoro::Task<void> {
                     co_await std::move(story);
                     if (!selection->valueNotifier.value()) ++told->done;
                 }(storyDeleteSelected(env, selection, cb), selection, &told);
             }},
        };

        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto& step = steps[i];
            SCOPED_TRACE(step.tag);
            env->indicators->syncLoaderSuccess();
            const auto sent = transport.exchanges().size();
            Told told;
            const auto ended = std::make_shared<bool>(false);
            auto running = markEnded(step.run(told), ended);
            if (i == 0 && !connectivityLost) {
                // The first one waits on the server, under the loader, for its request's whole time.
                ASSERT_TRUE(spinUntil([&] { return transport.pendingCount() > 0; }));
                for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
                bench.timers().advance(std::chrono::seconds(29));
                QCoreApplication::processEvents();
                EXPECT_FALSE(*ended);
                EXPECT_FALSE(idle(*env));
                bench.timers().advance(std::chrono::seconds(1));
            }
            // The others: no time passes, and no request is sent.
            ASSERT_TRUE(spinUntil([&] { return *ended; }));
            EXPECT_EQ(told.done, 1);
            EXPECT_EQ(told.failed, 0);
            EXPECT_TRUE(idle(*env));
            EXPECT_EQ(this->indicator(), SyncState::failure);
            EXPECT_EQ(this->lastTag(), QString::fromLatin1(step.tag));
            EXPECT_EQ(transport.pendingCount(), 0);
            if (i > 0 || connectivityLost) EXPECT_EQ(transport.exchanges().size(), sent);
        }
        const QStringList shown = this->bench.tree();
        EXPECT_EQ(this->foldersNamed("Travel"), 1);
        EXPECT_EQ(this->foldersNamed("House"), 1);
        EXPECT_EQ(this->foldersNamed("Old"), 0);
        EXPECT_FALSE(this->element("Door"));
        EXPECT_FALSE(this->element("Webmail"));
        EXPECT_EQ(stored(), storedBefore);

        // The server answers again. After a time-out, the light request tried 30 s after it
        // finds it; else the network says it is back.
        bench.online();
        const QUrl server = Bench::isPro ? QUrl(kProUrl) : QUrl(SimulatedNetwork::kPersoServerOrigin);
        if (connectivityLost) {
            bench.tellNetwork(true);
        } else {
            EXPECT_FALSE(env->connectivity().reaches(server));
            bench.timers().advance(std::chrono::seconds(30));
        }
        ASSERT_TRUE(spinUntil([&] { return env->connectivity().reaches(server); }));

        // What the network's return runs for a pro vault; a personal vault's next synchronisation.
        std::size_t queued = 0;
        if constexpr (Bench::isPro) {
            queued = 1;  // the whole vault, in one upload
            runTask(bench.vault->synchro().launchFullSynchro(nullptr, true));
        } else {
            queued = bench.vault->rawContent()->eventQueue.size();
            runTask(elementsOf(this->vault()).synchroniseWithSharedVaults());
        }
        EXPECT_TRUE(bench.allSent());
        EXPECT_EQ(stored(), storedBefore + queued);
        EXPECT_EQ(bench.tree(), shown);
        runTask(elementsOf(this->vault()).synchroniseWithSharedVaults());
        if constexpr (Bench::isPro) {
            EXPECT_EQ(stored(), storedBefore + 2);  // the content again, nothing added to it
            ProDevice desktop{bench.net, QStringLiteral("desktop")};
            auto other = desktop.enrol(kAlice);
            EXPECT_TRUE(desktop.unlockOnline(other).empty());
            EXPECT_EQ(treeOf(*other), shown);
        } else {
            EXPECT_EQ(stored(), storedBefore + queued);
        }
    }
    SyncState indicator() { return env()->indicators->synchronizationState().value(); }
    QString lastTag() const { return reporter->reports.empty() ? QString() : reporter->reports.back().storyName; }

    ScopedRecordingReporter reporter;
    Bench bench;
};

using Engines = ::testing::Types<PersoBench, ProBench>;
TYPED_TEST_SUITE(HeldChanges, Engines);

// The server stops answering; the program does not know it yet (no connectivity change).
// Each change is queued and shown, its synchronisation fails: the story is done, the failure
// is on the indicator and in the report under the story's tag, and nothing asks the user to
// make it again. Once the server answers, one synchronisation sends them all.
TYPED_TEST(HeldChanges, ChangesWhoseSynchronisationFailsAreDoneAndSentOnceTheServerAnswers) {
    this->fill();
    const auto env = this->env();
    if constexpr (TypeParam::isPro) {
        this->bench.net.unreachable();  // the device still believes it is online
    } else {
        this->bench.offline();
    }

    using Step = typename TestFixture::Step;
    const std::vector<Step> steps{
        this->change("storyEditInternetAccount"),
        {"storyMoveCredential",
         [&](Told& told) {
             return storyMoveCredential(
                 env, this->element("Webmail"),
                 {told.error(), told.success(), told.error(), Told::picks(this->folderRow("Home"))});
         }},
        this->change("storyCreateFolder"),
        this->change("storyRenameFolder"),
        {"storyMoveFolder",
         [&](Told& told) {
             return storyMoveFolder(
                 env, this->folderRow("Travel"),
                 {told.error(), told.error(), told.success(), told.error(), Told::picks(this->folderRow("House"))});
         }},
        this->change("storyDeleteFolder"),
        this->change("storyDeleteCredential"),
    };
    for (const auto& step : steps) {
        this->env()->indicators->syncLoaderSuccess();
        Told told;
        runTask(step.run(told));
        EXPECT_EQ(told.done, 1) << step.tag;
        EXPECT_EQ(told.failed, 0) << step.tag;
        EXPECT_EQ(this->indicator(), SyncState::failure) << step.tag;
        EXPECT_EQ(this->lastTag(), QString::fromLatin1(step.tag));
        EXPECT_TRUE(idle(*env)) << step.tag;
    }
    const QStringList shown = this->bench.tree();
    EXPECT_EQ(this->foldersNamed("Travel"), 1);
    EXPECT_EQ(this->foldersNamed("House"), 1);
    EXPECT_EQ(this->foldersNamed("Old"), 0);
    EXPECT_FALSE(this->element("Door"));
    ASSERT_TRUE(this->element("Webmail"));
    EXPECT_EQ(this->element("Webmail")->parentID, this->folderRow("House")->id);
    EXPECT_EQ(this->folderRow("Travel")->parentID, this->folderRow("House")->id);
    EXPECT_FALSE(this->bench.allSent());

    this->bench.online();
    runTask(elementsOf(this->vault()).synchroniseWithSharedVaults());
    EXPECT_TRUE(this->bench.allSent());
    EXPECT_EQ(this->bench.tree(), shown);
}

// The server stops answering, and the platform still says the network is up.
TYPED_TEST(HeldChanges, AfterOneTimeOutTheNextChangesWaitForNoServerAndGoUpOnceItAnswers) {
    this->changesDuringAnOutage(false);
}

// The server stops answering and the network is known lost: no change waits, not even the first.
TYPED_TEST(HeldChanges, OfflineNoChangeWaitsAndAllGoUpOnceTheNetworkReturns) {
    this->changesDuringAnOutage(true);
}

// A personal vault whose file cannot be written here: the folder reaches the server and is
// shown, and only the save failed. The user is told it was made, so does not make a second.
TEST(HeldChangesOnThisComputer, AFolderMadeWhenTheVaultCannotBeSavedHereIsMadeOnce) {
    PersoBench bench;
    ScopedRecordingReporter reporter;
    reporter.shareWith(bench.env()->reporter);
    ASSERT_FALSE(blockFileWithAFolder(bench.device.dir.path(), QStringLiteral("*.DATA.txt")).isEmpty());

    Told told;
    runTask(storyCreateFolder(bench.env(), "Travel", "0_0", {told.error(), told.success()}));
    EXPECT_EQ(told.done, 1);
    EXPECT_EQ(told.failed, 0);
    EXPECT_TRUE(bench.allSent());
    int travel = 0;
    for (const auto& f : bench.state()->folders) travel += f->name == "Travel";
    EXPECT_EQ(travel, 1);
    EXPECT_EQ(bench.env()->indicators->synchronizationState().value(), SyncState::notSaved);
    EXPECT_TRUE(idle(*bench.env()));
}

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// Two devices of one pro user. The laptop's changes made while the server is down, before the
// laptop knows it, are kept and reach the server once, in one upload, when it answers again;
// the desktop then sees the same vault. What the laptop refuses once it knows it is offline (a
// move, a share) leaves nothing to send later and never reaches the server.
TEST(HeldChangesOnTwoDevices, WhatWasKeptArrivesOnceAndWhatWasRefusedNever) {
    ProBench bench;
    ScopedRecordingReporter reporter;
    reporter.shareWith(bench.env()->reporter);
    const auto env = bench.env();
    auto& laptop = *bench.vault;
    runTask(vaultFoldersOf(laptop).createFolder("Work", "0_0"));
    runTask(vaultFoldersOf(laptop).createFolder("Home", "0_0"));
    runTask(elementsOf(laptop).createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                     std::nullopt, "0_0"));
    runTask(elementsOf(laptop).createSecureCode("Door", "1234", std::nullopt, "0_0"));
    const auto mail = [&] { return credentialNamed(*bench.state(), "Mail"); };
    const auto& server = *bench.net.server;
    const int uploadsBefore = server.requestCount(QStringLiteral("update-vault-data"));

    // The server goes down: the move and the edit are kept.
    bench.net.unreachable();
    Told moved;
    runTask(storyMoveCredential(
        env, mail(), {moved.error(), moved.success(), moved.error(), Told::picks(folderRowNamed(*env, "Work"))}));
    Told edited;
    const auto account = std::static_pointer_cast<const InternetAccountState>(mail());
    runTask(storyEditInternetAccount(
        env, account->id, {"Webmail", account->login, account->password, account->note, account->totp, account->urls},
        {edited.error(), [&edited](bool) { ++edited.done; }, {}}));
    EXPECT_EQ(moved.done + edited.done, 2);
    EXPECT_EQ(moved.failed + edited.failed, 0);
    EXPECT_EQ(env->indicators->synchronizationState().value(), SyncState::failure);

    // Now the laptop knows: a move and a share are refused before any request, nothing queued.
    bench.isOnline = false;
    const auto queued = laptop.pendingEvents().size();
    const auto sent = bench.net.network.transport.exchanges().size();
    Told refusedMove;
    runTask(storyMoveCredential(
        env, credentialNamed(*bench.state(), "Door"),
        {refusedMove.error(), refusedMove.success(), refusedMove.error(), Told::picks(folderRowNamed(*env, "Home"))}));
    Told refusedShare;
    runTask(storyShareCredential(env, credentialNamed(*bench.state(), "Door"),
                                 {refusedShare.error(), refusedShare.success(), Told::yes(), {}}));
    EXPECT_EQ(failureClass(laptop.sharing().createSharedFolder(QStringLiteral("Team"))),
              "ForbiddenOperationWhenOffline");
    EXPECT_EQ(refusedMove.failed + refusedShare.failed, 2);
    EXPECT_EQ(refusedMove.done + refusedShare.done, 0);
    EXPECT_EQ(laptop.pendingEvents().size(), queued);
    EXPECT_EQ(bench.net.network.transport.exchanges().size(), sent);
    QStringList tags;
    for (const auto& r : reporter->reports) tags << r.storyName;
    EXPECT_TRUE(tags.contains("storyShareCredential")) << tags.join(", ").toStdString();

    // Back: what connectivity's return runs sends the kept changes once.
    bench.online();
    runTask(laptop.synchro().launchFullSynchro(nullptr, true));
    EXPECT_TRUE(bench.allSent());
    EXPECT_EQ(server.requestCount(QStringLiteral("update-vault-data")), uploadsBefore + 1);
    runTask(laptop.synchro().launchFullSynchro(nullptr, true));
    EXPECT_EQ(server.requestCount(QStringLiteral("update-vault-data")), uploadsBefore + 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("create-shared-vault")), 0);

    ProDevice desktop{bench.net, QStringLiteral("desktop")};
    auto other = desktop.enrol(kAlice);
    EXPECT_TRUE(desktop.unlockOnline(other).empty());
    EXPECT_EQ(treeOf(*other), bench.tree());
    const auto webmail = credentialNamed(*other->unlockedState(), "Webmail");
    ASSERT_TRUE(webmail);
    EXPECT_EQ(webmail->parentID, folderRowNamed(*env, "Work")->id);
    EXPECT_EQ(credentialNamed(*other->unlockedState(), "Door")->parentID, QStringLiteral("0_0"));
}

// A move into a shared folder copies the element there and deletes it here only once the copy
// reached the server. The server gone before the laptop knows: the move is refused and its copy
// taken back, so that nothing sends it later and the element never stands in both places.
TEST(HeldChangesOnTwoDevices, AMoveIntoASharedFolderWhoseCopyCannotBeSentIsRefusedAndNeverSent) {
    ProBench bench;
    const auto env = bench.env();
    auto& laptop = *bench.vault;
    const std::int64_t team = runTask(laptop.sharing().createSharedFolder(QStringLiteral("Team")));
    runTask(vaultFoldersOf(laptop).createFolder("Work", "0_0"));
    runTask(elementsOf(laptop).createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                     std::nullopt, "0_0"));
    runTask(elementsOf(laptop).createSecureCode("Door", "1234", std::nullopt, folderRowNamed(*env, "Work")->id));
    runTask(elementsOf(laptop).createInternetAccount("Wiki", "me", "pw", std::nullopt, {"https://wiki.test"},
                                                     std::nullopt, folderRowNamed(*env, "Team")->id));
    const QStringList before = bench.tree();
    const auto sharedQueue = [&] { return laptop.sharing().sharedVault(team)->pendingEvents().size(); };

    const struct {
        const char* what;
        std::function<QCoro::Task<void>(Told&)> move;
    } cases[] = {
        {"an account",
         [&](Told& told) {
             return storyMoveCredential(
                 env, credentialNamed(*bench.state(), "Mail"),
                 {told.error(), told.success(), told.error(), Told::picks(folderRowNamed(*env, "Team"))});
         }},
        {"a folder and what it holds",
         [&](Told& told) {
             return storyMoveFolder(
                 env, folderRowNamed(*env, "Work"),
                 {told.error(), told.error(), told.success(), told.error(), Told::picks(folderRowNamed(*env, "Team"))});
         }},
        {"an account out of the shared folder",
         [&](Told& told) {
             return storyMoveCredential(
                 env, credentialNamed(*bench.state(), "Wiki"),
                 {told.error(), told.success(), told.error(), Told::picks(folderRowNamed(*env, "Work"))});
         }},
    };
    bench.net.unreachable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto queued = laptop.pendingEvents().size();
        Told told;
        runTask(c.move(told));
        EXPECT_EQ(told.failed, 1);
        EXPECT_EQ(told.done, 0);
        EXPECT_EQ(bench.tree(), before);
        EXPECT_EQ(sharedQueue(), 0u);
        EXPECT_EQ(laptop.pendingEvents().size(), queued);
    }

    // Back: nothing of the moves goes, and the desktop sees the vault as it was.
    bench.online();
    runTask(laptop.synchro().launchFullSynchro(nullptr));
    EXPECT_TRUE(bench.allSent());
    EXPECT_EQ(bench.tree(), before);
    ProDevice desktop{bench.net, QStringLiteral("desktop")};
    auto other = desktop.enrol(kAlice);
    EXPECT_TRUE(desktop.unlockOnline(other).empty());
    EXPECT_EQ(treeOf(*other), before);
}

}  // namespace
}  // namespace kelvaro::testing
