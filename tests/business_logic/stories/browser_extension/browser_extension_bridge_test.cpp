// The bridge end to end: a simulated device with its vaults, the request handler over its
// environment, the socket server on loopback, and an extension that sets up its session and asks
// for everything the protocol offers.
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "business_logic/stories/auth/unlock_callbacks.h"
#include "business_logic/stories/browser_extension/browser_extension_request_handler.h"
#include "business_logic/stories/elements/element_value_limit.h"
#include "business_logic/stories/otp/totp_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/extension_test_client.h"
#include "support/simulated_device.h"

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

using namespace std::chrono_literals;

const QString kRoot = QStringLiteral("0_0");

QString text(const boost::json::value& value, std::string_view key) {
    return json::toQString(value.as_object().at(key).as_string());
}

// Names of a children list, in order.
QStringList names(const boost::json::value& children) {
    QStringList out;
    for (const auto& item : children.as_array()) out << text(item, "name");
    return out;
}

const boost::json::object* childNamed(const boost::json::value& children, const QString& name) {
    for (const auto& item : children.as_array())
        if (text(item, "name") == name) return &item.as_object();
    return nullptr;
}

// What the screens did for the extension.
struct ScreenPorts {
    std::vector<std::int64_t> unlockRequests;
    std::vector<std::int64_t> lockRequests;
    QStringList copies;
    // How the next unlock ends: true unlocked, false given up; none: it waits for release().
    std::optional<bool> unlockOutcome = true;
    std::shared_ptr<TimerFactory> timers;

    BrowserUIEvents ports() {
        return {[this](std::int64_t vaultIndex) { return unlock(this, vaultIndex); },
                [this](std::int64_t vaultIndex) { return lock(this, vaultIndex); },
                [this](QString password) { return copy(this, password); }};
    }

private:
    static QCoro::Task<bool> unlock(ScreenPorts* self, std::int64_t vaultIndex) {
        self->unlockRequests.push_back(vaultIndex);
        // An unlock that is still in the user's hands: it ends a minute of fake time later.
        if (!self->unlockOutcome) {
            co_await self->timers->sleep(60s);
            co_return true;
        }
        co_return *self->unlockOutcome;
    }
    static QCoro::Task<void> lock(ScreenPorts* self, std::int64_t vaultIndex) {
        self->lockRequests.push_back(vaultIndex);
        co_return;
    }
    static QCoro::Task<void> copy(ScreenPorts* self, QString password) {
        self->copies << password;
        co_return;
    }
};

// One program: its device, its handler, its socket server, and an extension connected to it.
class Program {
public:
    // Strengths are weighed at once unless the launcher says otherwise.
    explicit Program(SimulatedNetwork& network, AccountStrengthCache::Launcher weigh = weighAtOnce())
        : device(network) {
        screens.timers = device.timers;
        strengths = std::make_shared<AccountStrengthCache>(device.env->reporter,
                                                           AccountStrengthCache::EntropicFunction{}, std::move(weigh));
        handler = BrowserExtensionRequestHandler::create(device.env, screens.ports(), strengths);
        server =
            SocketServer::create({device.reporter, device.timers, device.clock, sodiumRandomSource(),
                                  device.env->cryptography, QStringLiteral("app.kelvaro.test"), testKey512Cipher()});
        std::weak_ptr<SocketServer> weak = server;
        device.env->browserExtensionRefresh = [this, weak] {
            ++refreshes;
            if (auto held = weak.lock()) broadcastRefreshVaultsInBrowserExtensions(*held);
        };
        runTask(server->initOnMainThread(handler->asRequestHandler()));
    }

    // An extension set up in the safe mode, connected.
    ExtensionSession connectExtension() {
        ProgramSideSafeSetup setup(device.env->cryptography);
        server->setSetupCallbacks(setup.callbacks());
        server->setSessionIdBeingSetup(setup.sessionId);
        client = std::make_unique<ExtensionTestClient>(*server->port(), QLatin1Char('/') + setup.sessionId);
        EXPECT_TRUE(client->open());
        auto session = runSafeSetup(*client, setup.sessionId, setup.code);
        EXPECT_TRUE(session);
        return session.value_or(ExtensionSession{});
    }

    static AccountStrengthCache::Launcher weighAtOnce() {
        return [](std::function<AccountStrengthCache::BatchResults()> work,
                  std::function<void(AccountStrengthCache::BatchResults)> done) { done(work()); };
    }

