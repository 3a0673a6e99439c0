// The browser-extension socket server over real loopback connections, driven by a client that
// speaks the protocol from the extension's side. Delayed closes run on fake timers: the test
// moves time by the one second and watches the close arrive.
#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "business_logic/platform_and_web_services/socket_server/replay_guard.h"
#include "business_logic/services/cryptography/crypto_random.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "support/extension_test_client.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QUuid>

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

using namespace std::chrono_literals;

// The one web host whose pages may open the socket. It is handed to SocketServer::create and to
// isAllowedExtensionOrigin alike, so the handshake tests and the table of origins speak of the
// same host.
const QString kWebAppHost = QStringLiteral("app.kelvaro.test");
// The refusal text a client gets for a frame the server will not take. Tests compare it exactly,
// so a changed wording in the server shows up here at once.
const QString kIncorrect = QStringLiteral("Incorrect request. This socket will be closed.");

// Both pairs of password-hash limits are small so that the set-up tests do not wait on key
// derivation. Tests that build their own server leave the parameters at their defaults.
CryptographyParameters fastParameters() {
    return CryptographyParameters{PasswordHashLimits{1, 8192}, PasswordHashLimits{1, 8192}};
}

// Gives a null string when the key is absent or holds something other than text. A malformed frame
// then fails the comparison in the test instead of throwing out of it.
QString text(const boost::json::object& frame, std::string_view key) {
    const auto* value = frame.if_contains(key);
    return value && value->is_string() ? json::toQString(value->get_string()) : QString();
}

bool willClose(const boost::json::object& frame) {
    const auto* value = frame.if_contains("willClose");
    return value && *value == true;
}

// The handler of these tests: echoes the request; {"request": "slow", "ms": n} answers after n
// milliseconds of the fake time; {"request": "fail"} fails.
QCoro::Task<boost::json::object> echo(std::shared_ptr<TimerFactory> timers, boost::json::object request) {
    // The presence of "ms" is what makes a request slow; the value of "request" is not looked at.
    // The coroutine holds its own shared_ptr to the timers and its own copy of the request, so
    // both outlive the suspension here.
    if (request.contains("ms")) co_await timers->sleep(std::chrono::milliseconds(request.at("ms").as_int64()));
    // The key "fail" triggers this whatever its value. The exception leaves through the task, so
    // it is the server awaiting the handler that has to turn it into an answer.
    if (request.contains("fail")) throw std::runtime_error("handler failed");
    boost::json::object reply;
    // The request is moved away here, so "ms" and "fail" have to be read before this line.
    reply["echo"] = std::move(request);
    co_return reply;
}

// Gives every test a fresh server on a real loopback port, while its delays and its clock stand
// still until the test moves them. Waits that take a number of milliseconds on a client are real
// time, for frames to cross the loopback; timers->advance and clock->advance are fake time.
class SocketServerTest : public ::testing::Test {
protected:
    // In SetUp, where the limits of a derived fixture are the ones asked.
    void SetUp() override {
        // The arguments go in by position: reporter, timers, clock, random source, crypto, web
        // host, the cipher for 64-byte keys and the limits. Tests that leave the last one out get
        // the default limits.
        server = SocketServer::create(
            {reporter, timers, clock, sodiumRandomSource(), crypto, kWebAppHost, testKey512Cipher(), limits()});
        // A copy of the pointer, so that the handler keeps the timer factory alive itself and does
        // not reach back into the fixture.
        auto sleeper = timers;
        runTask(server->initOnMainThread(
            [sleeper](boost::json::object request) { return echo(sleeper, std::move(request)); }));
    }

    // Derived fixtures override this to lower a bound. A call from the base constructor would
    // reach this version even for them, since virtual calls there do not go to the derived class.
    virtual SocketServer::Limits limits() const { return {}; }
    // Dereferences the optional, so it may be called only once initOnMainThread has bound a port;
    // a server that found none holds no value here.
    int port() const { return *server->port(); }

    // A session authorised directly with a random key of that length.
    ExtensionSession quickSession(int keyBytes = 32) {
        // The length decides the cipher: 32 bytes lead to "formatK002" texts and 64 bytes to those
        // of the test cipher. Each call draws a new session id, so sessions of one test do not
        // meet.
        ExtensionSession session{newSessionId(), crypto->generateSecureRandomBytes(std::size_t(keyBytes))};
        // The server knows the key from here on but has no connection for the session yet. The
        // session counts as connected once a request under this key arrives on a socket.
        server->authorizeSessionDirectly(session.key, session.sessionId);
        return session;
    }
    // A failed open marks the test as failed but does not stop it, and the client is returned all
    // the same. The path matters to set-up frames, which are accepted only on a connection opened
    // under the session's own id.
    std::unique_ptr<ExtensionTestClient> connect(const QString& path = QStringLiteral("/")) {
        auto client = std::make_unique<ExtensionTestClient>(port(), path);
        EXPECT_TRUE(client->open());
        return client;
    }
    // Lets the one-second delayed closes fall due, then waits for the client's close.
    bool closedAfterOneSecond(ExtensionTestClient& client) {
        if (client.hasFrameWithin(50) && !client.isOpen()) return true;
        // The refusal frame must have been read by the caller before this point, because a frame
        // still waiting would be taken for an early sign below. The advance moves every fake timer
        // of the server, not just the close of this client.
        timers->advance(999ms);
        // These 100 ms are real time: a close sent too early needs a moment to cross the loopback
        // before its absence means anything.
        if (client.hasFrameWithin(100) || !client.isOpen()) return false;  // not before the second
        // 999 ms and this one make exactly 1000 ms, so the close is pinned to the second from both
        // sides.
        timers->advance(1ms);
        return client.waitClosed();
    }
    // Looks for the story name in any report and ignores the text, for tests in which other
    // reports may stand beside the one they want.
    bool reported(const QString& storyName) const {
        return std::any_of(reporter->reports.begin(), reporter->reports.end(),
                           [&](const auto& r) { return r.storyName == storyName; });
    }

    // Declared before the timers, whose initializer reads it. Members are initialised in the order
    // of declaration, so swapping the two would hand the factory a null clock.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>(clock);
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<const KelvaroCryptographyV2> crypto = std::make_shared<KelvaroCryptographyV2>(fastParameters());
    std::shared_ptr<SocketServer> server;
};

// --- handshake and binding ---

