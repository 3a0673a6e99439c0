// The set-up of browser extensions end to end: the set-up stories drive a socket server on
// loopback, and an extension written from the protocol runs its side of the safe and quick
// set-ups, speaks, gets revoked, and comes back after a restart of the program.
#include "../pro_vault/pro_vault_test_support.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/external_models/browser_extension/browser_extension_quick_mode_cache.h"
#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/settings/browser_extension_unsafe_config_persistor.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "business_logic/stories/browser_extension/browser_setup_preference_stories.h"
#include "foundation/exceptions/browser_exceptions.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "support/extension_safe_setup.h"
#include "support/extension_test_client.h"
#include "support/recording_browser_launcher.h"
#include "support/seeded_browser_setup_preferences.h"
#include "support/simulated_device.h"

#include <QUrlQuery>

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An already finished task, so that the safe mode hook in Bridge can return a task from both
// branches even when the stories are gone.
QCoro::Task<void> noWork() {
    co_return;
}

// Sends the whole request back under "echo". That key is what answers() looks for, so a reply
// holding it has passed through this handler.
QCoro::Task<boost::json::object> echoHandler(boost::json::object request) {
    co_return boost::json::object{{"echo", request}};
}

// False both when no reply comes and when a reply lacks "echo", so tests can use it for a refused
// session as well as for a live one.
bool answers(ExtensionTestClient& client, const ExtensionSession& session) {
    const auto reply = client.ask(session, {{"action", "ping"}});
    return reply && reply->contains("echo");
}

// Full decoding matters for the key: "a%2Bb%2Fc%3D%3D" in the address comes back as "a+b/c==",
// which base64Decode can read. A parameter the address lacks gives an empty string.
QString query(const QString& address, const QString& key) {
    return QUrlQuery(QUrl(address)).queryItemValue(key, QUrl::FullyDecoded);
}

// One program's bridge over a device: its server, preferences, cache and set-up stories.
struct Bridge {
    // The default member initialisers run before this body, so launcher already exists when the
    // stories receive it. Server, preferences and cache are made first for the same reason.
    // Nothing listens yet: start() does that.
    Bridge(SimulatedDevice& device, std::shared_ptr<MemoryKeyring> keyring) : device(device) {
        server =
            SocketServer::create({device.reporter, device.timers, device.clock, sodiumRandomSource(),
                                  device.env->cryptography, QStringLiteral("app.kelvaro.test"), testKey512Cipher()});
        preferences = std::make_shared<BrowserSetupPreferenceStories>(device.env);
        // What the cache writes depends on the keyring and on protection.key in the device's
        // directory. Both live outside the bridge, which is why a second bridge over the same
        // device and keyring can read what the first one stored.
        cache = std::make_shared<BrowserExtensionUnsafeConfigPersistor>(
            device.env->settings,
            std::make_shared<UserDataProtector>(std::move(keyring), device.dir.file(QStringLiteral("protection.key"))));
        // The last argument runs the work it receives at once, in the caller, so nothing passed
        // through it waits for a later turn of the event loop.
        stories = BrowserExtensionConfigStories::create({server, preferences, cache, launcher, device.env->cryptography,
                                                         device.timers, QStringLiteral("app.kelvaro.test"),
                                                         [](std::function<void()> work) { work(); }});
        // The stories are handed preferences, so a strong pointer in the hook could close a cycle
        // and keep the old bridge's objects alive after a restart. The weak pointer leaves the
        // stories free to go.
        std::weak_ptr<BrowserExtensionConfigStories> weak = stories;
        preferences->onSafeModeChosen = [weak] {
            const auto held = weak.lock();
            return held ? held->disconnectAndForgetAllSessions() : noWork();
        };
    }

    // Preferences are read before the server starts, since cached sessions may come back only
    // while quick mode is allowed. The port is checked here because the tests dereference it
    // without asking again.
    void start() {
        runTask(preferences->getPersoVaultsBrowserSetupPreferences());
        runTask(stories->startServerSocker(echoHandler));
        ASSERT_TRUE(server->port());
    }

    // A safe set-up to the point where the program waits for the extension.
    QString startSafeSetup(BrowserApp browser) {
        // Returns the code the user would type into the extension. Init comes first because it
        // makes the code and the session; only then is the browser opened with that session's
        // address.
        QString code;
        // The code must arrive while init runs, as it is returned right after. The success
        // callback fires much later, when the extension has finished its side, and it captures
        // this, so the bridge has to be alive by then.
        runTask(stories->browserSetupInit(browser, {[&](QString c) { code = c; }, {}, [this] { ++successes; }}));
        runTask(stories->browserSetupOpenBrowser({}, [] { ADD_FAILURE() << "no port"; }));
        return code;
    }

    // Returns the address that would be opened in the browser. Either failure callback fails the
    // test and leaves the address empty. onConnected is passed on to the story and may be called
    // long after this function returns.
    QString quickSetup(BrowserApp browser, std::function<void()> onConnected = {}) {
        QString address;
        runTask(stories->getBrowserQuickSetupUrl(
            browser, {[] { ADD_FAILURE() << "quick set-up failed"; }, std::move(onConnected),
                      [] { ADD_FAILURE() << "no port"; }, [&](QString url) { address = url; }}));
        return address;
    }

    // Two results mean different things to the tests: no value says that there is no cache at all,
    // while a value with an empty list says that a cache was written and holds no session. Every
    // call reads the cache anew.
    std::optional<BrowserExtensionQuickModeCache> cached() { return runTask(cache->getCache()); }