    boost::json::object ask(const boost::json::object& request) {
        const auto reply = client->ask(session, request);
        EXPECT_TRUE(reply) << json::write(request);
        return reply.value_or(boost::json::object{{"<no reply>", true}});
    }

    std::shared_ptr<const InternetAccountState> account(const std::shared_ptr<PersoVaultOrchestrator>& vault,
                                                        const QString& name) const {
        for (const auto& account : vault->unlockedState()->internetAccounts)
            if (account->name == name) return account;
        return nullptr;
    }

    SimulatedDevice device;
    ScreenPorts screens;
    std::shared_ptr<AccountStrengthCache> strengths;
    std::shared_ptr<BrowserExtensionRequestHandler> handler;
    std::shared_ptr<SocketServer> server;
    std::unique_ptr<ExtensionTestClient> client;
    ExtensionSession session;
    int refreshes = 0;
};

class BrowserExtensionBridgeTest : public ::testing::Test {
protected:
    BrowserExtensionBridgeTest() {
        vault = program.device.createVault(QStringLiteral("Perso"));
        runTask(vault->folders().createFolder(QStringLiteral("folder 9"), kRoot));
        runTask(vault->folders().createFolder(QStringLiteral("Folder 10"), kRoot));
        const QString folder9 = folderId(QStringLiteral("folder 9"));
        runTask(vault->elements().createInternetAccount(
            QStringLiteral("Zeta"), QStringLiteral("zed@mail.test"), QStringLiteral("password"), std::nullopt,
            {QStringLiteral("https://zeta.example/login")}, std::nullopt, kRoot));
        runTask(vault->elements().createInternetAccount(QStringLiteral("alpha"), QStringLiteral("al@mail.test"),
                                                        QStringLiteral("k7#Vq!2rLw9@xZp4&Tn"), std::nullopt,
                                                        {QStringLiteral("https://alpha.example")}, totp(), kRoot));
        runTask(vault->elements().createInternetAccount(QStringLiteral("Nested"), QStringLiteral("n@mail.test"),
                                                        QStringLiteral("nested-pw"), std::nullopt, {}, std::nullopt,
                                                        folder9));
        locked = program.device.createVault(QStringLiteral("Locked"));
        locked->lock();
        program.session = program.connectExtension();
    }

    static TotpUrlDescriptor totp() { return TotpUrlDescriptor::fromSecret(QStringLiteral("JBSWY3DPEHPK3PXP")); }
    QString folderId(const QString& name) const {
        for (const auto& folder : vault->unlockedState()->folders)
            if (folder->name == name) return folder->id;
        return {};
    }
    QString accountId(const QString& name) const { return program.account(vault, name)->id; }
    boost::json::object accountRequest(const char* request, const QString& name) const {
        return {{"request", request},
                {"vaultId", vault->publicDescription().index},
                {"accountId", accountId(name).toStdString()}};
    }
    bool reportedContractError() const {
        const auto& reports = program.device.reporter->reports;
        return !reports.empty() && reports.back().storyName == QStringLiteral("handleBrowserExtensionMessages");
    }