TEST(SocketServerOriginTest, OnlyExtensionsAndTheSetUpPageMayOpenTheSocket) {
    // Each near miss changes one part of the accepted origin. The host is compared without regard
    // to case, 443 counts as the default port of https while 8443 does not, plain http is refused,
    // and a longer host that merely begins with the right one is refused too.
    const struct {
        const char* origin;
        bool allowed;
    } cases[] = {
        {"", true},
        {"chrome-extension://abcdefghijklmnop", true},
        {"moz-extension://0b1c6f0e-35a7-4c6e-9e21-3f0a2b2c4d5e", true},
        {"safari-web-extension://ABCDEF", true},
        {"https://app.kelvaro.test", true},
        {"https://APP.kelvaro.test", true},
        {"https://app.kelvaro.test:443", true},
        {"https://app.kelvaro.test:8443", false},
        {"http://app.kelvaro.test", false},
        {"https://evil.example", false},
        {"https://app.kelvaro.test.evil.example", false},
        {"http://localhost:3000", false},
        {"null", false},
        {"not an origin", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAllowedExtensionOrigin(QString::fromLatin1(c.origin), kWebAppHost), c.allowed) << c.origin;
    // With no web host configured, the origin accepted above is refused: an empty host matches no
    // page.
    EXPECT_FALSE(isAllowedExtensionOrigin(QStringLiteral("https://app.kelvaro.test"), QString()));
}

TEST_F(SocketServerTest, AWebPageElsewhereCannotOpenTheSocketButAnExtensionCan) {
    // The third argument is the origin sent with the handshake. The refusal comes at the handshake
    // itself, so open() fails and there is no close code to look at.
    ExtensionTestClient page(port(), QStringLiteral("/"), QStringLiteral("https://evil.example"));
    EXPECT_FALSE(page.open());
    ExtensionTestClient extension(port(), QStringLiteral("/"), QStringLiteral("chrome-extension://abcdefghijklmnop"));
    EXPECT_TRUE(extension.open());
    ExtensionTestClient setUpPage(port(), QStringLiteral("/"), QStringLiteral("https://app.kelvaro.test"));
    EXPECT_TRUE(setUpPage.open());
}

TEST(SocketServerBindTest, ThePreferredPortIsTriedOnceThenRandomPortsOfTheRange) {
    QTcpServer occupied;
    // Port 0 lets the system choose a free port, and the listener keeps it taken until the test
    // ends.
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost, 0));
    auto reporter = std::make_shared<RecordingErrorReporter>();
    auto server = SocketServer::create({reporter, std::make_shared<FakeTimerFactory>(), std::make_shared<FakeClock>(),
                                        sodiumRandomSource(), std::make_shared<KelvaroCryptographyV2>(), kWebAppHost,
                                        testKey512Cipher()});
    // Has to be set before initOnMainThread, which is where the port is chosen.
    server->preferredPort = int(occupied.serverPort());
    // The empty handler is enough, since no client connects in this test.
    runTask(server->initOnMainThread({}));
    ASSERT_TRUE(server->port());
    // 49152 to 65535 is the range of dynamic ports, from which the server draws once its preferred
    // port has failed.
    EXPECT_GE(*server->port(), 49152);
    EXPECT_LE(*server->port(), 65535);
    // Only the first log is checked: a random port may be taken as well and would log its own
    // line. value(0) gives an empty string when nothing was logged, so the test fails there
    // without crashing.
    EXPECT_EQ(reporter->logs.value(0),
              QStringLiteral("Port %1 is occupied. Trying next one...").arg(occupied.serverPort()));
    // An occupied port that could be replaced is logged but not reported as an error.
    EXPECT_TRUE(reporter->reports.empty());
}

TEST(SocketServerBindTest, FiftyOccupiedPortsLeaveTheServerUnboundAndReported) {
    // Every draw gives the same port of the range, which is taken.
    class FixedRandom final : public RandomSource {
    public:
        // Fills every byte with the same value, so any two bytes read as 0x1111 in either byte
        // order and every draw ends at one port.
        void fill(unsigned char* out, std::size_t size) override { std::fill(out, out + size, (unsigned char)0x11); }
    };
    // The server's own arithmetic repeated: the lower 14 bits of the draw are added to the start
    // of the range. 0x1111 is 4369 and passes the mask unchanged, which gives port 53521.
    const quint16 drawn = quint16(49152 + (0x1111 & 0x3FFF));
    QTcpServer occupied;
    // Another process may hold that port already. The test then cannot set up its premise and is
    // skipped instead of failing.
    if (!occupied.listen(QHostAddress::LocalHost, drawn)) GTEST_SKIP() << "the drawn port is in use here";
    auto reporter = std::make_shared<RecordingErrorReporter>();
    auto server = SocketServer::create({reporter, std::make_shared<FakeTimerFactory>(), std::make_shared<FakeClock>(),
                                        std::make_shared<FixedRandom>(), std::make_shared<KelvaroCryptographyV2>(),
                                        kWebAppHost, testKey512Cipher()});
    runTask(server->initOnMainThread({}));
    // A failed start shows as an empty port; initOnMainThread itself returns normally.
    EXPECT_FALSE(server->port());
    // One log line for each attempt, so this also counts the attempts, while the error is reported
    // once at the end.
    EXPECT_EQ(reporter->logs.size(), 50);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("SocketServer.initOnMainThread"));
    EXPECT_EQ(reporter->reports[0].text, QStringLiteral("Could not open socket server after tyring 50 random ports."));
}

// --- safe set-up ---

class SocketServerSetupTest : public SocketServerTest {
protected:
    // The base SetUp comes first because it creates the server that the rest configures. Both the
    // callbacks and the session id are needed: with the id alone, set-up frames are refused as
    // incorrect.
    void SetUp() override {
        SocketServerTest::SetUp();
        // Puts the program's side of the set-up on the fake timers too, so that a test can hold
        // step 1 open with step1Delay.
        setup.timers = timers;
        server->setSetupCallbacks(setup.callbacks());
        server->setSessionIdBeingSetup(setup.sessionId);
        // Collects the ids of sessions that gained a connection by a request, for the tests to
        // compare.
        server->setOnNewSessionChannel([this](QString id) { newChannels.push_back(id); });
    }
    // Plays the program's part: it holds the session id and the code, supplies the callbacks of
    // both steps and counts their calls. It is built from the base fixture's crypto, which exists
    // by then because base members are initialised first.
    ProgramSideSafeSetup setup{crypto};
    std::vector<QString> newChannels;
};