    SimulatedDevice& device;
    // Shared with the stories, so a test can look at what was opened or make the next opening fail
    // through the same object.
    std::shared_ptr<RecordingBrowserLauncher> launcher = std::make_shared<RecordingBrowserLauncher>();
    std::shared_ptr<SocketServer> server;
    std::shared_ptr<BrowserSetupPreferenceStories> preferences;
    std::shared_ptr<BrowserExtensionUnsafeConfigPersistor> cache;
    std::shared_ptr<BrowserExtensionConfigStories> stories;
    // Counts completed safe set-ups of this bridge only; a restart makes a new bridge and starts
    // again from zero.
    int successes = 0;
};

// Member order matters: the bridge refers to the device and the device to the network, so they are
// declared in that order and destroyed in reverse. The keyring sits beside the bridge, not in it,
// so that it outlives a restart.
class BrowserExtensionSetupTest : public ::testing::Test {
protected:
    // The reporter is shared before the bridge starts, so that what start() reports is recorded
    // too.
    BrowserExtensionSetupTest() {
        logs.shareWith(device.reporter);
        bridge->start();
    }

    // Quit and start again over the same files and keyring.
    void restart() {
        // The old bridge goes first: its server has to give up the port before the new one can
        // take the same port. Processing events then runs what it left queued, before the device
        // itself restarts.
        bridge.reset();
        QCoreApplication::processEvents();
        device.restart();
        bridge = std::make_unique<Bridge>(device, keyring);
        bridge->start();
    }

    ScopedRecordingReporter logs;
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();
    std::unique_ptr<Bridge> bridge = std::make_unique<Bridge>(device, keyring);
};

TEST(BrowserSetupAddressTest, IsBuiltOnTheWebApplicationHostWithTheQueryInOrder) {
    struct Case {
        BrowserApp browser;
        // Without a key the whole "&key=" parameter is left out, not written empty; the first two
        // cases hold this down.
        std::optional<QString> key;
        QString expected;
    };
    // Whole strings are compared, so the order port, sessionId, browser, key is part of the
    // expectation. An unlisted browser is spelled out as "unknown" instead of being dropped.
    const Case cases[] = {
        {BrowserApp::firefox, std::nullopt,
         QStringLiteral("https://app.test/browser-channel-setup?port=50123&sessionId=s-1&browser=firefox")},
        {BrowserApp::unknown, std::nullopt,
         QStringLiteral("https://app.test/browser-channel-setup?port=50123&sessionId=s-1&browser=unknown")},
        // Base64's "+", "/" and "=" are written so that the key reaches the page whole.
        {BrowserApp::googlechrome, QStringLiteral("a+b/c=="),
         QStringLiteral("https://app.test/browser-channel-setup?port=50123&sessionId=s-1&browser=googlechrome"
                        "&key=a%2Bb%2Fc%3D%3D")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browserSetupAddress(QStringLiteral("app.test"), 50123, QStringLiteral("s-1"), c.browser, c.key),
                  c.expected);
}

TEST_F(BrowserExtensionSetupTest, SafeSetupWithTheShownCodeAuthorisesTheBrowserAndWritesNothing) {
    // Collects each step as it is announced, since the notifier itself holds only the latest one.
    std::vector<BrowserSetupSteps> steps;
    // Subscribing does not replay the current value: the list checked below begins with
    // generatingSecrets, not with notStarted. The subscription is kept in a variable so that it
    // lasts through the test.
    auto watch =
        bridge->stories->setupCurrentStepNotifier.subscribe([&](BrowserSetupSteps step) { steps.push_back(step); });
    const QString code = bridge->startSafeSetup(BrowserApp::firefox);
    // The expression must match the whole text, so leading zeros have to be kept: "000042" passes
    // and "42" does not.
    EXPECT_THAT(code.toStdString(), ::testing::MatchesRegex("[0-9]{6}"));

    ASSERT_EQ(bridge->launcher->opened.size(), 1u);
    const auto& [browser, address] = bridge->launcher->opened.front();
    EXPECT_EQ(browser, BrowserApp::firefox);
    EXPECT_TRUE(address.startsWith(QStringLiteral("https://app.kelvaro.test/browser-channel-setup?port=")));
    EXPECT_EQ(query(address, QStringLiteral("port")).toInt(), *bridge->server->port());
    EXPECT_EQ(query(address, QStringLiteral("browser")), QStringLiteral("firefox"));
    // A safe set-up never puts the secret in the address. The page learns port, session and
    // browser; the code has to reach the extension through the user.
    EXPECT_FALSE(address.contains(QStringLiteral("key=")));
    const QString sessionId = query(address, QStringLiteral("sessionId"));

    // In a safe set-up the extension connects on a path made of the session id, whereas the quick
    // sessions below connect without it.
    ExtensionTestClient client(*bridge->server->port(), QLatin1Char('/') + sessionId);
    ASSERT_TRUE(client.open());
    // Gives a session only when both sides accepted each other; otherwise it is empty, which the
    // refusal tests rely on.
    const auto session = extensionSafeSetup(client, sessionId, code);
    ASSERT_TRUE(session);
    EXPECT_TRUE(answers(client, *session));

    EXPECT_EQ(bridge->successes, 1);
    EXPECT_EQ(bridge->stories->browserChannelSessionsNotifier.value(),
              (BrowserChannelSessions{{BrowserApp::firefox, sessionId}}));
    // Order and number are both checked, so a step announced twice or left out fails the test as
    // surely as a wrong one.
    EXPECT_THAT(steps,
                ElementsAre(BrowserSetupSteps::generatingSecrets, BrowserSetupSteps::waitingForUserReadiness,
                            BrowserSetupSteps::waitingForExtensionToOpenSocket, BrowserSetupSteps::encryptingSecret,
                            BrowserSetupSteps::waitingForAuthCodeOnExtension, BrowserSetupSteps::verifyingExtension,
                            BrowserSetupSteps::done));
    // After a finished set-up, leaving the page goes back to notStarted and keeps the session.
    // Leaving before the end behaves differently: the step is kept and the connection is closed.
    bridge->stories->browserSetupResetOnPageQuit();
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::notStarted);
    // A safe session lives only in memory.
    runTask(bridge->stories->recomputeAndPersistOrDeleteUnsafeConfig());
    // The cache exists after the recompute but lists nothing, although the Firefox session is
    // authorised and has just spoken.
    EXPECT_THAT(bridge->cached()->authorizedSessions, IsEmpty());
}

