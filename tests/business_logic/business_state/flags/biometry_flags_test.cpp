/*
 * Checks the flags that say whether biometry is available and whether it is enabled for the open
 * vault. Fake services answer the platform questions and record each setup request, while the
 * fixture counts the success and error callbacks. Answers are remembered per vault, and the
 * current-vault state is read from those entries, so a test has to choose a vault, and usually ask
 * or change something, before the state can be true.
 */
#include "business_logic/business_state/flags/biometry_flags.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/exceptions/exceptions.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelvaro;
using kelvaro::testing::runTask;
using kelvaro::testing::ScopedRecordingReporter;

namespace {

QCoro::Task<void> done() {
    co_return;
}
// The throw happens inside the coroutine, so the error is held by the task and surfaces when it is
// awaited. The unreachable co_return is what makes this function a coroutine.
QCoro::Task<void> failWith(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return;
}
QCoro::Task<bool> answer(bool value) {
    co_return value;
}

// Members are built in the order written, so the registry, services and indicators exist before
// the flags that take them. The callbacks capture this, so a fixture must stay where it was
// created.
struct BiometryFixture {
    ScopedRecordingReporter reporter;
    std::shared_ptr<CascadeStateNotifier> registry = std::make_shared<CascadeStateNotifier>();
    StateRoots roots{registry};
    std::shared_ptr<BiometryServices> services = std::make_shared<BiometryServices>();
    std::shared_ptr<DeviceIndicators> indicators = std::make_shared<DeviceIndicators>();
    BiometryFlags flags{roots, services, indicators, reporter.reporter};

    struct Setup {
        CurrentVault vault;
        bool withBiometrics;
        bool loaderShown;
    };
    std::vector<Setup> setups;
    std::exception_ptr setupFailure;
    int errors = 0, successes = 0;

    BiometryFixture() {
        services->setupAuthentication = [this](CurrentVault vault, bool withBiometrics) {
            // Reads the loader at the moment of the request, since by the time the test looks it
            // is hidden again.
            setups.push_back({vault, withBiometrics, indicators->loadingStateNotifier().value().loading});
            return setupFailure ? failWith(setupFailure) : done();
        };
        // Only the vault with index 2 has biometry set up; tests pick it whenever they need a yes.
        services->isBiometrySetup = [](CurrentVault vault) { return answer(vault.index == 2); };
        services->isBiometryAvailable = [] { return answer(true); };
    }
    BiometryFlags::OnError onError() {
        return [this](std::exception_ptr) { ++errors; };
    }
    BiometryFlags::OnSuccess onSuccess() {
        return [this] { ++successes; };
    }
};

}  // namespace

TEST(BiometryFlags, AVaultWithoutAnEntryHasBiometryOff) {
    BiometryFixture f;
    EXPECT_FALSE(f.flags.biometryEnabledForCurrentVaultState.value());  // no vault open
    f.roots.setCurrentVault(2, false);
    EXPECT_FALSE(f.flags.biometryEnabledForCurrentVaultState.value());  // no entry yet

    // Asking does more than answer: it stores the result as the vault's entry, so the state turns
    // true on the next check without any change of vault.
    EXPECT_TRUE(runTask(f.flags.isBiometryEnabledForVault(CurrentVault{2, false})));
    EXPECT_TRUE(f.flags.biometryEnabledForCurrentVaultState.value());
    EXPECT_FALSE(runTask(f.flags.isBiometryEnabledForVault(CurrentVault{5, true})));

    f.roots.setCurrentVault(5, true);  // an entry that says no
    EXPECT_FALSE(f.flags.biometryEnabledForCurrentVaultState.value());
    f.roots.setCurrentVault(7, false);  // none
    EXPECT_FALSE(f.flags.biometryEnabledForCurrentVaultState.value());
    // Going back to vault 2 finds its entry still there, so visiting other vaults has not erased
    // it.
    f.roots.setCurrentVault(2, false);
    EXPECT_TRUE(f.flags.biometryEnabledForCurrentVaultState.value());
}

TEST(BiometryFlags, EnableAndDisableGoThroughTheCurrentVaultsOrchestratorUnderTheLoader) {
    BiometryFixture f;
    f.roots.setCurrentVault(4, true);
    // A successful setup updates the entry itself: the state becomes true although the fake's
    // isBiometrySetup would say no for vault 4.
    runTask(f.flags.enableBiometryForCurrentVault(f.onError(), f.onSuccess()));
    ASSERT_EQ(f.setups.size(), 1u);
    EXPECT_EQ(f.setups[0].vault, (CurrentVault{4, true}));
    EXPECT_TRUE(f.setups[0].withBiometrics);
    EXPECT_TRUE(f.setups[0].loaderShown);
    EXPECT_FALSE(f.indicators->loadingStateNotifier().value().loading);
    EXPECT_TRUE(f.flags.biometryEnabledForCurrentVaultState.value());
    EXPECT_EQ(f.successes, 1);

    runTask(f.flags.disableBiometryForCurrentVault(f.onError(), f.onSuccess()));
    EXPECT_FALSE(f.setups.back().withBiometrics);
    EXPECT_FALSE(f.flags.biometryEnabledForCurrentVaultState.value());
    EXPECT_EQ(f.successes, 2);
    EXPECT_EQ(f.errors, 0);
    EXPECT_TRUE(f.reporter->reports.empty());
}

// Two failures, one before any setup request and one from the request itself. Both must be
// reported, call onError once and leave the loader hidden.
TEST(BiometryFlags, FailuresAreReportedWithTheirTagLeaveTheFlagAndCallOnError) {
    BiometryFixture f;
    // No vault open.
    runTask(f.flags.enableBiometryForCurrentVault(f.onError(), f.onSuccess()));
    EXPECT_TRUE(f.setups.empty());
    EXPECT_EQ(f.errors, 1);
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, QStringLiteral("enableBiometryForVault"));
    EXPECT_FALSE(f.indicators->loadingStateNotifier().value().loading);

    // The orchestrator fails.
    f.roots.setCurrentVault(2, false);
    // Sets the entry to true first. Otherwise the state would be false anyway, and the check that
    // a failed disable leaves it alone would prove nothing.
    runTask(f.flags.isBiometryEnabledForVault(CurrentVault{2, false}));
    f.setupFailure = std::make_exception_ptr(BiometricCancelledByUserException());
    runTask(f.flags.disableBiometryForCurrentVault(f.onError(), f.onSuccess()));
    EXPECT_EQ(f.errors, 2);
    EXPECT_EQ(f.successes, 0);
    ASSERT_EQ(f.reporter->reports.size(), 2u);
    EXPECT_EQ(f.reporter->reports[1].storyName, QStringLiteral("disableBiometryForVault"));
    EXPECT_TRUE(f.flags.biometryEnabledForCurrentVaultState.value());
    EXPECT_FALSE(f.indicators->loadingStateNotifier().value().loading);
}

TEST(BiometryFlags, AvailabilityComesFromThePlatform) {
    BiometryFixture f;
    // Until the platform has been asked, biometry counts as unavailable, even though the fake
    // would say yes.
    EXPECT_FALSE(f.flags.biometryAvailable());
    runTask(f.flags.fetchBiometryAvailability());
    EXPECT_TRUE(f.flags.biometryAvailable());
}
