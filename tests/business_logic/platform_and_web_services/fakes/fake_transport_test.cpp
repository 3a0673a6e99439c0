// Faults of the fake transport hit the requests their target names: an endpoint on any server,
// one server through its base URL, or one device; and several transports serve the same fake
// servers, each with its own faults.
#include "support/fake_transport.h"
#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

const QUrl kPerso("https://perso.test/api");
const QUrl kPro("https://pro.test/company");

// Two servers that both know "revoke-device"; each answers 200 with its own name.
std::shared_ptr<FakeServerRouter> twoServers() {
    auto router = std::make_shared<FakeServerRouter>();
    for (const auto& [base, name] : {std::pair{kPerso, "perso"}, std::pair{kPro, "pro"}})
        router->registerServer(base, std::make_shared<ScriptedServer>([name = QString(name)](const FakeRequest&) {
                                   return FakeResponse{200, name, {}};
                               }));
    return router;
}

// The status the transport answered, 0 when no HTTP answer came.
int statusOf(FakeTransport& transport, const QUrl& url, const QString& device = {}) {
    const auto arguments = NativeProxiedHttpRequest::jsonRequest(url, "POST", "{}").toArguments();
    const auto answer = runTask(transport.makeProxiedNativeRequest(arguments, device)).toMap();
    return answer.value("success").toBool() ? answer.value("responseStatusCode").toInt() : 0;
}

QUrl at(const QUrl& base, const QString& endpoint) {
    return QUrl(base.toString() + "/api2/" + endpoint);
}

TEST(FakeTransportTest, AFaultHitsOnlyTheRequestsItsTargetNames) {
    struct Case {
        const char* name;
        RequestTarget target;
        int perso;  // the status each request gets: 503 when the fault hit it
        int pro;
        int proOnPhone;
    };
    const std::vector<Case> cases{
        {"an endpoint on every server", "revoke-device", 503, 503, 503},
        {"one server", RequestTarget::under(kPro, "revoke-device"), 200, 503, 503},
        {"every endpoint of one server", RequestTarget::under(kPerso), 503, 200, 200},
        {"a base path is whole segments", RequestTarget::under(QUrl("https://pro.test/comp")), 200, 200, 200},
        {"one device", RequestTarget::ofDevice("phone", "revoke-device"), 200, 200, 503},
        {"another endpoint", "rename-device", 200, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransport transport(twoServers(), nullptr);
        transport.forceStatus(c.target, 503, {}, 3);
        EXPECT_EQ(statusOf(transport, at(kPerso, "revoke-device")), c.perso);
        EXPECT_EQ(statusOf(transport, at(kPro, "revoke-device")), c.pro);
        EXPECT_EQ(statusOf(transport, at(kPro, "revoke-device"), "phone"), c.proOnPhone);
        // The same target finds the exchanges.
        const int hits = (c.perso == 503) + (c.pro == 503) + (c.proOnPhone == 503);
        EXPECT_EQ(int(transport.exchangesTo(c.target).size()), hits);
    }
}

TEST(FakeTransportTest, TransportsShareTheFakeServersButNotTheirFaults) {
    auto servers = twoServers();
    FakeTransport laptop(servers, nullptr);
    FakeTransport phone(servers, nullptr);
    phone.dropConnection(RequestTarget::under(kPro));
    phone.registerServer(QUrl("https://partner.test"),
                         std::make_shared<ScriptedServer>([](const FakeRequest&) { return FakeResponse::empty(204); }));

    EXPECT_EQ(statusOf(laptop, at(kPro, "authenticate")), 200);
    EXPECT_EQ(statusOf(phone, at(kPro, "authenticate")), 0);
    EXPECT_EQ(statusOf(laptop, QUrl("https://partner.test/connect")), 204);
    EXPECT_EQ(laptop.exchanges().size(), 2u);
    EXPECT_EQ(phone.exchanges().size(), 1u);
    EXPECT_EQ(laptop.servers(), phone.servers());
}

}  // namespace
}  // namespace kelvaro::testing