TEST_F(SocketServerSetupTest, TheSafeSetUpGivesTheSessionItsKeyAndItsChannel) {
    // The session id in the path ties this connection to the set-up. The same frames sent over "/"
    // are cancelled.
    auto client = connect(QLatin1Char('/') + setup.sessionId);
    const auto session = runSafeSetup(*client, setup.sessionId, setup.code);
    ASSERT_TRUE(session);
    EXPECT_TRUE(server->hasSessionKey(setup.sessionId));
    // The session is connected as soon as the set-up ends, before any encrypted request has been
    // sent.
    EXPECT_EQ(server->connectedSessionIds(), std::vector<QString>{setup.sessionId});
    EXPECT_FALSE(setup.extensionPublicKey.isEmpty());

    const auto reply = client->ask(*session, {{"request", "ping"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->at("echo").at("request"), "ping");
    // The set-up recorded the channel: a request on it is no new channel.
    EXPECT_TRUE(newChannels.empty());

    // The server pushes to it.
    broadcastRefreshVaultsInBrowserExtensions(*server);
    // A push carries "encryptedMessage", unlike the answer to a request, which carries
    // "encryptedResponse" and a request id.
    const auto push = client->nextFrame();
    ASSERT_TRUE(push && push->contains("encryptedMessage"));
    EXPECT_EQ(session->decryptObject(text(*push, "encryptedMessage")),
              (boost::json::object{{"msgFromApp", "forceRefresh"}}));
}

TEST_F(SocketServerSetupTest, AWrongCodeFailsTheProofClosesWith4011AndEndsTheSetUp) {
    auto client = connect(QLatin1Char('/') + setup.sessionId);
    EXPECT_FALSE(runSafeSetup(*client, setup.sessionId, QStringLiteral("000000")));
    // The extension could not open the secret: it proves with the wrong key.
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    // The proof is a private key sealed under the secret of the channel. Here it is sealed under
    // 32 random bytes, so the program cannot open it and step 2 fails.
    client->sendSetupStep2(setup.sessionId, crypto->encryptWithSecretKey(
                                                pair.privateKey, BytesView(crypto->generateSecureRandomBytes(32))));
    const auto refused = client->nextFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (boost::json::object{{"error", "cancelled"}, {"willClose", true}}));
    EXPECT_TRUE(closedAfterOneSecond(*client));
    // 4011 marks a failure in step 2 and 4010 one in step 1; the close reason names the step as
    // well.
    EXPECT_EQ(client->closeCode(), 4011);
    EXPECT_EQ(client->closeReason(), QStringLiteral("checkExtensionPrivateKeyAndGetChannelKey error"));
    EXPECT_FALSE(server->hasSessionKey(setup.sessionId));
    // The session is done with: a second try with the right code is refused before any check.
    EXPECT_FALSE(server->sessionIdBeingSetup());
    auto again = connect(QLatin1Char('/') + setup.sessionId);
    // Taken after the failed proof, so that the comparison below shows only what the second try
    // causes.
    const int checks = setup.step2Calls;
    EXPECT_FALSE(runSafeSetup(*again, setup.sessionId, setup.code));
    EXPECT_EQ(setup.step2Calls, checks);
}

TEST_F(SocketServerSetupTest, SetUpFramesFromElsewhereAreCancelledWithoutTouchingTheSetUp) {
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    // A connection not opened on the set-up's path, and a frame of another session on it.
    const struct {
        QString path;
        QString sessionId;
    } cases[] = {{QStringLiteral("/"), setup.sessionId},
                 {QStringLiteral("/other"), setup.sessionId},
                 {QLatin1Char('/') + setup.sessionId, newSessionId()}};
    for (const auto& c : cases) {
        // Each refusal ends in a close, so every case needs a connection of its own.
        auto client = connect(c.path);
        client->sendSetupStep1(c.sessionId, pair.publicKey);
        const auto refused = client->nextFrame();
        ASSERT_TRUE(refused) << c.path.toStdString();
        EXPECT_EQ(*refused, (boost::json::object{{"error", "cancelled"}, {"willClose", true}}));
        EXPECT_TRUE(closedAfterOneSecond(*client));
        EXPECT_EQ(client->closeCode(), 4010);
        EXPECT_EQ(client->closeReason(), QStringLiteral("getSetupProtectedChannelSecret error"));
    }
    // The frames were turned away before the program's callback ran, so they cost no key
    // derivation.
    EXPECT_EQ(setup.step1Calls, 0);
    // The set-up itself goes on.
    auto extension = connect(QLatin1Char('/') + setup.sessionId);
    EXPECT_TRUE(runSafeSetup(*extension, setup.sessionId, setup.code));
}

TEST_F(SocketServerSetupTest, OneDerivationAtATimeAndAFewAttemptsAMinute) {
    // Holds the first derivation open in fake time, so the second frame is sure to arrive while it
    // is still running.
    setup.step1Delay = 200ms;
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    auto first = connect(QLatin1Char('/') + setup.sessionId);
    auto second = connect(QLatin1Char('/') + setup.sessionId);
    first->sendSetupStep1(setup.sessionId, pair.publicKey);
    // Waits until the server has begun the first derivation. The two frames travel on separate
    // connections, and without this wait the second could be taken first.
    ASSERT_TRUE(spinFor([&] { return setup.step1Calls == 1; }));
    second->sendSetupStep1(setup.sessionId, pair.publicKey);
    const auto refused = second->nextFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(text(*refused, "error"), QStringLiteral("cancelled"));
    // The second frame was cancelled at once and not queued: it never reached the callback.
    EXPECT_EQ(setup.step1Calls, 1);
    timers->advance(200ms);
    const auto answered = first->nextFrame();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->contains("protectedChannelSecret"));

    // Four more attempts within the minute are served, the sixth is not; a minute later it is.
    setup.step1Delay = 0ms;
    // The served attempt above is number 1, and the one cancelled for overlapping did not count.
    // Attempts 2 to 5 are served and number 6 is refused, which fixes the bound at five a minute.
    for (int attempt = 2; attempt <= 6; ++attempt) {
        auto client = connect(QLatin1Char('/') + setup.sessionId);
        client->sendSetupStep1(setup.sessionId, pair.publicKey);
        const auto frame = client->nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->contains("protectedChannelSecret"), attempt <= 5) << attempt;
    }
    // One call from the first connection and four from the loop; the sixth attempt ended before
    // the callback.
    EXPECT_EQ(setup.step1Calls, 5);
    // The window is measured on the clock, so moving the clock alone opens it again.
    clock->advance(60s);
    auto later = connect(QLatin1Char('/') + setup.sessionId);
    later->sendSetupStep1(setup.sessionId, pair.publicKey);
    const auto frame = later->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->contains("protectedChannelSecret"));
}