TEST_F(BrowserExtensionSetupTest, AWrongCodeIsAHackAttemptThatEndsTheSetUp) {
    const QString code = bridge->startSafeSetup(BrowserApp::googlechrome);
    const QString sessionId = query(bridge->launcher->opened.front().second, QStringLiteral("sessionId"));
    // The code is random, so a fixed wrong guess could by chance be right. Only when the code is
    // 000000 does the test send 000001; for any other code 000000 is wrong.
    const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");

    ExtensionTestClient client(*bridge->server->port(), QLatin1Char('/') + sessionId);
    ASSERT_TRUE(client.open());
    EXPECT_FALSE(extensionSafeSetup(client, sessionId, wrong));
    // A wrong code has its own final step, distinct from errored and timerExpired, so the screen
    // can tell it from a plain failure.
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::hackDetected);
    EXPECT_TRUE(logs.reporter->logs.contains(QStringLiteral("DANGER, HACK ATTEMPT: extension check failed!")));
    device.timers->advance(1s);  // a refused connection closes a second after the reply
    // The device's timers moved a second without real waiting, but the close still has to travel
    // over a real socket, so the client waits for it.
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(client.closeCode(), 4011);
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());

    // The right code no longer helps: the set-up is over, only a new one (new session, new code)
    // may start.
    ExtensionTestClient retry(*bridge->server->port(), QLatin1Char('/') + sessionId);
    // Connecting again on the old path still works. It is the set-up exchange that is refused,
    // even with the right code.
    ASSERT_TRUE(retry.open());
    EXPECT_FALSE(extensionSafeSetup(retry, sessionId, code));
}

TEST_F(BrowserExtensionSetupTest, TheExtensionHasTenSecondsAfterStepOne) {
    const QString code = bridge->startSafeSetup(BrowserApp::edge);
    const QString sessionId = query(bridge->launcher->opened.front().second, QStringLiteral("sessionId"));
    ExtensionTestClient client(*bridge->server->port(), QLatin1Char('/') + sessionId);
    ASSERT_TRUE(client.open());
    // Only the first step is sent, with a fresh public key, and nothing follows. That leaves the
    // set-up waiting for the code, with the timer as the only thing that can end it.
    client.sendSetupStep1(sessionId, KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey);
    // Waiting for the reply makes sure that the program has handled step one before time moves;
    // otherwise the ten seconds might not have started yet.
    ASSERT_TRUE(client.nextFrame());
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::waitingForAuthCodeOnExtension);

    // Nine seconds change nothing and the tenth ends the set-up: 9 + 1 = 10, so the limit is
    // reached at exactly ten seconds, not after it.
    device.timers->advance(9s);
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::waitingForAuthCodeOnExtension);
    device.timers->advance(1s);
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::timerExpired);
    EXPECT_TRUE(client.waitClosed());
    // A timeout closes with the cancelled code. The revoked code is kept for sessions that had
    // been authorised, and here there was none.
    EXPECT_EQ(client.closeCode(), kCancelledCloseCode);
    EXPECT_EQ(client.closeReason(), QStringLiteral("cancelled"));
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());
}

TEST_F(BrowserExtensionSetupTest, LeavingTheSetUpPageBeforeTheEndClosesThePendingConnection) {
    bridge->startSafeSetup(BrowserApp::opera);
    const QString sessionId = query(bridge->launcher->opened.front().second, QStringLiteral("sessionId"));
    ExtensionTestClient client(*bridge->server->port(), QLatin1Char('/') + sessionId);
    ASSERT_TRUE(client.open());
    client.sendSetupStep1(sessionId, KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey);
    // The reply shows that the connection is now part of the set-up, so there is something pending
    // for the page's exit to close.
    ASSERT_TRUE(client.nextFrame());

    // Closes the connection with the same cancelled code as the timeout, but without announcing a
    // step of its own.
    bridge->stories->browserSetupResetOnPageQuit();
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(client.closeCode(), kCancelledCloseCode);
    // The step stays until the next set-up.
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::waitingForAuthCodeOnExtension);
}

