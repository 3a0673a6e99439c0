// Two raw clients share a personal vault through the fake personal server: one creates it and
// uploads three events, the other fetches them, cannot read one and reports it missing, and the
// first re-sends it, which replaces the copy the second could not read. The same exchange runs
// on the in-memory transport, over loopback HTTP with the fakes hosted in this process, and
// against the development server program.
#include "api_test_support.h"
#include "dev_server_process.h"
#include "loopback_http_companion.h"
#include "support/fake_personal_server.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::runTask;

const QString kAuth = QStringLiteral("auth-A");

// Each client has the reporter of its own device.
std::shared_ptr<ErrorReporter> deviceReporter() {
    return std::make_shared<testing::RecordingErrorReporter>();
}

// Device 2 reads only texts that start with "ok:"; the other one was encrypted under a stale key.
QString received(const PersoVaultEventsResponse& r, QList<std::int64_t>* unreadable = nullptr) {
    QStringList parts;
    for (const auto& e : r.events) {
        parts << QString::number(e.eventIndex) + QLatin1Char('=') + e.encryptedData;
        if (unreadable && !e.encryptedData.startsWith(QLatin1String("ok:"))) unreadable->append(e.eventIndex);
    }
    QStringList missing;
    for (const auto i : r.otherDevicesMissingEventIds) missing << QString::number(i);
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" | missing ") + missing.join(QLatin1Char(','));
}

QString mapText(const std::map<std::int64_t, std::int64_t>& m) {
    QStringList parts;
    for (const auto& [k, v] : m) parts << QString::number(k) + QStringLiteral("->") + QString::number(v);
    return parts.join(QLatin1Char(' '));
}

// The exchange, step by step, as lines to compare.
QStringList runExchange(const KelvaroApi& a, const KelvaroApi& b) {
    QStringList log;
    const QString id = runTask(a.getVaultSyncID(kAuth));
    log << "A registered " + id;
    log << "A fetched " + received(runTask(a.getPersoVaultEvents(id, kAuth, -1, 1)));
    const auto inserted =
        runTask(a.updatePersoVaultEvents(id, kAuth, 1, {{0, "ok:create"}, {1, "stale:rename"}, {2, "ok:note"}}, {}));
    log << "A uploaded " + mapText(inserted);
    runTask(a.updateDeviceSyncStatus(id, kAuth, 1, 2, {}));

    QList<std::int64_t> unreadable;
    log << "B fetched " + received(runTask(b.getPersoVaultEvents(id, kAuth, -1, 2)), &unreadable);
    runTask(b.updateDeviceSyncStatus(id, kAuth, 2, 2, {unreadable.begin(), unreadable.end()}));

    const auto forA = runTask(a.getPersoVaultEvents(id, kAuth, 2, 1));
    log << "A fetched " + received(forA);
    std::vector<EncryptedEvent> resend;
    for (const auto index : forA.otherDevicesMissingEventIds) resend.push_back({index, "ok:rename"});
    log << "A re-sent, map: " + mapText(runTask(a.updatePersoVaultEvents(id, kAuth, 1, {}, resend)));

    log << "B fetched " + received(runTask(b.getPersoVaultEvents(id, kAuth, 2, 2)));
    runTask(b.updateDeviceSyncStatus(id, kAuth, 2, 2, {}));
    log << "A fetched " + received(runTask(a.getPersoVaultEvents(id, kAuth, 2, 1)));
    QStringList devices;
    for (const auto& d : runTask(b.listDeviceSyncStatuses(id, kAuth, 2)))
        devices << QStringLiteral("%1 at %2 on %3").arg(d.deviceIndex).arg(d.lastEventIndex).arg(d.appVersion);
    log << "devices " + devices.join(QStringLiteral(", "));
    return log;
}

const auto kExpected = ElementsAre("A registered vault1", "A fetched  | missing ", "A uploaded 0->0 1->1 2->2",
                                   "B fetched 0=ok:create 1=stale:rename 2=ok:note | missing ",
                                   "A fetched  | missing 1", "A re-sent, map: ", "B fetched 1=ok:rename | missing ",
                                   "A fetched  | missing ", "devices 1 at 2 on 6.1.0, 2 at 2 on 6.2.0");

TEST(PersoSyncExchangeTest, OnTheInMemoryTransport) {
    testing::FakeTransport transport;
    const auto installation = transport.install();
    auto server = std::make_shared<testing::FakePersonalServer>();
    transport.registerServer(QUrl("https://perso.test"), server);
    const KelvaroApi a("6.1.0", deviceReporter(), "https://perso.test/api");
    const KelvaroApi b("6.2.0", deviceReporter(), "https://perso.test/api");

    EXPECT_THAT(runExchange(a, b), kExpected);
    QStringList stored;
    for (const auto& e : server->eventsOf("vault1")) stored << e.encryptedData;
    EXPECT_THAT(stored, ElementsAre("ok:create", "ok:rename", "ok:note"));
}

TEST(PersoSyncExchangeTest, OverLoopbackHttp) {
    testing::FakeServerHttpHost host;
    host.registerServer("/", std::make_shared<testing::FakePersonalServer>());
    ASSERT_NE(host.listenOnLoopback(), 0);
    testing::LoopbackHttpCompanion companion;
    const KelvaroApi a("6.1.0", deviceReporter(), persoServerBaseUrlFor(host.origin()));
    const KelvaroApi b("6.2.0", deviceReporter(), persoServerBaseUrlFor(host.origin()));

    EXPECT_THAT(runExchange(a, b), kExpected);
}

// The development server program, built before this test.
TEST(PersoSyncExchangeTest, AgainstTheDevelopmentServer) {
    testing::DevServerProcess server;
    ASSERT_TRUE(server.start());
    testing::LoopbackHttpCompanion companion;
    EXPECT_THAT(runExchange(KelvaroApi("6.1.0", deviceReporter(), persoServerBaseUrlFor(server.origin())),
                            KelvaroApi("6.2.0", deviceReporter(), persoServerBaseUrlFor(server.origin()))),
                kExpected);
}

}  // namespace
}  // namespace kelvaro
