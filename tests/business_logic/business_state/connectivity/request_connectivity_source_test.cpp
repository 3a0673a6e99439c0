// A platform that cannot tell whether the device is online: the servers' requests tell, and a
// light request tried at growing intervals finds the network back.
#include "business_logic/business_state/connectivity/request_connectivity_source.h"

#include "business_logic/platform_and_web_services/transport/request_outcomes.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

using namespace kelvaro;
using namespace std::chrono_literals;
using kelvaro::testing::FakeTimerFactory;
using kelvaro::testing::ScopedRecordingReporter;

namespace {

const QUrl kCompany(QStringLiteral("https://pro.company.test:443"));
const QUrl kPersonal(QStringLiteral("https://api.kelvaro.test:443"));

QCoro::Task<void> noRestoredWork() {
    co_return;
}

// The probes that reach a server: when, where, and whether it answered.
struct Probes {
    std::shared_ptr<FakeTimerFactory> timers;
    std::deque<bool> answers;  // false once they run out
    std::vector<std::pair<std::chrono::milliseconds, QUrl>> sent;

    static QCoro::Task<bool> answer(Probes* probes, QUrl origin) {
        probes->sent.emplace_back(probes->timers->elapsed(), std::move(origin));
        bool answered = false;
        if (!probes->answers.empty()) {
            answered = probes->answers.front();
            probes->answers.pop_front();
        }
        co_return answered;
    }
};

// The device's connectivity on a platform without a network-information service.
struct Device {
    ScopedRecordingReporter reporter;
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Probes probes{timers, {}, {}};
    int restores = 0;
    KelvaroConnectivity connectivity{
        std::make_shared<QtConnectivitySource>(QtConnectivitySource::Options{
            reporter.reporter, timers, [] { return static_cast<QNetworkInformation*>(nullptr); },
            [this](QUrl origin) { return Probes::answer(&probes, std::move(origin)); }}),
        reporter.reporter, [this] {
            ++restores;
            return noRestoredWork();
        }};

    static void request(const QUrl& origin, bool answered) { RequestOutcomes::instance().notify({origin, answered}); }
};

}  // namespace

TEST(RequestConnectivitySource, OfflineOnARequestWithoutAnswerOnlineWhenAProbeIsAnsweredAtGrowingIntervals) {
    Device d;
    EXPECT_TRUE(d.connectivity.value());
    Device::request(kCompany, true);
    EXPECT_TRUE(d.connectivity.value());

    Device::request(kCompany, false);
    EXPECT_FALSE(d.connectivity.value());
    Device::request(kPersonal, false);  // already offline: the first server is the one probed

    // Not answered five times, then answered.
    d.probes.answers = {false, false, false, false, false, false, true};
    d.timers->advance(40min);
    const std::vector<std::chrono::milliseconds> expectedTimes{30s,        30s + 60s,   30s + 180s, 30s + 420s,
                                                               30s + 900s, 30s + 1380s, 30s + 1860s};
    ASSERT_EQ(d.probes.sent.size(), expectedTimes.size());
    for (std::size_t i = 0; i < expectedTimes.size(); ++i) {
        EXPECT_EQ(d.probes.sent[i].first, expectedTimes[i]) << "probe " << i;
        EXPECT_EQ(d.probes.sent[i].second, kCompany);
    }
    EXPECT_TRUE(d.connectivity.value());
    EXPECT_EQ(d.restores, 1);

    // Online again: nothing more is tried.
    d.timers->advance(1h);
    EXPECT_EQ(d.probes.sent.size(), expectedTimes.size());
    EXPECT_TRUE(d.reporter->logs.contains(QStringLiteral("connectivity: no network information backend")));
}

TEST(RequestConnectivitySource, AnyAnsweredRequestEndsTheOfflineStateAndTheProbesStartAgainFromThirtySeconds) {
    Device d;
    Device::request(kCompany, false);
    d.timers->advance(31s);
    ASSERT_EQ(d.probes.sent.size(), 1u);

    // Another server answers before the next probe: the network is back.
    Device::request(kPersonal, true);
    EXPECT_TRUE(d.connectivity.value());
    EXPECT_EQ(d.restores, 1);
    d.timers->advance(10min);
    EXPECT_EQ(d.probes.sent.size(), 1u);

    // A new outage starts with the shortest interval again.
    Device::request(kPersonal, false);
    EXPECT_FALSE(d.connectivity.value());
    d.timers->advance(29s);
    EXPECT_EQ(d.probes.sent.size(), 1u);
    d.timers->advance(1s);
    ASSERT_EQ(d.probes.sent.size(), 2u);
    EXPECT_EQ(d.probes.sent[1].second, kPersonal);
}

TEST(RequestConnectivitySource, AProbeThatFailsCountsAsNoAnswer) {
    Device d;
    d.connectivity.setSource(std::make_shared<QtConnectivitySource>(QtConnectivitySource::Options{
        d.reporter.reporter, d.timers, [] { return static_cast<QNetworkInformation*>(nullptr); },
        [](QUrl) -> QCoro::Task<bool> {
            throw std::runtime_error("the companion is gone");
            co_return true;
        }}));
    Device::request(kCompany, false);
    d.timers->advance(2min);
    EXPECT_FALSE(d.connectivity.value());
    EXPECT_EQ(d.timers->activeCount(), 1);  // the next probe is armed
}