    SimulatedNetwork network;
    Program program{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::shared_ptr<PersoVaultOrchestrator> locked;
};

const boost::json::object kContractError{{"error", "contract_error"}};

TEST_F(BrowserExtensionBridgeTest, PingAndTheRequestsThatAreNotOnes) {
    EXPECT_EQ(program.ask({{"request", "ping"}}), (boost::json::object{{"pong", true}}));

    auto& logs = program.device.reporter->logs;
    const auto logged = logs.size();
    EXPECT_EQ(program.ask({{"vaultId", 1}}), (boost::json::object{{"error", "missing_request"}}));
    EXPECT_EQ(logs.size(), logged);
    EXPECT_EQ(program.ask({{"request", "stealEverything"}}), (boost::json::object{{"error", "unknwown_request"}}));
    // The name the sender chose is not logged.
    EXPECT_EQ(logs.last(), QStringLiteral("handleBrowserExtensionMessages <unknown>"));
    EXPECT_EQ(program.ask({{"request", 12}}), kContractError);
    EXPECT_TRUE(reportedContractError());
}

TEST_F(BrowserExtensionBridgeTest, TheVaultListHoldsEachVaultInOrderWithItsSortedTree) {
    const auto content = program.ask({{"request", "getVaultListContent"}});
    EXPECT_TRUE(content.at("proVaults").as_array().empty());
    const auto& persoVaults = content.at("persoVaults").as_array();
    ASSERT_EQ(persoVaults.size(), 2u);
    const auto& perso = persoVaults[0].as_object();
    EXPECT_EQ(perso.at("id"), vault->publicDescription().index);
    EXPECT_EQ(perso.at("name"), "Perso");
    EXPECT_EQ(perso.at("isLocked"), false);
    // Accounts first, then folders, each by natural order of the lower-cased names.
    EXPECT_EQ(names(perso.at("children")), (QStringList{"alpha", "Zeta", "folder 9", "Folder 10"}));
    const auto* folder9 = childNamed(perso.at("children"), QStringLiteral("folder 9"));
    ASSERT_TRUE(folder9);
    EXPECT_EQ(names(folder9->at("children")), QStringList{"Nested"});

    const auto* alpha = childNamed(perso.at("children"), QStringLiteral("alpha"));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(*alpha, (boost::json::object{{"type", "account"},
                                           {"id", accountId(QStringLiteral("alpha")).toStdString()},
                                           {"name", "alpha"},
                                           {"login", "al@mail.test"},
                                           {"redirectUrls", boost::json::array{"https://alpha.example"}},
                                           {"hasPassword", true},
                                           {"pwdLength", 19},
                                           {"passwordShield", "strong"},
                                           {"hasTotp", true},
                                           {"canSeeSecrets", true},
                                           {"canUpdateSecrets", true}}));
    EXPECT_EQ(childNamed(perso.at("children"), QStringLiteral("Zeta"))->at("passwordShield"), "weak");

    EXPECT_EQ(persoVaults[1].as_object(), (boost::json::object{{"id", locked->publicDescription().index},
                                                               {"name", "Locked"},
                                                               {"isLocked", true},
                                                               {"children", boost::json::array{}}}));
}

TEST_F(BrowserExtensionBridgeTest, AccountSecretsAreServedFromTheUnlockedVault) {
    EXPECT_EQ(program.ask(accountRequest("getAccountCredentials", QStringLiteral("Zeta"))),
              (boost::json::object{{"login", "zed@mail.test"}, {"password", "password"}, {"passwordShield", "weak"}}));

    EXPECT_EQ(program.ask(accountRequest("copyPassword", QStringLiteral("alpha"))), boost::json::object{});
    EXPECT_EQ(program.screens.copies, QStringList{"k7#Vq!2rLw9@xZp4&Tn"});

    const auto code = program.ask(accountRequest("getAccountTotp", QStringLiteral("alpha")));
    const Clock& clock = *program.device.clock;
    EXPECT_EQ(json::toQString(code.at("totp").as_string()),
              TotpStories::generateTotp(totp(), *program.device.reporter, clock));
    EXPECT_EQ(code.at("remainingSeconds"), TotpStories::remainingTotpSeconds(totp(), clock));

    auto basic = accountRequest("getHttpBasicAuthenticatedUrl", QStringLiteral("Zeta"));
    basic["url"] = "https://intranet.example:8443/path?q=1#top";
    EXPECT_EQ(
        program.ask(basic),
        (boost::json::object{{"authenticatedUrl", "https://zed%40mail.test:password@intranet.example:8443/path"}}));

    const auto generated = program.ask({{"request", "generateStrongPassword"}});
    EXPECT_EQ(json::toQString(generated.at("generatedPassword").as_string()).size(), 18);
}

TEST_F(BrowserExtensionBridgeTest, AccountRequestsThatCannotBeServedAreContractErrorsThatQuoteNothing) {
    const QString marker = QStringLiteral("no-such-account-7f3a");
    const std::int64_t vaultId = vault->publicDescription().index;
    const boost::json::object cases[] = {
        {{"request", "getAccountCredentials"}, {"vaultId", vaultId}, {"accountId", marker.toStdString()}},
        {{"request", "getAccountCredentials"}, {"vaultId", locked->publicDescription().index}, {"accountId", "1_1"}},
        {{"request", "getAccountCredentials"}, {"vaultId", 999}, {"accountId", "1_1"}},
        {{"request", "getAccountCredentials"}, {"accountId", "1_1"}},
        {{"request", "copyPassword"}, {"vaultId", "1"}, {"accountId", "1_1"}},
        accountRequest("getAccountTotp", QStringLiteral("Zeta")),
        accountRequest("getHttpBasicAuthenticatedUrl", QStringLiteral("Zeta")),
        {{"request", "unlockVault"}},
        {{"request", "lockVault"}, {"vaultId", 1.5}},
        {{"request", "createAccountInVault"}, {"url", "https://x.example"}},
        {{"request", "updateAccountInVault"}, {"vaultId", vaultId}},
    };
    for (const auto& request : cases) {
        EXPECT_EQ(program.ask(request), kContractError) << json::write(request);
        EXPECT_TRUE(reportedContractError()) << json::write(request);
    }
    for (const auto& report : program.device.reporter->reports) EXPECT_FALSE(report.text.contains(marker));
    EXPECT_TRUE(program.screens.copies.isEmpty());
    EXPECT_TRUE(program.screens.unlockRequests.empty());
}

TEST_F(BrowserExtensionBridgeTest, AccountsAreCreatedOnceAndEditedInTheUnlockedVault) {
    const std::int64_t vaultId = vault->publicDescription().index;
    const boost::json::object create{{"request", "createAccountInVault"},
                                     {"vaultId", vaultId},
                                     {"url", "https://shop.example:8080/cart?item=3"},
                                     {"login", "me@mail.test"},
                                     {"password", "first-pw"}};
    EXPECT_EQ(program.ask(create), (boost::json::object{{"success", true}}));
    const auto created = program.account(vault, QStringLiteral("shop.example"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->parentID, kRoot);
    EXPECT_EQ(created->urls, QStringList{"https://shop.example:8080"});
    EXPECT_EQ(created->login, QStringLiteral("me@mail.test"));
    EXPECT_EQ(created->password, QStringLiteral("first-pw"));

    // The same address, login and password again creates nothing; a new password a second one.
    const auto count = [&] { return vault->unlockedState()->internetAccounts.size(); };
    const auto before = count();
    EXPECT_EQ(program.ask(create), (boost::json::object{{"success", true}}));
    EXPECT_EQ(count(), before);
    auto other = create;
    other["password"] = "second-pw";
    program.ask(other);
    EXPECT_EQ(count(), before + 1);
    // In a locked vault nothing changes, and the extension hears it went well.
    auto inLocked = create;
    inLocked["vaultId"] = locked->publicDescription().index;
    EXPECT_EQ(program.ask(inLocked), (boost::json::object{{"success", true}}));

    // An empty new password leaves the password as it was.
    EXPECT_EQ(program.ask({{"request", "updateAccountInVault"},
                           {"vaultId", vaultId},
                           {"accountId", created->id.toStdString()},
                           {"newLogin", "new@mail.test"},
                           {"newPassword", ""}}),
              (boost::json::object{{"success", true}}));
    const auto edited = program.account(vault, QStringLiteral("shop.example"));
    EXPECT_EQ(edited->login, QStringLiteral("new@mail.test"));
    EXPECT_EQ(edited->password, QStringLiteral("first-pw"));

    EXPECT_EQ(program.ask({{"request", "addUrlToAccount"},
                           {"vaultId", vaultId},
                           {"accountId", created->id.toStdString()},
                           {"url", "https://pay.example/checkout?session=abc#step2"}}),
              (boost::json::object{{"success", true}}));
    EXPECT_EQ(program.account(vault, QStringLiteral("shop.example"))->urls,
              (QStringList{"https://shop.example:8080", "https://pay.example/checkout"}));
    EXPECT_EQ(program.ask({{"request", "addUrlToAccount"}, {"vaultId", vaultId}, {"accountId", "x"}}),
              (boost::json::object{{"success", false}}));
}

// A value the synchronisation cannot carry is refused before anything is queued: otherwise it
// would hold back every later change of the vault.
TEST_F(BrowserExtensionBridgeTest, ValuesLongerThanAnElementMayHoldAreRefused) {
    const std::int64_t vaultId = vault->publicDescription().index;
    const std::string tooLong(std::size_t(kMaxElementValueLength) + 1, 'a');
    const std::string zetaId = accountId(QStringLiteral("Zeta")).toStdString();
    const boost::json::object cases[] = {
        {{"request", "createAccountInVault"},
         {"vaultId", vaultId},
         {"url", "https://long.example"},
         {"password", tooLong}},
        {{"request", "createAccountInVault"},
         {"vaultId", vaultId},
         {"url", "https://long.example"},
         {"login", tooLong}},
        {{"request", "updateAccountInVault"}, {"vaultId", vaultId}, {"accountId", zetaId}, {"newPassword", tooLong}},
        {{"request", "updateAccountInVault"}, {"vaultId", vaultId}, {"accountId", zetaId}, {"newLogin", tooLong}},
        {{"request", "addUrlToAccount"},
         {"vaultId", vaultId},
         {"accountId", zetaId},
         {"url", "https://long.example/" + tooLong + "?q=1"}},
    };
    const auto before = vault->unlockedState();
    for (const auto& request : cases) {
        EXPECT_EQ(program.ask(request), kContractError) << json::write(request).substr(0, 80);
        EXPECT_TRUE(reportedContractError());
    }
    EXPECT_EQ(vault->unlockedState()->internetAccounts.size(), before->internetAccounts.size());
    const auto zeta = program.account(vault, QStringLiteral("Zeta"));
    EXPECT_EQ(zeta->login, QStringLiteral("zed@mail.test"));
    EXPECT_EQ(zeta->password, QStringLiteral("password"));
    EXPECT_EQ(zeta->urls, QStringList{"https://zeta.example/login"});

    // At the limit itself the value is taken.
    EXPECT_EQ(program.ask({{"request", "createAccountInVault"},
                           {"vaultId", vaultId},
                           {"url", "https://long.example"},
                           {"login", tooLong.substr(1)}}),
              (boost::json::object{{"success", true}}));
    const auto created = program.account(vault, QStringLiteral("long.example"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->login.size(), kMaxElementValueLength);
}

TEST_F(BrowserExtensionBridgeTest, UnlockAndLockGoThroughTheScreensAndRefreshTheExtension) {
    const std::int64_t index = locked->publicDescription().index;
    program.client->pushes.clear();
    EXPECT_EQ(program.ask({{"request", "unlockVault"}, {"vaultId", index}}), boost::json::object{});
    EXPECT_EQ(program.screens.unlockRequests, std::vector<std::int64_t>{index});
    EXPECT_FALSE(program.device.env->vaultUnlockInProgress);
    EXPECT_THAT(program.client->pushes, ::testing::Contains(boost::json::object{{"msgFromApp", "forceRefresh"}}));

    // The user gives up: the extension is told so instead of waiting for ever.
    program.screens.unlockOutcome = false;
    EXPECT_EQ(program.ask({{"request", "unlockVault"}, {"vaultId", index}}),
              (boost::json::object{{"error", "cancelled"}}));
    EXPECT_FALSE(program.device.env->vaultUnlockInProgress);

    // While an unlock waits for the user, a second one is answered at once and opens nothing.
    program.screens.unlockOutcome.reset();
    program.client->sendRequest(program.session, 1, {{"request", "unlockVault"}, {"vaultId", index}});
    ASSERT_TRUE(spinFor([&] { return program.screens.unlockRequests.size() == 3; }));
    EXPECT_TRUE(program.device.env->vaultUnlockInProgress);
    EXPECT_EQ(program.ask({{"request", "unlockVault"}, {"vaultId", index}}), boost::json::object{});
    EXPECT_EQ(program.screens.unlockRequests.size(), 3u);
    program.device.timers->advance(60s);
    const auto first = program.client->nextReply(program.session);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->at("requestId"), 1);
    EXPECT_FALSE(program.device.env->vaultUnlockInProgress);

    const int refreshes = program.refreshes;
    EXPECT_EQ(program.ask({{"request", "lockVault"}, {"vaultId", index}}), boost::json::object{});
    EXPECT_EQ(program.screens.lockRequests, std::vector<std::int64_t>{index});
    EXPECT_EQ(program.refreshes, refreshes + 1);
}

TEST_F(BrowserExtensionBridgeTest, AnyRequestIsActivityInEveryUnlockedVault) {
    int autolocks = 0;
    vault->setAutolockTimer(60, [&] { ++autolocks; });
    program.device.timers->advance(50s);
    program.ask({{"request", "ping"}});
    program.device.timers->advance(50s);
    EXPECT_TRUE(vault->isUnlocked());
    program.device.timers->advance(11s);
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(autolocks, 1);
}

TEST_F(BrowserExtensionBridgeTest, TheLoaderIsHiddenOnlyByTheRequestThatShowedIt) {
    program.device.env->indicators->showLoader();
    program.ask({{"request", "ping"}});
    EXPECT_TRUE(program.device.env->indicators->loadingStateNotifier().value().loading);
    program.device.env->indicators->hideLoader();

    std::vector<bool> shown;
    const auto watch = program.device.env->indicators->loadingStateNotifier().subscribe(
        [&](const LoadingState& s) { shown.push_back(s.loading); });
    program.ask({{"request", "addUrlToAccount"},
                 {"vaultId", vault->publicDescription().index},
                 {"accountId", accountId(QStringLiteral("Zeta")).toStdString()},
                 {"url", "https://zeta.example/other"}});
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(BrowserExtensionBridgeTest, WeighedStrengthsAreForgottenOnceEveryVaultIsLocked) {
    program.ask({{"request", "getVaultListContent"}});
    EXPECT_GT(program.strengths->size(), 0u);
    vault->lock();
    ASSERT_TRUE(spinFor([&] { return !vault->isUnlocked() && program.strengths->size() == 0; }));
}

// The strengths of a vault just opened are on their way when the list is asked: it waits for
// them a while so that it carries them; past that, it goes with "unknown" and the extension is
// asked to refresh once they arrive.
TEST(BrowserExtensionStrengthsTest, TheVaultListWaitsABoundedTimeForStrengthsBeingWeighed) {
    for (const bool weighedInTime : {true, false}) {
        SCOPED_TRACE(weighedInTime ? "weighed in time" : "weighed too late");
        std::vector<std::function<void()>> weighing;
        SimulatedNetwork network;
        Program program(network, [&weighing](std::function<AccountStrengthCache::BatchResults()> work,
                                             std::function<void(AccountStrengthCache::BatchResults)> done) {
            weighing.push_back([work, done] { done(work()); });
        });
        auto vault = program.device.createVault(QStringLiteral("Perso"));
        runTask(vault->elements().createInternetAccount(QStringLiteral("Zeta"), QStringLiteral("zed@mail.test"),
                                                        QStringLiteral("password"), std::nullopt, {}, std::nullopt,
                                                        kRoot));
        program.session = program.connectExtension();
        const auto weighAll = [&] {
            for (auto& batch : std::exchange(weighing, {})) batch();
        };
        const auto shield = [&] {
            const auto frame = program.client->nextReply(program.session);
            const auto& perso = frame->at("reply").at("persoVaults").as_array().at(0);
            return perso.at("children").as_array().at(0).at("passwordShield");
        };

        program.client->sendRequest(program.session, 1, {{"request", "getVaultListContent"}});
        ASSERT_TRUE(spinFor([&] { return !weighing.empty(); }));
        EXPECT_FALSE(program.client->hasFrameWithin(100));
        if (weighedInTime) {
            program.device.timers->advance(BrowserExtensionRequestHandler::kStrengthsWait / 2);
            weighAll();
            program.device.timers->advance(BrowserExtensionRequestHandler::kStrengthsLook);
            EXPECT_EQ(shield(), "weak");
        } else {
            program.device.timers->advance(BrowserExtensionRequestHandler::kStrengthsWait);
            EXPECT_EQ(shield(), "unknown");
            const int refreshes = program.refreshes;
            weighAll();
            EXPECT_TRUE(spinFor([&] { return program.refreshes > refreshes; }));
        }
    }
}

// Two programs in one process: each serves its own vaults to its own extension.
TEST(BrowserExtensionTwoProgramsTest, EachProgramServesOnlyItsOwnDevice) {
    SimulatedNetwork network;
    Program first(network);
    Program second(network);
    first.device.createVault(QStringLiteral("First's vault"));
    second.device.createVault(QStringLiteral("Second's vault"));
    first.session = first.connectExtension();
    second.session = second.connectExtension();
    EXPECT_NE(first.server->port(), second.server->port());

    const auto vaultNames = [](Program& program) {
        QStringList out;
        const auto content = program.ask({{"request", "getVaultListContent"}});
        for (const auto& v : content.at("persoVaults").as_array()) out << text(v, "name");
        return out;
    };
    EXPECT_EQ(vaultNames(first), QStringList{"First's vault"});
    EXPECT_EQ(vaultNames(second), QStringList{"Second's vault"});

    // A refresh of one program reaches only its own extension.
    first.device.env->browserExtensionRefresh();
    ASSERT_TRUE(first.client->nextFrame());
    EXPECT_FALSE(second.client->hasFrameWithin(200));
    // One program's session is unknown to the other.
    ExtensionTestClient stray(*second.server->port());
    ASSERT_TRUE(stray.open());
    stray.sendRequest(first.session, 1, {{"request", "ping"}});
    const auto refused = stray.nextFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->at("error"), "unauthorized");
}

}  // namespace
}  // namespace kelvaro::testing
