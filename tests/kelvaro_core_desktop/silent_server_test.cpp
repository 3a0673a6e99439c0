// Changes made while the development server program accepts requests and never answers them,
// over the program's own HTTP transport. Time runs 8 times faster: the transport's 30 s time-out
// lasts 3.75 s, and the devices' own timers (how long a request has kept them waiting, when a
// silent server is tried again) follow at the same pace.
#include "../business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/folder_stories.h"
#include "business_logic/stories/elements/story_benches.h"
#include "business_logic/stories/pro_vault/pro_dev_server_enrolment.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "desktop_transport.h"
#include "server_log.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace kelvaro::testing {
namespace {

constexpr int kTimeScale = 8;
// The transport's time limit of a request, in real time.
constexpr std::chrono::milliseconds kTimeOut = std::chrono::milliseconds(30'000) / kTimeScale;

// What the screen is told by one story.
struct Told {
    int done = 0;
    int failed = 0;
};

struct Change {
    const char* tag;
    std::function<QCoro::Task<void>(Told&)> run;
};

QCoro::Task<void> markEnded(QCoro::Task<void> story, std::shared_ptr<bool> ended) {
    co_await std::move(story);
    *ended = true;
}

// The changes made while the server is silent, to the device's current vault, which holds the
// account "Mail" and the folders "Home" and "Old": "Mail" renamed "Webmail", "Travel" created,
// "Home" renamed "House", "Old" deleted.
template <typename State>
std::vector<Change> changesTo(std::shared_ptr<DeviceEnvironment> env, std::function<State()> state) {
    const auto yes = []() -> QCoro::Task<bool> { co_return true; };
    return {
        {"storyEditInternetAccount",
         [env, state](Told& told) {
             const auto mail = std::static_pointer_cast<const InternetAccountState>(credentialNamed(*state(), "Mail"));
             return storyEditInternetAccount(
                 env, mail->id, {"Webmail", mail->login, mail->password, mail->note, mail->totp, mail->urls},
                 {[&told] { ++told.failed; }, [&told](bool) { ++told.done; }, {}});
         }},
        {"storyCreateFolder",
         [env](Told& told) {
             return storyCreateFolder(env, "Travel", "0_0", {[&told] { ++told.failed; }, [&told] { ++told.done; }});
         }},
        {"storyRenameFolder",
         [env](Told& told) {
             return storyRenameFolder(env, folderRowNamed(*env, "Home")->id, "House",
                                      {[&told] { ++told.failed; }, [&told] { ++told.done; }});
         }},
        {"storyDeleteFolder",
         [env, yes](Told& told) {
             return storyDeleteFolder(
                 env, folderRowNamed(*env, "Old")->id,
                 {[&told] { ++told.failed; }, [&told] { ++told.failed; }, [&told] { ++told.done; }, yes});
         }},
    };
}

// Makes the changes in turn while the server is silent and the device does not know it yet: the
// first waits for its request's time limit under the loader; the others are done at once. Each
// is told done, with its failure on the indicator.
void makeChangesWhileTheServerIsSilent(DeviceEnvironment& env, const std::vector<Change>& changes) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].tag);
        env.indicators->syncLoaderSuccess();
        Told told;
        const auto ended = std::make_shared<bool>(false);
        QElapsedTimer took;
        took.start();
        auto running = markEnded(changes[i].run(told), ended);
        if (i == 0) {
            ASSERT_TRUE(spinUntil([&] { return *ended || took.elapsed() >= kTimeOut.count() / 2; }));
            EXPECT_FALSE(*ended);
            EXPECT_FALSE(idle(env));
        }
        ASSERT_TRUE(spinUntil([&] { return *ended; }));
        // Qt's timers may fire a little early.
        if (i == 0) EXPECT_GE(took.elapsed(), kTimeOut.count() * 9 / 10);
        if (i > 0) EXPECT_LT(took.elapsed(), kTimeOut.count() / 2);
        EXPECT_EQ(told.done, 1);
        EXPECT_EQ(told.failed, 0);
        EXPECT_TRUE(idle(env));
        EXPECT_EQ(env.indicators->synchronizationState().value(), SyncState::failure);
    }
}

