/*
 * Gives a test a client whose requests are answered from a script: the test queues answers in
 * script, runs a call on api, then looks at what transport recorded. The constructor registers the
 * server and supplies the device's key pair. openSession takes the client through one
 * authentication first, for tests about what happens afterwards.
 */
#pragma once
// A client in front of a scripted pro server, over the fake transport.

#include "pro_api_test_support.h"

#include "support/fake_clock.h"
#include "support/run_task.h"

namespace kelvaro::testing {

class ProApiScriptedTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kIndex = 7;
    inline static const QString kEmail = QStringLiteral("alice@corp.example");
    inline static const QString kDeviceId = QStringLiteral("device-1");

    ProApiScriptedTest() {
        transport.registerServer(QUrl(kServerUrl), script.server());
        // The client already exists here, since members are built before this body runs. It still
        // finds the pair, because its key callback looks into the shared map at each call.
        keys->pairs[kIndex] = devicePair;
    }

    // A full challenge with small Argon2 limits.
    static boost::json::object fullChallenge(
        const QString& deviceChallenge = QStringLiteral("ZGV2aWNlLWNoYWxsZW5nZQ==")) {
        boost::json::object o;
        o["deviceChallenge"] = json::stringValue(deviceChallenge);
        o["passwordChallenge"] = "AAECAwQFBgcICQoLDA0ODw==";
        o["passwordDerivationSalt"] = "EBJSZrSGTqdAATqaPW2sKy==";
        o["dataFormat"] = "formatP003";
        o["derivationAlgorithm"] = "argon2id13";
        o["cpuCost"] = 1;
        o["memoryCost"] = 8192;
        o["hasPasswordBackup"] = false;
        return o;
    }

    // Scripts one complete authentication that grants the session.
    void scriptRenewal(const QString& session) {
        // Answers are queued per endpoint and each is used up by one request, so a second
        // authentication needs a second call of this.
        script.answerJson("get-authentication-challenges", 200, fullChallenge());
        boost::json::object granted;
        granted["deviceSession"] = json::stringValue(session);
        script.answerJson("authenticate", 200, granted);
    }

    void openSession(const QString& session) {
        scriptRenewal(session);
        runTaskRethrowing(api->fullReauth());
        // Drops the authentication's own requests, so a test's checks on exchanges cover only what
        // it does next.
        transport.clearExchanges();
    }

    std::vector<boost::json::object> bodiesTo(const QString& endpoint) const {
        std::vector<boost::json::object> bodies;
        for (const auto& exchange : transport.exchangesTo(endpoint)) bodies.push_back(exchange.request.jsonBody());
        return bodies;
    }

    static std::vector<std::string> keysOf(const boost::json::object& o) {
        std::vector<std::string> keys;
        for (const auto& entry : o) keys.emplace_back(entry.key());
        return keys;
    }

    // Injected delays wait for the test to advance these timers.
    std::shared_ptr<FakeTimerFactory> delayTimers = std::make_shared<FakeTimerFactory>();
    // Takes delayTimers in its initializer, so it must stay declared after it.
    FakeTransport transport{delayTimers};
    std::unique_ptr<FakeTransport::Installation> installation = transport.install();
    ScriptedProServer script;
    ScopedRecordingReporter reporter;
    std::shared_ptr<DeviceKeys> keys = std::make_shared<DeviceKeys>();
    Base64KeyPair devicePair = KelvaroCryptographyV2::generateSigningKeyPair();
    std::shared_ptr<KelvaroProApi> api =
        KelvaroProApi::create(proDescription(kIndex, kDeviceId, kEmail), testDependencies(keys, reporter.reporter));
};

}  // namespace kelvaro::testing