TEST_F(SocketServerSetupTest, SetUpFramesOfAKeyedSessionAreRefusedAndTheKeyStays) {
    auto extension = connect(QLatin1Char('/') + setup.sessionId);
    const auto session = runSafeSetup(*extension, setup.sessionId, setup.code);
    ASSERT_TRUE(session);
    // The set-up that just succeeded has already called step 2, so later calls are judged against
    // this count and not against zero.
    const int step2Calls = setup.step2Calls;
    // Step 1 again is a fault; step 2 again, even a proof under the right secret, is cancelled.
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    // Each row carries its whole expected outcome, because the two steps are refused in different
    // ways: step 1 with the general protocol error and 4012, step 2 with "cancelled" and 4011.
    const struct {
        int step;
        boost::json::object reply;
        int closeCode;
        const char* closeReason;
    } cases[] = {
        {1, {{"error", kIncorrect.toStdString()}, {"willClose", true}}, 4012, "otherProtocolError"},
        {2, {{"error", "cancelled"}, {"willClose", true}}, 4011, "checkExtensionPrivateKeyAndGetChannelKey error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        auto client = connect(QLatin1Char('/') + setup.sessionId);
        if (c.step == 1)
            client->sendSetupStep1(setup.sessionId, pair.publicKey);
        else
            client->sendSetupStep2(setup.sessionId, crypto->encryptWithSecretKey(
                                                        pair.privateKey, BytesView(SecretBytes::copyOf(session->key))));
        const auto refused = client->nextFrame();
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, c.reply);
        EXPECT_TRUE(closedAfterOneSecond(*client));
        EXPECT_EQ(client->closeCode(), c.closeCode);
        EXPECT_EQ(client->closeReason(), QString::fromLatin1(c.closeReason));
    }
    // The repeated proof was refused without being checked, so it had no chance to replace the
    // key.
    EXPECT_EQ(setup.step2Calls, step2Calls);
    // Compares the key itself: hasSessionKey would also be true if a new key had taken its place.
    EXPECT_EQ(server->sessionKeyBase64(setup.sessionId), base64Encode(session->key));
    EXPECT_TRUE(extension->isOpen());
    EXPECT_TRUE(extension->ask(*session, {{"request", "ping"}}));
}

TEST_F(SocketServerTest, SetUpFramesBeforeAnySetUpWasStartedAreIncorrect) {
    const auto sessionId = newSessionId();
    // The session id and the path agree, so the missing callbacks are the one thing left to cause
    // the refusal.
    server->setSessionIdBeingSetup(sessionId);
    auto client = connect(QLatin1Char('/') + sessionId);
    client->sendSetupStep1(sessionId, KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey);
    const auto refused = client->nextFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(text(*refused, "error"), kIncorrect);
    EXPECT_TRUE(reported(QStringLiteral("SocketServer._secureProtocolWrapper")));
}

TEST_F(SocketServerSetupTest, CancellingTheSetUpClosesItsConnectionWith4001) {
    auto client = connect(QLatin1Char('/') + setup.sessionId);
    runTask(server->cancelConnectionBeingSetup());
    // The fake timers have not moved, so this close is sent at once and does not wait for the
    // second that follows a refusal. The client has sent no frame either: the server finds it by
    // its path.
    ASSERT_TRUE(client->waitClosed());
    EXPECT_EQ(client->closeCode(), 4001);
    EXPECT_EQ(client->closeReason(), QStringLiteral("cancelled"));
    EXPECT_FALSE(server->sessionIdBeingSetup());
}

// --- requests ---

TEST_F(SocketServerTest, ARequestOfASessionWithoutKeyIsUnauthorizedAndClosed) {
    auto client = connect();
    // Only the client holds this key. The server has never heard of the session id, which is
    // answered as "unauthorized" and not as an incorrect frame.
    const ExtensionSession unknown{newSessionId(), crypto->generateSecureRandomBytes(32)};
    client->sendRequest(unknown, 1, {{"request", "ping"}});
    const auto refused = client->nextFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (boost::json::object{{"error", "unauthorized"}, {"willClose", true}}));
    EXPECT_TRUE(closedAfterOneSecond(*client));
    EXPECT_EQ(client->closeCode(), 4012);
}