// The endpoints of the requests the server held while it was silent, the light requests that
// try whether it answers again left out.
QStringList heldEndpoints(const QByteArray& resumeAnswer) {
    QStringList endpoints;
    for (const auto& each : QJsonDocument::fromJson(resumeAnswer).object().value("held").toArray()) {
        const auto held = each.toObject();
        if (held.value("method").toString() == QLatin1String("HEAD")) continue;
        endpoints << held.value("target").toString().section(u'?', 0, 0).section(u'/', -1);
    }
    return endpoints;
}

// The server stops answering; once it answers again, the changes go up. Pausing from a request
// to the upload endpoint lets the server answer the synchronisation's first request and hold its
// upload; handling the abandoned requests at the resume stores that upload, whose answer was
// never received.
struct Outage {
    const char* what;
    QByteArray pause;
    bool storesTheAbandonedRequests;
    QString heldEndpoint;  // the one request that waits for the server, the first change's
};

void PrintTo(const Outage& outage, std::ostream* out) {
    *out << outage.what;
}

class PersonalVaultOverASilentServer : public ::testing::TestWithParam<Outage> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
        a.emplace(network);
        b.emplace(network);
        onA = a->createVault("Perso");
        runTask(vaultFoldersOf(*onA).createFolder("Home", "0_0"));
        runTask(vaultFoldersOf(*onA).createFolder("Old", "0_0"));
        runTask(elementsOf(*onA).createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                       std::nullopt, "0_0"));
        runTask(onA->synchro().launchDeviceSynchro());
        onB = b->createVault("Perso");
        onB->mutableRawContent().metadata = onA->rawContent()->metadata;
        onB->mutableRawContent().metadata.currentDeviceIndex = 2;
        onB->mutableRawContent().eventQueue.clear();
        runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
        a->env->roots->setCurrentVault(onA->publicDescription().index, false);
    }

    DevServerProcess server;
    SimulatedNetwork network;
    DesktopTransport transport{std::make_shared<ScaledTimerFactory>(kTimeScale)};
    FakeTimeAtScale time{network.timers, kTimeScale};
    std::optional<SimulatedDevice> a, b;
    std::shared_ptr<PersoVaultOrchestrator> onA, onB;
};

// Once it answers again (found by the light request tried 30 s after the time-out), the next
// synchronisation sends every change once, and the other device sees the same log.
TEST_P(PersonalVaultOverASilentServer, OnlyTheFirstChangeWaitsAndEachGoesUpOnceTheServerAnswers) {
    const Outage& outage = GetParam();
    const QUrl origin(server.origin());
    ASSERT_EQ(server.postHook("server/pause", outage.pause), 204);
    ASSERT_NO_FATAL_FAILURE(
        makeChangesWhileTheServerIsSilent(*a->env, changesTo<std::shared_ptr<const PersoVaultStateUnlocked>>(
                                                       a->env, [vault = onA] { return vault->unlockedState(); })));
    const QStringList shown = treeOf(*onA->unlockedState());
    EXPECT_EQ(shown, QStringList({"account 1_2 Webmail 0_0", "folder 1_0 House 0_0", "folder 1_3 Travel 0_0"}));
    EXPECT_TRUE(a->env->connectivity().knownSilent(origin));

    const auto resumed = server.postHookForAnswer(
        "server/resume", outage.storesTheAbandonedRequests ? R"({"handleAbandoned":true})" : "{}");
    ASSERT_EQ(resumed.status, 200);
    EXPECT_EQ(heldEndpoints(resumed.body), QStringList{outage.heldEndpoint});

    ASSERT_TRUE(spinUntil([&] { return a->env->connectivity().reaches(origin); }));
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_TRUE(onA->rawContent()->eventQueue.empty());
    const auto stored = serverLogOf(*a, *onA);
    EXPECT_EQ(stored, logOf(*onA));
    EXPECT_EQ(copiesIn(stored), 0);

    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(logOf(*onB), logOf(*onA));
    EXPECT_EQ(treeOf(*onB->unlockedState()), shown);
    EXPECT_TRUE(credentialNamed(*onB->unlockedState(), "Webmail"));
}