TEST_F(BrowserExtensionSetupTest, QuickSetupHandsTheKeyInTheAddressAndSurvivesARestart) {
    // A listed browser is authorised as soon as its address is made: it appears in the statuses
    // and in the cache before any extension has connected.
    const QString address = bridge->quickSetup(BrowserApp::googlechrome);
    EXPECT_TRUE(bridge->launcher->opened.empty());  // the page opens it, not the story
    const QString sessionId = query(address, QStringLiteral("sessionId"));
    const auto key = base64Decode(query(address, QStringLiteral("key")));
    ASSERT_TRUE(key);
    // Every browser checked here but Safari works with a 32-byte key; the Safari test expects 64.
    EXPECT_EQ(key->size(), 32);
    EXPECT_EQ(bridge->stories->browserChannelSessionsNotifier.value(),
              (BrowserChannelSessions{{BrowserApp::googlechrome, sessionId}}));

    // Written at once, protected: the key is nowhere in the settings file.
    const auto cached = bridge->cached();
    ASSERT_TRUE(cached);
    // The port is stored beside the sessions because the extension knows only the port from its
    // address, and a restarted program must be found there again.
    EXPECT_EQ(cached->port, *bridge->server->port());
    ASSERT_EQ(cached->authorizedSessions.size(), 1u);
    EXPECT_EQ(cached->authorizedSessions[0],
              (AuthorizedSessions{sessionId, base64Encode(*key), BrowserApp::googlechrome}));
    QFile settingsFile(device.dir.file(QStringLiteral("v6-settings.json")));
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    // Searches for the base64 text, since that is the form in which a cache entry holds the key.
    // Finding it would mean that the entry was written unprotected.
    EXPECT_FALSE(settingsFile.readAll().contains(base64Encode(*key).toLatin1()));

    // Built from the address alone. A quick session needs no exchange of steps before it can
    // speak.
    const ExtensionSession session{sessionId, *key};
    {
        // The inner scope closes this connection before the restart, so the later client is never
        // a second holder of the same key.
        ExtensionTestClient client(*bridge->server->port(), QStringLiteral("/"));
        ASSERT_TRUE(client.open());
        EXPECT_TRUE(answers(client, session));
    }

    // Read now, because restart() replaces the server object this port comes from.
    const int port = *bridge->server->port();
    restart();
    // Without the same port the extension could not find the program again, however well its key
    // had been kept.
    EXPECT_EQ(*bridge->server->port(), port);
    EXPECT_EQ(bridge->stories->browserChannelSessionsNotifier.value(),
              (BrowserChannelSessions{{BrowserApp::googlechrome, sessionId}}));
    ExtensionTestClient again(port, QStringLiteral("/"));
    ASSERT_TRUE(again.open());
    EXPECT_TRUE(answers(again, session));
    // The live settings file stays.
    EXPECT_TRUE(QFile::exists(device.dir.file(QStringLiteral("v6-settings.json"))));
}

// Two connections holding one quick session's key end the session: it leaves the statuses and
// the cache, and a restart does not bring it back.
TEST_F(BrowserExtensionSetupTest, ASessionEndedByTheServerIsForgottenAcrossARestart) {
    const QString address = bridge->quickSetup(BrowserApp::googlechrome);
    const ExtensionSession session{query(address, QStringLiteral("sessionId")),
                                   *base64Decode(query(address, QStringLiteral("key")))};
    ExtensionTestClient first(*bridge->server->port(), QStringLiteral("/"));
    ASSERT_TRUE(first.open());
    // The first request ties the session to this connection. Merely opening a socket would not, as
    // the session id and key come with the request.
    ASSERT_TRUE(answers(first, session));
    ASSERT_EQ(bridge->cached()->authorizedSessions.size(), 1u);

    ExtensionTestClient second(*bridge->server->port(), QStringLiteral("/"));
    ASSERT_TRUE(second.open());
    // The newcomer gets no answer, and the first connection is closed as well: with two holders
    // the server cannot tell which is the real one, so neither keeps the session.
    EXPECT_FALSE(answers(second, session));
    EXPECT_TRUE(first.waitClosed());
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());
    // The ending starts in the server, not in a task the test awaits, so the cache is polled until
    // the entry is gone. cached() is checked first because it may be empty.
    ASSERT_TRUE(spinFor([&] { return bridge->cached() && bridge->cached()->authorizedSessions.empty(); }));

    restart();
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());
    // An empty status list is not enough: the server must also have no key left under that id, or
    // the session could still speak.
    EXPECT_FALSE(bridge->server->hasSessionKey(session.sessionId));
}

TEST_F(BrowserExtensionSetupTest, AnUnlistedBrowserIsCachedOnlyOnceItsSessionSpeaks) {
    // Counts the calls of onConnected for the unlisted session only; the Vivaldi set-up below is
    // given no such callback.
    int connected = 0;
    const QString address = bridge->quickSetup(BrowserApp::unknown, [&] { ++connected; });
    const QString sessionId = query(address, QStringLiteral("sessionId"));
    EXPECT_THAT(bridge->stories->unidentifiedChannelSessionsNotifier.value(), IsEmpty());
    // No cache at all yet, whereas a listed browser would have been written at once.
    EXPECT_FALSE(bridge->cached());

    // Another session speaking first changes nothing.
    const QString other = bridge->quickSetup(BrowserApp::vivaldi);
    ExtensionTestClient vivaldi(*bridge->server->port());
    ASSERT_TRUE(vivaldi.open());
    EXPECT_TRUE(answers(
        vivaldi, {query(other, QStringLiteral("sessionId")), *base64Decode(query(other, QStringLiteral("key")))}));
    // The callback waits for its own session id, not for whichever extension happens to connect
    // next.
    EXPECT_EQ(connected, 0);

    ExtensionTestClient client(*bridge->server->port());
    ASSERT_TRUE(client.open());
    EXPECT_TRUE(answers(client, {sessionId, *base64Decode(query(address, QStringLiteral("key")))}));
    EXPECT_EQ(connected, 1);
    EXPECT_THAT(bridge->stories->unidentifiedChannelSessionsNotifier.value(), ElementsAre(sessionId));
    // Written in answer to a request over the socket, so it is polled. The two entries are
    // Vivaldi, stored at its set-up, and the unlisted browser, stored now that it has spoken.
    ASSERT_TRUE(spinFor([&] { return bridge->cached() && bridge->cached()->authorizedSessions.size() == 2; }));
    // Vivaldi's entry is at 0 and the unlisted one at 1, although the unlisted set-up was started
    // first.
    EXPECT_EQ(bridge->cached()->authorizedSessions[1].browser, BrowserApp::unknown);
}