TEST_F(SocketServerTest, HostileFramesGetTheFixedRefusalAndAClose) {
    // A session with a valid key, so that each encrypted row below fails for its own fault and not
    // for want of a key.
    const auto session = quickSession();
    const QString sid = session.sessionId;
    const QString valid = session.encrypt(QStringLiteral(R"({"request":"ping"})"));
    // The plaintext is not UTF-8: sealed by hand in the "formatK002" layout.
    const QString notUtf8 = [&] {
        // session.encrypt takes a QString and so cannot be given bytes that are not UTF-8. The
        // ciphertext is genuine: it opens under the right key, and the refusal comes from what is
        // inside.
        QByteArray nonce(crypto_secretbox_NONCEBYTES, 0);
        randombytes_buf(nonce.data(), std::size_t(nonce.size()));
        const QByteArray plain("\xff\xfe{\"request\":\"ping\"}");
        // The sealed text is longer than the plain one by the authentication tag, and the buffer
        // has to hold both.
        QByteArray sealed(plain.size() + crypto_secretbox_MACBYTES, 0);
        crypto_secretbox_easy(reinterpret_cast<unsigned char*>(sealed.data()),
                              reinterpret_cast<const unsigned char*>(plain.data()), std::size_t(plain.size()),
                              reinterpret_cast<const unsigned char*>(nonce.data()),
                              reinterpret_cast<const unsigned char*>(session.key.data()));
        return QStringLiteral("formatK002-") + base64Encode(nonce) + QLatin1Char('-') + base64Encode(sealed);
    }();
    QString tampered = valid;
    // Swaps one character for another that is certain to differ: an A becomes a B, anything else
    // an A. The fifth from the end lies before any base64 padding and before the last, partly used
    // character, so the change really alters a sealed byte.
    tampered[tampered.size() - 5] =
        tampered[tampered.size() - 5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // The right session id with another key, so the server finds a key and the decryption is what
    // fails.
    const ExtensionSession wrongKey{sid, crypto->generateSecureRandomBytes(32)};
    // A parser that recurses without a bound could run out of stack on this. The server has to
    // refuse it like any other malformed frame.
    const QString deep =
        QString(QStringLiteral("[")).repeated(100'000) + QString(QStringLiteral("]")).repeated(100'000);
    // The request id goes in without quotes, so a row can pass 1, 1.5 or a quoted "1" and decide
    // the JSON type itself.
    const auto frame = [&](const QString& requestId, const QString& encrypted) {
        // Passing the three values in one call substitutes them in a single pass, so a percent
        // sign within one of them is not taken for a placeholder.
        return QStringLiteral(R"({"sessionId":"%1","requestId":%2,"encryptedRequest":"%3"})")
            .arg(sid, requestId, encrypted);
    };
    // The rows go from the outside in: first the shape of the JSON, then the types of its fields,
    // then the ciphertext and last the plaintext. All of them end in the same reply, so a client
    // cannot tell from it how far its frame got.
    const struct {
        const char* what;
        QString frame;
    } cases[] = {
        {"not JSON", QStringLiteral("not json at all")},
        {"an array", QStringLiteral("[1,2,3]")},
        {"a string", QStringLiteral("\"sessionId\"")},
        {"100,000 levels", deep},
        {"no session id", QStringLiteral(R"({"requestId":1,"encryptedRequest":"x"})")},
        {"session id not text", QStringLiteral(R"({"sessionId":7,"requestId":1,"encryptedRequest":"x"})")},
        {"no request id", QStringLiteral(R"({"sessionId":"%1","encryptedRequest":"%2"})").arg(sid, valid)},
        {"request id not integer", frame(QStringLiteral("\"1\""), valid)},
        {"request id real", frame(QStringLiteral("1.5"), valid)},
        {"empty encrypted request", frame(QStringLiteral("1"), QString())},
        {"not a ciphertext", frame(QStringLiteral("1"), QStringLiteral("hello"))},
        {"tampered ciphertext", frame(QStringLiteral("1"), tampered)},
        {"wrong key", frame(QStringLiteral("1"), wrongKey.encrypt(QStringLiteral(R"({"request":"ping"})")))},
        {"plaintext not UTF-8", frame(QStringLiteral("1"), notUtf8)},
    };
    for (const auto& c : cases) {
        // A fresh connection for each row, as the previous one was closed by its refusal.
        auto client = connect();
        client->sendText(c.frame);
        const auto refused = client->nextFrame();
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(*refused, (boost::json::object{{"error", kIncorrect.toStdString()}, {"willClose", true}})) << c.what;
        EXPECT_TRUE(closedAfterOneSecond(*client)) << c.what;
        EXPECT_EQ(client->closeCode(), 4012) << c.what;
    }
    // Every refusal was reported with a fixed text that quotes nothing of the frames.
    ASSERT_EQ(reporter->reports.size(), std::size(cases));
    for (const auto& report : reporter->reports) {
        EXPECT_EQ(report.storyName, QStringLiteral("SocketServer._secureProtocolWrapper"));
        EXPECT_FALSE(report.text.contains(sid)) << report.text.toStdString();
        EXPECT_FALSE(report.text.contains(QStringLiteral("formatK002"))) << report.text.toStdString();
    }
    // The session was never cut by any of them.
    EXPECT_TRUE(server->hasSessionKey(sid));
    auto client = connect();
    EXPECT_TRUE(client->ask(session, {{"request", "ping"}}));
}

// A client refused by the thousand is reported a few times a minute, not a thousand times; the
// next minute's first report comes with the count of those left out.
TEST_F(SocketServerTest, RefusalsAreReportedAFewTimesAMinuteAndCountedBeyond) {
    // Read from the default limits, which this fixture also uses, so the test follows the bound if
    // it changes.
    const int budget = SocketServer::Limits{}.faultReportsPerMinute;
    auto client = connect();
    for (int i = 0; i < budget + 5; ++i) client->sendText(QStringLiteral("{}"));
    // Every frame gets its refusal, including the five past the budget: the bound is on the
    // reports and not on the replies.
    for (int i = 0; i < budget + 5; ++i) ASSERT_TRUE(client->nextFrame()) << i;
    EXPECT_EQ(reporter->reports.size(), std::size_t(budget));

    // Starts a new minute for the reports. The left-out ones are counted in the log only when the
    // next fault comes, hence the further bad frame.
    clock->advance(60s);
    auto later = connect();
    later->sendText(QStringLiteral("{}"));
    ASSERT_TRUE(later->nextFrame());
    EXPECT_EQ(reporter->reports.size(), std::size_t(budget + 1));
    EXPECT_TRUE(reporter->logs.contains(QStringLiteral("5 more faults of browser connections were not reported")));
}

TEST_F(SocketServerTest, APlaintextThatIsNotAnObjectGetsAFixedErrorAndTheConnectionStays) {
    const auto session = quickSession();
    auto client = connect();
    const QString secretPlaintext = QStringLiteral("not json: hunter2");
    // The text is properly encrypted, so the sender has shown the key. That is why only this
    // request fails, while a frame that cannot be decrypted ends the connection.
    client->sendEncrypted(session.sessionId, 5, session.encrypt(secretPlaintext));
    const auto reply = client->nextFrame();
    ASSERT_TRUE(reply);
    // The error carries the request id, so the client can match it to its request like any other
    // answer.
    EXPECT_EQ(reply->at("requestId"), 5);
    // The text is fixed and quotes nothing of the decrypted request.
    EXPECT_EQ(text(*reply, "error"), QStringLiteral("The request is not a JSON object."));
    EXPECT_FALSE(reply->contains("willClose"));
    // Nor is a plaintext nested beyond any request.
    const QString deep =
        QString(QStringLiteral("[")).repeated(100'000) + QString(QStringLiteral("]")).repeated(100'000);
    client->sendEncrypted(session.sessionId, 7, session.encrypt(deep));
    const auto tooDeep = client->nextFrame();
    ASSERT_TRUE(tooDeep);
    EXPECT_EQ(tooDeep->at("requestId"), 7);
    EXPECT_EQ(text(*tooDeep, "error"), QStringLiteral("The request is not a JSON object."));
    // A handler failure is answered the same way, with its own fixed text.
    client->sendRequest(session, 6, {{"request", "x"}, {"fail", true}});
    const auto failed = client->nextFrame();
    ASSERT_TRUE(failed);
    // The message of the exception stays inside the program; the client is told only that the
    // request failed.
    EXPECT_EQ(text(*failed, "error"), QStringLiteral("The request could not be served."));
    EXPECT_TRUE(client->ask(session, {{"request", "ping"}}));
    EXPECT_TRUE(client->isOpen());
}

TEST_F(SocketServerTest, BinaryFramesAreNotAnsweredAndInvalidUtf8TextClosesWithoutAReply) {
    const auto session = quickSession();
    auto client = connect();
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    client->sendBinary(QByteArray("\x00\x01\x02", 3));
    // An absence can only be shown by waiting, here 200 ms of real time. The request that follows
    // shows that the connection is still in use.
    EXPECT_FALSE(client->hasFrameWithin(200));
    EXPECT_TRUE(client->ask(session, {{"request", "ping"}}));

    RawWebSocketClient raw(port());
    ASSERT_TRUE(raw.open());
    // 0xC3 opens a two-byte sequence, and 0x28 cannot continue it. The raw client is needed
    // because the usual one sends QString text, which is encoded as valid UTF-8.
    raw.sendTextFrame(QByteArray("{\"sessionId\":\"\xc3\x28\"}"));
    const auto opcodes = raw.opcodesUntilClosed();
    // A close frame, never a text reply.
    EXPECT_THAT(opcodes, ::testing::Not(::testing::Contains(1)));
}

// Starts from the default limits and lowers three of them, so that a handful of frames or sockets
// is enough to go past each.
class SocketServerLimitsTest : public SocketServerTest {
protected:
    SocketServer::Limits limits() const override {
        SocketServer::Limits small;
        small.maxMessageBytes = 64 * 1024;
        small.maxUnprovenConnections = 3;
        small.maxFramesInProgressPerConnection = 2;
        return small;
    }
};

TEST_F(SocketServerLimitsTest, OverALimitTheConnectionIsDroppedWithoutAReply) {
    const auto session = quickSession();
    // A message over the size.
    auto big = connect();
    // 65537 characters of one byte each, one more than the 65536 allowed.
    big->sendText(QString(64 * 1024 + 1, QLatin1Char('x')));
    EXPECT_TRUE(big->waitClosed());
    // A wait of zero only looks at what has already arrived, which is enough once the connection
    // has closed.
    EXPECT_FALSE(big->hasFrameWithin(0));

    // Frames waiting for their answer beyond the bound.
    auto busy = connect();
    // Two may be in progress, and the fake timers keep the first two from finishing, so the third
    // goes over the bound.
    for (int id = 1; id <= 3; ++id) busy->sendRequest(session, id, {{"request", "slow"}, {"ms", 1000}});
    EXPECT_TRUE(busy->waitClosed());
    EXPECT_FALSE(busy->hasFrameWithin(0));
    // Lets the handlers of the dropped connection finish. Their answers have nowhere to go, and
    // the server has to cope with that before the test ends.
    timers->advance(1000ms);
}

TEST_F(SocketServerLimitsTest, IdleSocketsCannotKeepAnExtensionOut) {
    const auto session = quickSession();
    std::vector<std::unique_ptr<ExtensionTestClient>> idle;
    for (int i = 0; i < 3; ++i) idle.push_back(connect());
    // The client may see its handshake finish before the server has counted the connection, so the
    // test waits for the count.
    ASSERT_TRUE(spinFor([&] { return server->openConnectionCount() == 3; }));

    // The extension comes while the bound is held: the oldest idle socket makes room.
    auto extension = connect();
    EXPECT_TRUE(idle[0]->waitClosed());
    // A request that decrypts takes the extension out of the unproven connections, leaving two
    // idle ones under the bound of three.
    EXPECT_EQ(extension->ask(session, {{"request", "ping"}}), (boost::json::object{{"echo", {{"request", "ping"}}}}));

    // However many come next, a connection that showed its key stays.
    for (int i = 0; i < 5; ++i) idle.push_back(connect());
    // Two idle sockets remain and five come, which makes seven; the server keeps three of them.
    // With the extension, that is four open connections.
    ASSERT_TRUE(spinFor([&] { return server->openConnectionCount() == 4; }));
    EXPECT_EQ(server->unprovenConnectionCount(), 3);
    EXPECT_TRUE(extension->isOpen());
    EXPECT_TRUE(extension->ask(session, {{"request", "ping"}}));
}

TEST_F(SocketServerSetupTest, AConnectionThatShowsNoKeyIsClosedAtItsDeadline) {
    // The same defaults the fixture's server runs with, so the delays below are the server's own.
    const SocketServer::Limits limits;
    auto silent = connect();
    // The extension being set up waits for the user to type the code.
    auto settingUp = connect(QLatin1Char('/') + setup.sessionId);
    settingUp->sendSetupStep1(setup.sessionId, KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey);
    // Reading the answer makes sure the server has handled step 1 before time moves. From then on
    // this connection is held to the longer set-up deadline.
    const auto secret = settingUp->nextFrame();
    ASSERT_TRUE(secret && secret->contains("protectedChannelSecret"));
    const auto session = quickSession();
    auto extension = connect();
    // The third connection shows its key and so is no longer subject to either deadline.
    ASSERT_TRUE(extension->ask(session, {{"request", "ping"}}));

    // One millisecond short of the deadline, and then that millisecond: the close is checked from
    // both sides.
    timers->advance(limits.proofDelay - 1ms);
    EXPECT_FALSE(silent->hasFrameWithin(100));
    EXPECT_TRUE(silent->isOpen());
    timers->advance(1ms);
    ASSERT_TRUE(silent->waitClosed());
    EXPECT_EQ(silent->closeCode(), 4012);
    EXPECT_TRUE(settingUp->isOpen());

    // A full set-up delay from here passes the deadline of the set-up connection, whose wait began
    // earlier.
    timers->advance(limits.setupProofDelay);
    EXPECT_TRUE(settingUp->waitClosed());
    EXPECT_TRUE(extension->isOpen());
    EXPECT_TRUE(extension->ask(session, {{"request", "ping"}}));
    EXPECT_EQ(server->openConnectionCount(), 1);
}

TEST_F(SocketServerTest, AConnectionThatShowedItsKeyIsClosedOnlyOnceItStopsAnswering) {
    const SocketServer::Limits limits;
    const auto session = quickSession();
    auto live = connect();
    ASSERT_TRUE(live->ask(session, {{"request", "ping"}}));
    // A client that sends one request and then answers nothing, not even the pings.
    const auto other = quickSession();
    // The raw client answers no pings, unlike ExtensionTestClient, whose pongs go out by
    // themselves while it waits.
    RawWebSocketClient silent(port());
    ASSERT_TRUE(silent.open());
    silent.sendTextFrame(QByteArray(R"({"sessionId":")") + other.sessionId.toUtf8() +
                         R"(","requestId":77,"encryptedRequest":")" +
                         other.encrypt(QStringLiteral(R"({"request":"ping"})")).toUtf8() + R"("})");
    // Both requests must have been accepted before time moves. A connection that had not shown its
    // key would fall to the proof deadline and be closed for another reason.
    ASSERT_TRUE(spinFor([&] { return server->connectedSessionIds().size() == 2; }));

    timers->advance(limits.idleDelay);
    // The result does not matter. The wait gives the live client real time to receive the ping and
    // answer it before the pong deadline passes.
    live->hasFrameWithin(200);  // its pong comes back
    timers->advance(limits.pongDelay);
    EXPECT_EQ(silent.opcodesUntilClosed(), (std::vector<int>{0x1, 0x9, 0x8}));  // its reply, the ping, the close
    EXPECT_TRUE(live->isOpen());
    EXPECT_TRUE(live->ask(session, {{"request", "ping"}}));
    EXPECT_EQ(server->openConnectionCount(), 1);
    // Its session keeps its key: the extension may come back.
    EXPECT_TRUE(server->hasSessionKey(other.sessionId));
}

