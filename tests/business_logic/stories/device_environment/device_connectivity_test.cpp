// A device hears the network only from the first use of its connectivity: the work that waits
// for the network's return is kept until then and ends with its subscription.
#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "support/fake_connectivity_source.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

using R = ConnectivityResult;

QCoro::Task<void> finishedTask() {
    co_return;
}

TEST(DeviceConnectivity, RestoredWorkWaitsForTheFirstUseAndEndsWithItsSubscription) {
    TempDir dir;
    auto source = std::make_shared<FakeConnectivitySource>();
    auto reporter = std::make_shared<RecordingErrorReporter>();
    DeviceEnvironment::Options options;
    options.files = KelvaroFiles::inDirectory(dir.path());
    options.cryptographyParameters = fastCryptographyParameters();
    options.reporter = reporter;
    options.connectivitySource = source;
    const auto env = DeviceEnvironment::create(std::move(options));
    int restores = 0;
    auto subscription = env->whenConnectivityRestored([&restores] {
        ++restores;
        return finishedTask();
    });
    const auto goAndReturn = [&] {
        source->send({R::none});
        source->send({R::wifi});
    };

    goAndReturn();
    EXPECT_EQ(restores, 0);  // nobody listens yet
    EXPECT_TRUE(reporter->logs.isEmpty());

    EXPECT_TRUE(env->connectivity().value());
    goAndReturn();
    EXPECT_EQ(restores, 1);

    subscription.cancel();
    goAndReturn();
    EXPECT_EQ(restores, 1);
}

}  // namespace