TEST_F(BrowserExtensionSetupTest, RevocationsCloseTheChannelAndLeaveTheCache) {
    const QString first = bridge->quickSetup(BrowserApp::firefox);
    const ExtensionSession firstSession{query(first, QStringLiteral("sessionId")),
                                        *base64Decode(query(first, QStringLiteral("key")))};
    ExtensionTestClient firstClient(*bridge->server->port());
    ASSERT_TRUE(firstClient.open());
    ASSERT_TRUE(answers(firstClient, firstSession));

    // A new set-up of the same browser replaces its session: the old one is revoked.
    const QString second = bridge->quickSetup(BrowserApp::firefox);
    EXPECT_TRUE(firstClient.waitClosed());
    EXPECT_EQ(firstClient.closeCode(), kRevokedCloseCode);
    EXPECT_FALSE(bridge->server->hasSessionKey(firstSession.sessionId));
    const ExtensionSession secondSession{query(second, QStringLiteral("sessionId")),
                                         *base64Decode(query(second, QStringLiteral("key")))};
    // Still one entry, not two: the new session took the place of the old one for the same
    // browser.
    ASSERT_EQ(bridge->cached()->authorizedSessions.size(), 1u);
    EXPECT_EQ(bridge->cached()->authorizedSessions[0].sessionId, secondSession.sessionId);

    ExtensionTestClient secondClient(*bridge->server->port());
    ASSERT_TRUE(secondClient.open());
    ASSERT_TRUE(answers(secondClient, secondSession));
    // Naming the browser is enough here, since a listed browser has at most one session.
    runTask(bridge->stories->storyDisconnectBrowser(BrowserApp::firefox));
    EXPECT_TRUE(secondClient.waitClosed());
    EXPECT_EQ(secondClient.closeCode(), kRevokedCloseCode);
    EXPECT_EQ(secondClient.closeReason(), QStringLiteral("revoked"));
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());
    // The cache stays with an empty list. Choosing the safe mode, in contrast, removes it
    // altogether.
    EXPECT_THAT(bridge->cached()->authorizedSessions, IsEmpty());

    const QString unlisted = bridge->quickSetup(BrowserApp::unknown);
    const ExtensionSession unlistedSession{query(unlisted, QStringLiteral("sessionId")),
                                           *base64Decode(query(unlisted, QStringLiteral("key")))};
    ExtensionTestClient unlistedClient(*bridge->server->port());
    ASSERT_TRUE(unlistedClient.open());
    ASSERT_TRUE(answers(unlistedClient, unlistedSession));
    // Unlisted sessions share the name "unknown", so the session id is what picks the one to end.
    runTask(bridge->stories->storyDisconnectUnknownBrowser(unlistedSession.sessionId));
    EXPECT_TRUE(unlistedClient.waitClosed());
    EXPECT_EQ(unlistedClient.closeCode(), kRevokedCloseCode);
    EXPECT_THAT(bridge->stories->unidentifiedChannelSessionsNotifier.value(), IsEmpty());
}

TEST_F(BrowserExtensionSetupTest, ChoosingTheSafeModeOnAPersonalDeviceRevokesEverySession) {
    const QString address = bridge->quickSetup(BrowserApp::brave);
    ExtensionTestClient client(*bridge->server->port());
    ASSERT_TRUE(client.open());
    ASSERT_TRUE(answers(
        client, {query(address, QStringLiteral("sessionId")), *base64Decode(query(address, QStringLiteral("key")))}));

    int errors = 0;
    // No pro vault exists on this device, so the choice is stored on the device itself. The
    // preferences then call onSafeModeChosen, which Bridge has tied to forgetting all sessions.
    runTask(bridge->preferences->storyUpdateBrowserSetupUserPreference(true, {[&] { ++errors; }, {}, {}}));
    EXPECT_EQ(errors, 0);
    // A new persistor over the same settings reads what was stored, not a value remembered by the
    // preferences object.
    EXPECT_TRUE(runTask(BrowserExtensionForceSafePersistor(device.env->settings).get()));
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(client.closeCode(), kRevokedCloseCode);
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());
    EXPECT_FALSE(bridge->cached());

    // In safe mode no quick session is ever cached.
    bridge->quickSetup(BrowserApp::brave);
    EXPECT_FALSE(bridge->cached());

    // Leaving the safe mode keeps the sessions as they are.
    runTask(bridge->preferences->storyUpdateBrowserSetupUserPreference(false, {[&] { ++errors; }, {}, {}}));
    EXPECT_FALSE(runTask(BrowserExtensionForceSafePersistor(device.env->settings).get()));
    EXPECT_EQ(bridge->stories->browserChannelSessionsNotifier.value().size(), 1u);
    EXPECT_TRUE(bridge->preferences->status().quickModeAllowed());
}