TEST_F(SocketServerTest, ConcurrentRequestsAreAnsweredAsTheyCompleteAndMatchedById) {
    const auto session = quickSession();
    auto client = connect();
    // Held for 500 ms of fake time, so it cannot finish before the next request, however slow the
    // machine.
    client->sendRequest(session, 1, {{"request", "slow"}, {"ms", 500}});
    client->sendRequest(session, 2, {{"request", "ping"}});
    const auto fast = client->nextReply(session);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->at("requestId"), 2);
    EXPECT_EQ(fast->at("reply").at("echo").at("request"), "ping");
    // Releases the first request, whose answer comes second and is told apart by its id alone.
    timers->advance(500ms);
    const auto slow = client->nextReply(session);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->at("requestId"), 1);
    EXPECT_EQ(slow->at("reply").at("echo").at("request"), "slow");
}

TEST_F(SocketServerTest, AServedRequestIsNeverServedAgain) {
    const auto session = quickSession();
    auto client = connect();
    // sendRequest returns the ciphertext it sent, which the replays below need byte for byte.
    const QString sent = client->sendRequest(session, 1, {{"request", "ping"}});
    const auto first = client->nextFrame();
    ASSERT_TRUE(first && first->contains("encryptedResponse"));
    const QString answer = text(*first, "encryptedResponse");

    // The same frame from another connection, the same ciphertext under a new id, the program's
    // own answer sent back as a request, and an id already used: each is refused and the first
    // connection stays the session's channel.
    const struct {
        const char* what;
        std::int64_t requestId;
        QString encrypted;
    } cases[] = {{"same frame", 1, sent},
                 {"same ciphertext, new id", 2, sent},
                 {"the answer as a request", 3, answer},
                 {"used id, new ciphertext", 1, session.encrypt(QStringLiteral(R"({"request":"ping"})"))}};
    for (const auto& c : cases) {
        auto replayer = connect();
        replayer->sendEncrypted(session.sessionId, c.requestId, c.encrypted);
        const auto refused = replayer->nextFrame();
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(text(*refused, "error"), kIncorrect) << c.what;
        EXPECT_TRUE(closedAfterOneSecond(*replayer)) << c.what;
    }
    // On the same connection too.
    client->sendEncrypted(session.sessionId, 1, sent);
    const auto again = client->nextFrame();
    ASSERT_TRUE(again);
    EXPECT_EQ(text(*again, "error"), kIncorrect);
    EXPECT_EQ(server->connectedSessionIds(), std::vector<QString>{session.sessionId});
    // A replay ends no session, unlike a new request under the key from a second connection.
    EXPECT_TRUE(server->hasSessionKey(session.sessionId));
}

