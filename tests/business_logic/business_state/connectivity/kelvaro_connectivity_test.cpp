/*
 * Sends hand-made connectivity events through a fake source and checks what KelvaroConnectivity
 * makes of them: its online value, its log lines and the work run when the network returns. Each
 * test that sends events builds a fresh Fixture, so its first event is also the first its
 * connectivity sees. Results are read straight after send, with no event loop run in between, so
 * these tests rely on events being handled synchronously.
 */
#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"

#include "support/fake_connectivity_source.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelvaro;
using kelvaro::testing::FakeConnectivitySource;
using kelvaro::testing::ScopedRecordingReporter;

namespace {

using R = ConnectivityResult;

QCoro::Task<void> finishedTask() {
    co_return;
}

struct Fixture {
    ScopedRecordingReporter reporter;
    std::shared_ptr<FakeConnectivitySource> source = std::make_shared<FakeConnectivitySource>();
    int restores = 0;
    // Has to stay the last member: it is built from source and reporter, and its callback writes
    // to restores, so these must exist before it and outlive it. The callback holds this, so a
    // Fixture must not be copied or moved.
    KelvaroConnectivity connectivity{source, reporter.reporter, [this] {
                                         ++restores;
                                         return finishedTask();
                                     }};
};

}  // namespace

TEST(KelvaroConnectivity, WifiNoneEthernetGoesTrueFalseTrueAndRestoresOnceOnTheThirdEvent) {
    Fixture f;
    EXPECT_TRUE(f.connectivity.value());

    f.source->send({R::wifi});
    EXPECT_TRUE(f.connectivity.value());
    EXPECT_EQ(f.restores, 0);  // the first event never counts as a return

    f.source->send({R::none});
    EXPECT_FALSE(f.connectivity.value());
    EXPECT_EQ(f.restores, 0);

    f.source->send({R::ethernet});
    EXPECT_TRUE(f.connectivity.value());
    EXPECT_EQ(f.restores, 1);

    EXPECT_EQ(f.reporter->logs, (QStringList{QStringLiteral("connectivityChange [ConnectivityResult.wifi]"),
                                             QStringLiteral("connectivityChange [ConnectivityResult.none]"),
                                             QStringLiteral("connectivityChange [ConnectivityResult.ethernet]")}));
}

TEST(KelvaroConnectivity, RepeatedEventsAreDroppedAndAnOfflineStartRestoresOnTheFirstConnection) {
    Fixture f;
    // A first event of none already takes the device offline, so the mobile event below is a
    // return.
    f.source->send({R::none});
    f.source->send({R::none});
    EXPECT_FALSE(f.connectivity.value());
    EXPECT_EQ(f.reporter->logs.size(), 1);

    f.source->send({R::mobile});
    f.source->send({R::mobile});
    f.source->send({R::mobile, R::vpn});  // a different event, still online: no second restore
    EXPECT_TRUE(f.connectivity.value());
    EXPECT_EQ(f.restores, 1);
    EXPECT_EQ(f.reporter->logs.last(),
              QStringLiteral("connectivityChange [ConnectivityResult.mobile, ConnectivityResult.vpn]"));
}

TEST(KelvaroConnectivity, OnlineKinds) {
    // One connected kind is enough: other with wifi is online, bluetooth with other is not. An
    // empty list counts as offline.
    const struct {
        std::vector<ConnectivityResult> results;
        bool online;
    } cases[] = {
        {{R::ethernet}, true},
        {{R::mobile}, true},
        {{R::wifi}, true},
        {{R::vpn}, true},
        {{R::none}, false},
        {{}, false},
        {{R::bluetooth}, false},
        {{R::other}, false},
        {{R::bluetooth, R::other}, false},
        {{R::other, R::wifi}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KelvaroConnectivity::isOnline(c.results), c.online) << toString(c.results).toStdString();
}

TEST(KelvaroConnectivity, EventsOfAReplacedSourceAreIgnoredAndTheNewSourceStartsAfresh) {
    Fixture f;
    f.source->send({R::none});
    auto next = std::make_shared<FakeConnectivitySource>();
    // The offline value outlives the change of source but the memory of earlier events does not,
    // so the value can go from false to true below without a restore.
    f.connectivity.setSource(next);
    f.source->send({R::wifi});
    EXPECT_FALSE(f.connectivity.value());

    next->send({R::wifi});  // a first event again: no restore
    EXPECT_TRUE(f.connectivity.value());
    EXPECT_EQ(f.restores, 0);
}

TEST(KelvaroConnectivity, EachProgramsWorkRunsOnReturnUntilItsSubscriptionEnds) {
    Fixture f;
    int first = 0;
    int second = 0;
    auto firstProgram = f.connectivity.whenRestored([&first] {
        ++first;
        return finishedTask();
    });
    auto secondProgram = f.connectivity.whenRestored([&second] {
        ++second;
        return finishedTask();
    });
    f.source->send({R::none});
    f.source->send({R::wifi});
    EXPECT_EQ(f.restores, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // Only the cancelled work drops out: the second return leaves first at 1 and takes second to
    // 2.
    firstProgram.cancel();
    f.source->send({R::none});
    f.source->send({R::wifi});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}