TEST_F(BrowserExtensionSetupTest, CachedSessionsComeBackOnlyWhileQuickModeIsAllowed) {
    // A cache of an earlier run: an entry of a browser name this program does not know comes back
    // as an unidentified session; an unreadable key is left out.
    const QByteArray key = device.env->cryptography->generateSecureRandomBytes(32);
    // Written straight to the cache, past the stories, to stand for what an earlier run left
    // behind. Nothing is read back until the restart.
    runTask(bridge->cache->setCache(
        1234,  // not a port the server may take
        {{QStringLiteral("s-new"), base64Encode(key), fromName<BrowserApp>(QStringLiteral("netscape"))},
         {QStringLiteral("s-bad"), QStringLiteral("not base64!"), BrowserApp::firefox}}));
    // The bad key costs only its own entry: s-new is restored beside it. Had s-bad been accepted,
    // Firefox would show among the browser sessions, which are checked to be empty.
    restart();
    EXPECT_NE(*bridge->server->port(), 1234);
    EXPECT_THAT(bridge->stories->unidentifiedChannelSessionsNotifier.value(), ElementsAre(QStringLiteral("s-new")));
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());
    EXPECT_TRUE(bridge->server->hasSessionKey(QStringLiteral("s-new")));

    // With the safe mode chosen, nothing is restored.
    runTask(BrowserExtensionForceSafePersistor(device.env->settings).set(true));
    // This time the browser is listed and the key is readable, so the safe mode is the only thing
    // that can keep the session out.
    runTask(bridge->cache->setCache(0, {{QStringLiteral("s-new"), base64Encode(key), BrowserApp::firefox}}));
    restart();
    EXPECT_FALSE(bridge->server->hasSessionKey(QStringLiteral("s-new")));
    EXPECT_THAT(bridge->stories->browserChannelSessionsNotifier.value(), IsEmpty());
}

TEST_F(BrowserExtensionSetupTest, WithoutAPortEverySetUpTellsTheSocketError) {
    // This server is never started, so it has no port. The bridge's own server runs as usual but
    // takes no part in the set-ups below.
    auto unbound =
        SocketServer::create({device.reporter, device.timers, device.clock, sodiumRandomSource(),
                              device.env->cryptography, QStringLiteral("app.kelvaro.test"), testKey512Cipher()});
    auto stories = BrowserExtensionConfigStories::create({unbound,
                                                          bridge->preferences,
                                                          bridge->cache,
                                                          bridge->launcher,
                                                          device.env->cryptography,
                                                          device.timers,
                                                          QStringLiteral("app.kelvaro.test"),
                                                          {}});
    int socketErrors = 0;
    int urls = 0;
    runTask(stories->getBrowserQuickSetupUrl(BrowserApp::firefox,
                                             {{}, {}, [&] { ++socketErrors; }, [&](QString) { ++urls; }}));
    // Init makes its secrets without needing a port. The socket error comes only when an address
    // has to be built, in the call that opens the browser.
    runTask(stories->browserSetupInit(BrowserApp::firefox, {}));
    runTask(stories->browserSetupOpenBrowser({}, [&] { ++socketErrors; }));
    EXPECT_FALSE(stories->getBrowserRedirectUrlToCopy([&] { ++socketErrors; }));
    // One each from the quick address, the opening of the browser and the address to copy. Init
    // was given no callbacks and adds none.
    EXPECT_EQ(socketErrors, 3);
    EXPECT_EQ(urls, 0);
    // The launcher is shared with these stories, so an opening by them would show here.
    EXPECT_TRUE(bridge->launcher->opened.empty());
}

TEST_F(BrowserExtensionSetupTest, ABrowserThatCannotStartEndsTheSetUpInError) {
    bridge->launcher->refuse = true;
    runTask(bridge->stories->browserSetupInit(BrowserApp::firefox, {}));
    StoryFailure failure;
    // Kept apart from failure, so that a callback carrying no failure is not mistaken for one that
    // never came.
    bool called = false;
    runTask(bridge->stories->browserSetupOpenBrowser(
        [&](StoryFailure f) {
            called = true;
            failure = f;
        },
        {}));
    EXPECT_TRUE(called);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), ExceptionKind::CannotOpenBrowser);
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::errored);
}

TEST_F(BrowserExtensionSetupTest, SafariSetsUpOnlyInQuickModeHere) {
    // The set-up still gives a code and opens the browser; it fails only once the extension runs
    // its side.
    const QString code = bridge->startSafeSetup(BrowserApp::safari);
    const QString sessionId = query(bridge->launcher->opened.front().second, QStringLiteral("sessionId"));
    ExtensionTestClient client(*bridge->server->port(), QLatin1Char('/') + sessionId);
    ASSERT_TRUE(client.open());
    EXPECT_FALSE(extensionSafeSetup(client, sessionId, code));
    // Ends as errored, not hackDetected: the code was right, and it is the program that could not
    // go on.
    EXPECT_EQ(bridge->stories->setupCurrentStepNotifier.value(), BrowserSetupSteps::errored);
    // The secret is protected by the 64-byte variant, which this platform does not offer.
    const auto& reports = logs.reporter->reports;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().storyName,
              QStringLiteral("BrowserExtensionConfigStories.browserSetupInit.getSetupProtectedChannelSecret"));
    // The report holds the exception as a pointer, so it is thrown again to check its type.
    EXPECT_THROW(std::rethrow_exception(reports.back().error), UnimplementedOperationError);

    const QString address = bridge->quickSetup(BrowserApp::safari);
    // Quick mode hands the longer key over in the address, so it does not depend on the variant
    // missing in the safe set-up.
    EXPECT_EQ(base64Decode(query(address, QStringLiteral("key")))->size(), 64);
}