INSTANTIATE_TEST_SUITE_P(
    Outages, PersonalVaultOverASilentServer,
    ::testing::Values(Outage{"from the first request", "{}", false, QStringLiteral("get-perso-vault-events")},
                      Outage{"from the upload, which it stores after its client left",
                             R"({"from":"update-perso-vault-events"})", true,
                             QStringLiteral("update-perso-vault-events")}),
    [](const auto& info) { return info.index == 0 ? "SilentFromTheFirstRequest" : "StoresTheUnansweredUpload"; });

// The pro server is hosted by the same program, at the same origin: it falls silent with the
// personal server. When it answers again, what the program runs on the server's return uploads
// the vault, once, and the other device sees it.
TEST(ProVaultOverASilentServer, OnlyTheFirstChangeWaitsAndTheVaultGoesUpOnceWhenTheServerAnswers) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    ProNetwork net;
    net.network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    DesktopTransport transport{std::make_shared<ScaledTimerFactory>(kTimeScale)};
    FakeTimeAtScale time{net.network.timers, kTimeScale};
    ASSERT_EQ(server.postHook("pro/set-device-access-mode", R"({"mode":"adminApproval"})"), 204);
    ProDevice laptop(net, QStringLiteral("laptop"));
    ProDevice desktop(net, QStringLiteral("desktop"));
    const auto onLaptop = enrolOverHttp(laptop, server);
    ASSERT_TRUE(onLaptop->isUnlocked());
    runTask(vaultFoldersOf(*onLaptop).createFolder("Home", "0_0"));
    runTask(vaultFoldersOf(*onLaptop).createFolder("Old", "0_0"));
    runTask(elementsOf(*onLaptop).createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                        std::nullopt, "0_0"));
    const auto onDesktop = enrolOverHttp(desktop, server);
    ASSERT_TRUE(onDesktop->isUnlocked());
    const auto env = laptop.device.env;
    env->roots->setCurrentVault(onLaptop->publicDescription().index, true);
    env->isAppVisibleNotifier->setValue(true);
    const auto returnWork = env->whenConnectivityRestored(
        [device = std::weak_ptr<DeviceEnvironment>(env)] { return onConnectivityRestored(device); });

    const QUrl origin(server.origin());
    ASSERT_EQ(server.postHook("server/pause", "{}"), 204);
    ASSERT_NO_FATAL_FAILURE(
        makeChangesWhileTheServerIsSilent(*env, changesTo<std::shared_ptr<const ProVaultStateUnlocked>>(
                                                    env, [vault = onLaptop] { return vault->unlockedState(); })));
    const QStringList shown = treeOf(*onLaptop);
    EXPECT_EQ(shown, QStringList({"account 3 Webmail 0_0", "folder 1 House 0_0", "folder 4 Travel 0_0"}));
    EXPECT_TRUE(env->connectivity().knownSilent(origin));
    EXPECT_FALSE(onLaptop->pendingEvents().empty());

    const QRegularExpression upload(R"(^pro POST \S*/update-vault-data -> 200$)");
    const int uploadsBefore = server.printedCount(upload);
    const auto resumed = server.postHookForAnswer("server/resume", "{}");
    ASSERT_EQ(resumed.status, 200);
    EXPECT_EQ(heldEndpoints(resumed.body), QStringList{QStringLiteral("update-vault-data")});

    ASSERT_TRUE(spinUntil([&] { return onLaptop->pendingEvents().empty(); }));
    runTask(onDesktop->synchro().launchFullSynchro());
    EXPECT_EQ(treeOf(*onDesktop), shown);
    EXPECT_EQ(server.printedCount(upload), uploadsBefore + 1);
}

}  // namespace
}  // namespace kelvaro::testing