TEST_F(SocketServerTest, ASecondConnectionWithOnlyTheSessionIdCannotCutTheSession) {
    const auto session = quickSession();
    auto client = connect();
    ASSERT_TRUE(client->ask(session, {{"request", "ping"}}));

    auto intruder = connect();
    // The true session id with a random key: all that someone who knows only the id could send.
    const ExtensionSession guessed{session.sessionId, crypto->generateSecureRandomBytes(32)};
    intruder->sendRequest(guessed, 1, {{"request", "ping"}});
    const auto refused = intruder->nextFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(text(*refused, "error"), kIncorrect);
    EXPECT_TRUE(closedAfterOneSecond(*intruder));

    // The session and its connection are as they were: pushes still reach it.
    EXPECT_TRUE(client->isOpen());
    EXPECT_TRUE(server->hasSessionKey(session.sessionId));
    broadcastRefreshVaultsInBrowserExtensions(*server);
    const auto push = client->nextFrame();
    ASSERT_TRUE(push && push->contains("encryptedMessage"));
    EXPECT_TRUE(client->ask(session, {{"request", "ping"}}));
}

TEST_F(SocketServerTest, TwoConnectionsHoldingTheKeyEndTheSession) {
    const auto session = quickSession();
    auto first = connect();
    ASSERT_TRUE(first->ask(session, {{"request", "ping"}}));

    auto second = connect();
    // This request is valid in itself, so what ends the session is that two connections hold its
    // key. Its id must not be one that ask has already used, or it would be refused as a replay
    // and the session would stay.
    second->sendRequest(session, 1, {{"request", "ping"}});
    const auto refused = second->nextFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (boost::json::object{{"error", kIncorrect.toStdString()}, {"willClose", true}}));
    // The first connection is closed at once, with the fake timers still; the second has been sent
    // a reply and gets its second before the close.
    ASSERT_TRUE(first->waitClosed());
    EXPECT_EQ(first->closeCode(), 4002);
    EXPECT_EQ(first->closeReason(), QStringLiteral("revoked"));
    EXPECT_TRUE(closedAfterOneSecond(*second));
    EXPECT_EQ(second->closeCode(), 4012);
    ASSERT_FALSE(reporter->reports.empty());
    EXPECT_EQ(reporter->reports.back().storyName, QStringLiteral("SocketServer._secureProtocolWrapper"));
    EXPECT_EQ(reporter->reports.back().text,
              QStringLiteral("Another connection is already opened for this session. This could be a hack attempt. "
                             "Previous session has been closed for security."));

    // The key is gone: the session must be set up again.
    EXPECT_FALSE(server->hasSessionKey(session.sessionId));
    auto later = connect();
    // The session had a key a moment ago but now gets the same answer as one the server never
    // knew.
    later->sendRequest(session, 2, {{"request", "ping"}});
    const auto unauthorized = later->nextFrame();
    ASSERT_TRUE(unauthorized);
    EXPECT_EQ(*unauthorized, (boost::json::object{{"error", "unauthorized"}, {"willClose", true}}));
}

TEST_F(SocketServerTest, AfterItsConnectionClosesTheSessionComesBackWithItsKey) {
    std::vector<QString> newChannels;
    server->setOnNewSessionChannel([&](QString id) { newChannels.push_back(id); });
    const auto session = quickSession();
    auto first = connect();
    ASSERT_TRUE(first->ask(session, {{"request", "ping"}}));
    EXPECT_EQ(newChannels, std::vector<QString>{session.sessionId});

    first->close();
    // The server has to notice the close first. Otherwise the next connection would count as a
    // second holder of the key, and the session would be ended.
    ASSERT_TRUE(spinFor([&] { return server->connectedSessionIds().empty(); }));
    EXPECT_TRUE(server->hasSessionKey(session.sessionId));
    auto second = connect();
    EXPECT_TRUE(second->ask(session, {{"request", "ping"}}));
    // The callback runs for each connection that takes up the session, so the same id appears
    // twice.
    EXPECT_EQ(newChannels, (std::vector<QString>{session.sessionId, session.sessionId}));
    broadcastRefreshVaultsInBrowserExtensions(*server);
    EXPECT_TRUE(second->nextFrame());
}