// --- pro vaults ---

class BrowserSetupProTest : public ::testing::Test {
protected:
    // Vault services are given the bridge's own preferences object, so what they fetch and what
    // the tests read are one state. The lambda holds it by shared pointer and takes the vault at
    // each call.
    BrowserSetupProTest() {
        vault = pro.setUpNewUser(kAlice);
        bridge.start();
        device.env->proVaultServices->getBrowserSetupPreferences =
            [preferences = bridge.preferences](std::shared_ptr<ProVaultOrchestrator> v) {
                return preferences->getProVaultBrowserSetupPreferences(std::move(v));
            };
    }

    ScopedRecordingReporter logs;
    ProNetwork net;
    ProDevice pro{net, QStringLiteral("device-1")};
    // An alias for the pro device's inner device, so pro has to be declared before it, and bridge
    // after both.
    SimulatedDevice& device = pro.device;
    std::shared_ptr<ProVaultOrchestrator> vault;
    Bridge bridge{device, pro.keyring};
};

TEST_F(BrowserSetupProTest, AnAdministratorForcingTheSafeModeEndsTheQuickSessionsOnly) {
    // The first fetch happens while the server forces nothing, so the quick set-up that follows is
    // still allowed and cached.
    runTask(bridge.preferences->getProVaultBrowserSetupPreferences(vault));
    const QString address = bridge.quickSetup(BrowserApp::firefox);
    ExtensionTestClient quick(*bridge.server->port());
    ASSERT_TRUE(quick.open());
    ASSERT_TRUE(answers(
        quick, {query(address, QStringLiteral("sessionId")), *base64Decode(query(address, QStringLiteral("key")))}));
    const QString code = bridge.startSafeSetup(BrowserApp::edge);
    const QString safeId = query(bridge.launcher->opened.back().second, QStringLiteral("sessionId"));
    ExtensionTestClient safe(*bridge.server->port(), QLatin1Char('/') + safeId);
    ASSERT_TRUE(safe.open());
    const auto safeSession = extensionSafeSetup(safe, safeId, code);
    ASSERT_TRUE(safeSession);
    // Shows that there is a cache to lose; without this the later check that it is gone could pass
    // for the wrong reason.
    ASSERT_TRUE(bridge.cached());

    // Changing the server is not enough by itself: the program learns of it only through the next
    // fetch, which then ends the quick session.
    net.server->settings.adminForceSafeBrowserSetup = true;
    runTask(bridge.preferences->getProVaultBrowserSetupPreferences(vault));
    EXPECT_TRUE(bridge.preferences->status().anyAdminForceSafeBrowserSetup);
    EXPECT_TRUE(quick.waitClosed());
    EXPECT_EQ(quick.closeCode(), kRevokedCloseCode);
    // The safe session was agreed on with the code, so it keeps its connection and its place in
    // the statuses while the quick one is revoked.
    EXPECT_TRUE(answers(safe, *safeSession));
    EXPECT_EQ(bridge.stories->browserChannelSessionsNotifier.value(),
              (BrowserChannelSessions{{BrowserApp::edge, safeId}}));
    // Polled, because the cache may still be there when the fetch returns.
    ASSERT_TRUE(spinFor([&] { return !bridge.cached(); }));

    // A server that cannot be reached keeps the administrator's word.
    net.unreachable();
    // The failed fetch must not fall back to "not forced", or pulling the network would lift the
    // administrator's rule.
    runTask(bridge.preferences->getProVaultBrowserSetupPreferences(vault));
    net.reachable();
    EXPECT_TRUE(bridge.preferences->status().anyAdminForceSafeBrowserSetup);
}

TEST_F(BrowserSetupProTest, TheUserChoiceGoesToTheOpenProVault) {
    BrowserSetupPreferenceStories::UpdateCallbacks callbacks;
    int noVault = 0;
    callbacks.onNoUnlockedProVault = [&] { ++noVault; };
    callbacks.onError = [] { ADD_FAILURE() << "failed"; };
    runTask(bridge.preferences->storyUpdateBrowserSetupUserPreference(true, callbacks));
    // The vault exists but has not been opened, so there is nowhere to send the choice and the
    // user is told so.
    EXPECT_EQ(noVault, 1);

    // Returns the errors met while unlocking, so an empty result means that the vault is open.
    ASSERT_THAT(pro.unlockOnline(vault), IsEmpty());
    device.env->roots->setCurrentVault(vault->publicDescription().index, true);
    runTask(bridge.preferences->storyUpdateBrowserSetupUserPreference(true, callbacks));
    EXPECT_EQ(noVault, 1);
    // The first flag is the administrator's and the second the user's. The choice is visible here
    // before anything is fetched again.
    EXPECT_EQ(bridge.preferences->preferencesByVault().value().at(vault->publicDescription().index),
              (BrowserSetupPreferences{false, true}));
    // What the server now answers for this user.
    runTask(bridge.preferences->getProVaultBrowserSetupPreferences(vault));
    EXPECT_TRUE(bridge.preferences->status().anyUserUseSafeBrowserSetup);
}

// The story's choices among several pro vaults, over ports that answer as told.
TEST(BrowserSetupPreferenceStoryTest, LeavingTheSafeModeNeedsTheVaultThatChoseIt) {
    ScopedRecordingReporter logs;
    SimulatedNetwork network;
    SimulatedDevice device(network);
    // The open vault's index and whether it is a pro vault. The port reads it by reference, so
    // assigning to it between calls switches vaults.
    std::optional<std::pair<std::int64_t, bool>> current{{2, true}};
    std::vector<std::pair<std::int64_t, bool>> sent;
    BrowserSetupPreferenceStories::ProVaultPorts ports;
    ports.hasProVaults = [] { return true; };
    ports.currentVault = [&] { return current; };
    ports.isProVaultUnlocked = [](std::int64_t) { return true; };
    ports.bankAndEmail = [](std::int64_t index) -> std::optional<std::pair<QString, QString>> {
        return std::pair{QStringLiteral("Bank %1").arg(index), QStringLiteral("user%1@corp.test").arg(index)};
    };
    ports.sendUserPreference = [&](std::int64_t index, bool safe) -> QCoro::Task<void> {
        sent.emplace_back(index, safe);
        co_return;
    };
    SeededBrowserSetupPreferences preferences(device.env, ports);
    // Vault 1 is in safe mode by the user's choice and vault 2 by its administrator's, so each
    // part of the status has a different origin.
    preferences.seed(1, {false, true});
    preferences.seed(2, {true, false});

    QStringList other;
    // Vault 2 is open but the user's choice sits in vault 1. The story names that vault's bank and
    // email and sends nothing, as only vault 1 can take its own choice back.
    runTask(preferences.storyUpdateBrowserSetupUserPreference(
        false, {{}, {}, [&](QString bank, QString email) { other << bank << email; }}));
    EXPECT_EQ(other, (QStringList{QStringLiteral("Bank 1"), QStringLiteral("user1@corp.test")}));
    EXPECT_THAT(sent, IsEmpty());

    current = {{1, true}};
    // With vault 1 open the same request goes through: {1, false} is sent and its preferences turn
    // from {false, true} into {false, false}.
    runTask(preferences.storyUpdateBrowserSetupUserPreference(false, {}));
    EXPECT_THAT(sent, ElementsAre(std::pair<std::int64_t, bool>{1, false}));
    EXPECT_EQ(preferences.preferencesByVault().value().at(1), (BrowserSetupPreferences{false, false}));
    // The administrator's flag of the other vault is untouched.
    EXPECT_TRUE(preferences.status().anyAdminForceSafeBrowserSetup);

    // A personal vault open is no pro vault to send the choice to.
    current = {{5, false}};
    int noVault = 0;
    runTask(preferences.storyUpdateBrowserSetupUserPreference(true, {{}, [&] { ++noVault; }, {}}));
    EXPECT_EQ(noVault, 1);
}

// The screen shows its toast for an answer while the loader still covers it; the loader goes
// right after.
TEST(BrowserSetupPreferenceStoryTest, EachAnswerComesBeforeTheLoaderIsHidden) {
    // One row for each way the story can end without success, with the callback expected to report
    // it.
    struct Case {
        const char* name;
        std::optional<std::pair<std::int64_t, bool>> current;
        bool useSafeMode;
        bool serverRefuses;
        QString answer;
    };
    // With vault 1 seeded as the one in safe mode, the first row is stopped by the other vault,
    // the second by having none open, and the third gets as far as sending and fails there.
    const std::vector<Case> cases = {
        {"another vault chose the safe mode", {{2, true}}, false, false, QStringLiteral("onOtherVaultInSafeMode")},
        {"no vault open", std::nullopt, true, false, QStringLiteral("onNoUnlockedProVault")},
        {"the server refuses", {{2, true}}, true, true, QStringLiteral("onError")},
    };
    // Network, device and preferences are new for each row, so neither loader events nor stored
    // choices pass from one to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingReporter logs;
        SimulatedNetwork network;
        SimulatedDevice device(network);
        BrowserSetupPreferenceStories::ProVaultPorts ports;
        ports.hasProVaults = [] { return true; };
        ports.currentVault = [&] { return c.current; };
        ports.isProVaultUnlocked = [](std::int64_t) { return true; };
        ports.bankAndEmail = [](std::int64_t) -> std::optional<std::pair<QString, QString>> {
            return std::pair{QStringLiteral("Bank"), QStringLiteral("user@corp.test")};
        };
        ports.sendUserPreference = [&](std::int64_t, bool) -> QCoro::Task<void> {
            // Thrown inside a coroutine, so the failure reaches the story when it awaits the task,
            // as a refusal from a server would.
            if (c.serverRefuses) throw std::runtime_error("refused");
            co_return;
        };
        SeededBrowserSetupPreferences preferences(device.env, ports);
        preferences.seed(1, {false, true});

        QStringList events;
        auto& loading = device.env->indicators->loadingStateNotifier();
        // Declared after events, so it is destroyed first and cannot write to a list that is gone.
        const Subscription watch = loading.subscribe([&] {
            events << (loading.value().loading ? QStringLiteral("loader shown") : QStringLiteral("loader hidden"));
        });
        BrowserSetupPreferenceStories::UpdateCallbacks callbacks;
        callbacks.onError = [&] { events << QStringLiteral("onError"); };
        callbacks.onNoUnlockedProVault = [&] { events << QStringLiteral("onNoUnlockedProVault"); };
        callbacks.onOtherVaultInSafeMode = [&](QString, QString) {
            events << QStringLiteral("onOtherVaultInSafeMode");
        };
        runTask(preferences.storyUpdateBrowserSetupUserPreference(c.useSafeMode, callbacks));
        // The exact list also shows that one callback alone was called, and that the loader was
        // shown and hidden once each.
        EXPECT_EQ(events, (QStringList{QStringLiteral("loader shown"), c.answer, QStringLiteral("loader hidden")}));
    }
}

}  // namespace
}  // namespace kelvaro::testing