TEST_F(SocketServerTest, TheKeyLengthChoosesTheCipherOfRequestsRepliesAndPushes) {
    for (const int keyBytes : {32, 64}) {
        const auto session = quickSession(keyBytes);
        auto client = connect();
        client->sendRequest(session, 1, {{"request", "ping"}});
        const auto frame = client->nextFrame();
        ASSERT_TRUE(frame && frame->contains("encryptedResponse")) << keyBytes;
        const QString reply = text(*frame, "encryptedResponse");
        // The prefix shows which cipher was used. Both prefixes are checked in each round, so a
        // reply in some third form would fail as well.
        EXPECT_EQ(reply.startsWith(QStringLiteral("test512:")), keyBytes == 64);
        EXPECT_EQ(reply.startsWith(QStringLiteral("formatK002")), keyBytes == 32);
        broadcastRefreshVaultsInBrowserExtensions(*server);
        const auto push = client->nextFrame();
        ASSERT_TRUE(push);
        EXPECT_EQ(text(*push, "encryptedMessage").startsWith(QStringLiteral("test512:")), keyBytes == 64);
        EXPECT_TRUE(session.decryptObject(text(*push, "encryptedMessage")));
        // Ends the session of this round, so that the next key length starts without it.
        runTask(server->revokeSession(session.sessionId));
    }
}

TEST_F(SocketServerTest, RevokedSessionsAreClosedWith4002AndUnauthorizedAfterwards) {
    const auto a = quickSession();
    const auto b = quickSession();
    const auto c = quickSession();
    auto clientA = connect();
    auto clientB = connect();
    auto clientC = connect();
    ASSERT_TRUE(clientA->ask(a, {{"request", "ping"}}));
    ASSERT_TRUE(clientB->ask(b, {{"request", "ping"}}));
    ASSERT_TRUE(clientC->ask(c, {{"request", "ping"}}));

    runTask(server->revokeSession(a.sessionId));
    ASSERT_TRUE(clientA->waitClosed());
    EXPECT_EQ(clientA->closeCode(), 4002);
    // Revoking one session leaves the connections of the others alone.
    EXPECT_TRUE(clientB->isOpen());

    runTask(server->revokeAllSessions());
    ASSERT_TRUE(clientB->waitClosed());
    ASSERT_TRUE(clientC->waitClosed());
    EXPECT_EQ(clientC->closeCode(), 4002);
    EXPECT_EQ(clientC->closeReason(), QStringLiteral("revoked"));
    // One session revoked by its id and one revoked with all the rest: both ways must take the key
    // away and not just close the connection.
    for (const auto* session : {&a, &c}) {
        auto client = connect();
        client->sendRequest(*session, 9, {{"request", "ping"}});
        const auto refused = client->nextFrame();
        ASSERT_TRUE(refused);
        EXPECT_EQ(text(*refused, "error"), QStringLiteral("unauthorized"));
    }
}

TEST(SocketServerQtTimersTest, ARefusedConnectionIsClosedASecondAfterTheReplyOnRealTimers) {
    auto server = SocketServer::create({std::make_shared<RecordingErrorReporter>(), sharedQtTimerFactory(),
                                        sharedSystemClock(), sodiumRandomSource(),
                                        std::make_shared<KelvaroCryptographyV2>(), kWebAppHost, testKey512Cipher()});
    runTask(server->initOnMainThread({}));
    ExtensionTestClient client(*server->port());
    ASSERT_TRUE(client.open());
    QElapsedTimer elapsed;
    // Started before the frame is sent, so the measured time includes the whole of the delay.
    elapsed.start();
    client.sendText(QStringLiteral("{}"));
    ASSERT_TRUE(client.nextFrame());
    ASSERT_TRUE(client.waitClosed());
    // The bound lies below the full second so that a timer firing slightly early does not fail the
    // test. There is no upper bound, as a busy machine may take longer.
    EXPECT_GE(elapsed.elapsed(), 900);
    EXPECT_EQ(client.closeCode(), 4012);
}

TEST(SocketServerQtTimersTest, SilentConnectionsAreClosedOnRealTimers) {
    // The delays run in real time here, so they are cut to 150 ms each to keep the test short.
    SocketServer::Limits limits;
    limits.proofDelay = 150ms;
    limits.idleDelay = 150ms;
    limits.pongDelay = 150ms;
    const auto crypto = std::make_shared<KelvaroCryptographyV2>();
    auto server =
        SocketServer::create({std::make_shared<RecordingErrorReporter>(), sharedQtTimerFactory(), sharedSystemClock(),
                              sodiumRandomSource(), crypto, kWebAppHost, testKey512Cipher(), limits});
    // The handler captures nothing, so the coroutine depends on no lambda object that could be
    // gone when it resumes; the request is its own copy.
    runTask(server->initOnMainThread(
        [](boost::json::object request) -> QCoro::Task<boost::json::object> { co_return request; }));
    ExtensionTestClient idle(*server->port());
    ASSERT_TRUE(idle.open());
    const ExtensionSession session{newSessionId(), crypto->generateSecureRandomBytes(32)};
    server->authorizeSessionDirectly(session.key, session.sessionId);
    RawWebSocketClient silent(*server->port());
    ASSERT_TRUE(silent.open());
    silent.sendTextFrame(QByteArray(R"({"sessionId":")") + session.sessionId.toUtf8() +
                         R"(","requestId":1,"encryptedRequest":")" +
                         session.encrypt(QStringLiteral(R"({"request":"ping"})")).toUtf8() + R"("})");
    // This client never sends anything and is closed at the proof deadline. The other one shows
    // its key, gets its reply, is pinged after the idle delay and closed when no pong comes.
    ASSERT_TRUE(idle.waitClosed());
    EXPECT_EQ(idle.closeCode(), 4012);
    EXPECT_EQ(silent.opcodesUntilClosed(), (std::vector<int>{0x1, 0x9, 0x8}));
    // Both connections must leave the server's count as well. That happens on the server's side
    // and may come slightly later than what the clients see.
    EXPECT_TRUE(spinFor([&] { return server->openConnectionCount() == 0; }));
}

TEST(ReplayGuardTest, RemembersUpToItsBoundThenForgetsTheOldest) {
    // Room for two request ids.
    ReplayGuard guard(2);
    const auto a = ReplayGuard::digestOf(QStringLiteral("a"));
    const auto b = ReplayGuard::digestOf(QStringLiteral("b"));
    const auto c = ReplayGuard::digestOf(QStringLiteral("c"));
    const auto unseen = ReplayGuard::digestOf(QStringLiteral("z"));
    guard.rememberRequest(1, a);
    guard.rememberRequest(2, b);
    // Id 1 is known and the digest is not: the id alone is enough.
    EXPECT_TRUE(guard.seen(1, unseen));
    // The other way round: an unused id with a known digest.
    EXPECT_TRUE(guard.seen(9, a));
    // The third id pushes out the oldest, so id 1 counts as unseen again while ids 2 and 3 remain.
    guard.rememberRequest(3, c);
    EXPECT_FALSE(guard.seen(1, unseen));
    EXPECT_EQ(guard.requestCount(), 2u);
    // Digests have room for the answers too.
    EXPECT_TRUE(guard.seen(9, a));
}

}  // namespace
}  // namespace kelvaro::testing
