/*
 * Checks the device lists, sync statuses and current-device flags derived from whichever vault is
 * current. Tests fill the fixture's service functions with fakes, switch or publish vaults through
 * the roots, and run fetches whose results land in observable states. Values obtained from the
 * use... methods are often taken before the change, so that the tests also prove they follow it.
 * Answers resolved by hand put fetches in a chosen order.
 */
#include "business_logic/business_to_ui_model/devices/device_states.h"

#include "../fakes/pending_answer.h"
#include "../fakes/vault_fixture.h"
#include "foundation/exceptions/exceptions.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

DeviceDTO device(std::int64_t index, const char* name) {
    return DeviceDTO{index, QString::fromLatin1(name), QStringLiteral("6.1.0"), DateTime::local(2025, 3, 1, 9, 0, 0)};
}

PersoVaultStateUnlocked::Contents withDevices(std::vector<DeviceDTO> devices) {
    PersoVaultStateUnlocked::Contents contents;
    contents.devices = std::move(devices);
    return contents;
}

DeviceStatus status(std::int64_t deviceIndex, bool outOfSync) {
    DeviceStatus s;
    s.deviceIndex = deviceIndex;
    s.isOutOfSync = outOfSync;
    return s;
}

ProAuthorizedDevice proDevice(const char* id) {
    ProAuthorizedDevice d;
    d.deviceId = QString::fromLatin1(id);
    d.deviceName = QStringLiteral("PC ") + d.deviceId;
    return d;
}

// The base is constructed first, so roots, services and reporter exist when states is built from
// them, and states is destroyed before they are.
struct Fixture : VaultFixture {
    DeviceStates states{roots, services, reporter.reporter};
};

std::vector<QString> namesOf(const PersoDeviceList& devices) {
    std::vector<QString> names;
    for (const auto& d : devices) names.push_back(d->name);
    return names;
}

}  // namespace

TEST(PersoDeviceList, FollowsTheCurrentUnlockedPersonalVault) {
    Fixture f;
    f.publish(1, withDevices({device(0, "laptop"), device(1, "desktop")}));
    // Vault 2 is published but not current, so its device must not show up in the list for vault
    // 1.
    f.publish(2, withDevices({device(0, "other")}));
    EXPECT_TRUE(f.states.persoDeviceListState.value().empty());  // no vault open

    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(namesOf(f.states.persoDeviceListState.value()), (std::vector<QString>{"laptop", "desktop"}));

    f.publish(1, withDevices({device(0, "laptop"), device(1, "desktop"), device(2, "tablet")}));
    EXPECT_EQ(f.states.persoDeviceListState.value().size(), 3u);

    f.lock(1);
    EXPECT_TRUE(f.states.persoDeviceListState.value().empty());

    // Index 2 has an unlocked personal state with one device, so the empty list below comes from
    // the vault kind and not from missing data.
    f.roots.setCurrentVault(2, true);  // a pro vault of that index has no personal devices
    EXPECT_TRUE(f.states.persoDeviceListState.value().empty());
}

TEST(PersoDeviceStatuses, FetchFollowsTheVaultKindAndAFailureKeepsTheList) {
    Fixture f;
    std::vector<std::int64_t> asked;
    bool fail = false;
    // The lambda captures by reference: it reads fail at each call, so flipping the flag later
    // changes the answer without replacing the fake.
    f.services->getDeviceSyncStatuses = [&](std::int64_t vaultIndex) {
        asked.push_back(vaultIndex);
        // Device 3 appears twice with opposite flags, to show which entry is picked when an index
        // is repeated.
        return fail ? failingAnswer<std::vector<DeviceStatus>>(std::make_exception_ptr(TimeOutAPIException()))
                    : readyAnswer(std::vector<DeviceStatus>{status(0, false), status(3, true), status(3, false)});
    };
    // Taken before any fetch, so the checks below also prove that it is updated by later ones.
    auto deviceThree = f.states.usePersoDeviceStatus(3);

    runTask(f.states.fetchPersoDeviceStatuses());  // no vault: nothing asked
    EXPECT_TRUE(asked.empty());

    f.roots.setCurrentVault(1, false);
    runTask(f.states.fetchPersoDeviceStatuses());
    EXPECT_EQ(asked, std::vector<std::int64_t>{1});
    EXPECT_EQ(f.states.persoDeviceStatusesState.value().size(), 3u);
    ASSERT_TRUE(deviceThree->value());
    EXPECT_TRUE(deviceThree->value()->isOutOfSync);  // the first status of that device

    fail = true;
    runTask(f.states.fetchPersoDeviceStatuses());
    // The three statuses of the earlier fetch survive the failure, which is only reported.
    EXPECT_EQ(f.states.persoDeviceStatusesState.value().size(), 3u);
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, QStringLiteral("fetchPersoDeviceStatuses"));

    f.roots.setCurrentVault(2, true);
    runTask(f.states.fetchPersoDeviceStatuses());
    // Both recorded calls were for vault 1. A professional vault asks nothing, yet the old
    // statuses are cleared, so device 3 no longer has one.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(f.states.persoDeviceStatusesState.value().empty());
    EXPECT_FALSE(deviceThree->value());
}

TEST(ProDevices, LoadingThenListThenErrorAndResetStartsLoadingAgain) {
    Fixture f;
    PendingAnswer<std::vector<ProAuthorizedDevice>> answer;
    f.services->getAuthorizedDevices = [&](std::int64_t) { return answer.wait(); };
    auto result = f.states.useProDevices();
    EXPECT_TRUE(std::holds_alternative<ProDevicesLoading>(result->value()));

    f.roots.setCurrentVault(4, true);
    // QCoro tasks start at once, so the request is already waiting when the next line checks for
    // loading; resolve then resumes it synchronously and no event loop is needed.
    auto fetch = f.states.fetchProDevices();
    EXPECT_TRUE(std::holds_alternative<ProDevicesLoading>(result->value()));
    answer.resolve({proDevice("a"), proDevice("b")});
    ASSERT_TRUE(std::holds_alternative<ProDevicesList>(result->value()));
    EXPECT_EQ(std::get<ProDevicesList>(result->value()).devices->size(), 2u);

    f.services->getAuthorizedDevices = [](std::int64_t) {
        return failingAnswer<std::vector<ProAuthorizedDevice>>(std::make_exception_ptr(ProDeviceRevokedException()));
    };
    runTask(f.states.fetchProDevices());
    EXPECT_TRUE(std::holds_alternative<ProDevicesError>(result->value()));
    // The single report is from the failed fetch; the successful one before it added none.
    ASSERT_EQ(f.reporter->reports.size(), 1u);
    EXPECT_EQ(f.reporter->reports[0].storyName, QStringLiteral("fetchProDevices"));

    f.states.resetProDevices();
    EXPECT_TRUE(std::holds_alternative<ProDevicesLoading>(result->value()));
}

TEST(ProDevices, APersonalVaultEmptiesTheListWithoutTouchingTheLoadingFlag) {
    Fixture f;
    f.services->getAuthorizedDevices = [](std::int64_t) { return readyAnswer(std::vector{proDevice("a")}); };
    f.roots.setCurrentVault(4, true);
    runTask(f.states.fetchProDevices());
    // The first fetch left a list of one device. Resetting puts the state back to loading, which
    // the fetch under a personal vault must keep rather than turn into an empty list.
    f.states.resetProDevices();  // loading, as after a lock

    f.roots.setCurrentVault(1, false);
    runTask(f.states.fetchProDevices());
    EXPECT_TRUE(std::holds_alternative<ProDevicesLoading>(f.states.proDevicesResult()));
}

TEST(ProDevices, AnOlderAnswerArrivingLastDoesNotReplaceTheNewerList) {
    Fixture f;
    PendingAnswer<std::vector<ProAuthorizedDevice>> first, second;
    std::vector<PendingAnswer<std::vector<ProAuthorizedDevice>>*> answers{&first, &second};
    // Hands out one pending answer per call, so the first fetch waits on first and the second on
    // second.
    f.services->getAuthorizedDevices = [&](std::int64_t) {
        auto* next = answers.front();
        answers.erase(answers.begin());
        return next->wait();
    };
    f.roots.setCurrentVault(4, true);
    auto fetchA = f.states.fetchProDevices();
    auto fetchB = f.states.fetchProDevices();
    // The answers arrive in reverse order. The older one carries two devices, so a final size of 1
    // shows that it was discarded.
    second.resolve({proDevice("new")});
    first.resolve({proDevice("old"), proDevice("older")});
    const auto result = f.states.proDevicesResult();
    ASSERT_TRUE(std::holds_alternative<ProDevicesList>(result));
    ASSERT_EQ(std::get<ProDevicesList>(result).devices->size(), 1u);
    EXPECT_EQ(std::get<ProDevicesList>(result).devices->front().deviceId, QStringLiteral("new"));
}

TEST(NeedsMoreDevices, FewerThanTwoDevicesOfTheCurrentKind) {
    Fixture f;
    auto needsMore = f.states.useNeedsMoreDevices();

    f.publish(1, withDevices({device(0, "only")}));
    f.roots.setCurrentVault(1, false);
    // One device is below the limit of two; publishing a second one turns the value false without
    // a new fetch.
    EXPECT_TRUE(needsMore->value());
    f.publish(1, withDevices({device(0, "one"), device(1, "two")}));
    EXPECT_FALSE(needsMore->value());

    // A pro vault: false while loading or failed, then by the number of listed devices.
    f.roots.setCurrentVault(4, true);
    // Nothing has been fetched for the professional vault, so the number of devices is unknown and
    // the answer stays false. A failed fetch below counts the same way.
    EXPECT_FALSE(needsMore->value());
    f.services->getAuthorizedDevices = [](std::int64_t) {
        return failingAnswer<std::vector<ProAuthorizedDevice>>(std::make_exception_ptr(TimeOutAPIException()));
    };
    runTask(f.states.fetchProDevices());
    EXPECT_FALSE(needsMore->value());
    f.services->getAuthorizedDevices = [](std::int64_t) { return readyAnswer(std::vector{proDevice("a")}); };
    runTask(f.states.fetchProDevices());
    EXPECT_TRUE(needsMore->value());
    f.services->getAuthorizedDevices = [](std::int64_t) {
        return readyAnswer(std::vector{proDevice("a"), proDevice("b")});
    };
    runTask(f.states.fetchProDevices());
    EXPECT_FALSE(needsMore->value());
}

TEST(CurrentDevice, AskedOfTheOrchestratorOfTheCurrentVaultsKind) {
    Fixture f;
    // Answers true for one exact pair only, so swapped or wrong indices would make the checks
    // fail.
    f.services->isCurrentDevice = [](std::int64_t vaultIndex, std::int64_t deviceIndex) {
        return vaultIndex == 1 && deviceIndex == 2;
    };
    f.services->proPublicDescription = [](std::int64_t vaultIndex) -> std::optional<ProVaultPublicDescription> {
        if (vaultIndex != 4) return std::nullopt;
        ProVaultPublicDescription d;
        d.index = 4;
        d.deviceId = QStringLiteral("device-x");
        return d;
    };
    auto persoTwo = f.states.usePersoIsCurrentDevice(2);
    auto proX = f.states.useProIsCurrentDevice(QStringLiteral("device-x"));
    auto proY = f.states.useProIsCurrentDevice(QStringLiteral("device-y"));
    EXPECT_FALSE(persoTwo->value());
    EXPECT_FALSE(proX->value());

    f.roots.setCurrentVault(1, false);
    EXPECT_TRUE(persoTwo->value());
    // The fake gives vault 1 no public description, so there is no device id to compare with.
    EXPECT_FALSE(proX->value());

    f.roots.setCurrentVault(4, true);
    EXPECT_FALSE(persoTwo->value());
    EXPECT_TRUE(proX->value());
    // The description of vault 4 names device-x, so any other id is not the current device.
    EXPECT_FALSE(proY->value());
}

// The program may close while a device list is being fetched: the late answer, list or failure,
// must not reach the states that went with it.
TEST(DeviceStatesLifetime, AnswersThatComeAfterTheStatesWentTouchNothing) {
    Fixture f;
    PendingAnswer<std::vector<ProAuthorizedDevice>> proAnswer;
    PendingAnswer<std::vector<DeviceStatus>> statusesAnswer;
    f.services->getAuthorizedDevices = [&](std::int64_t) { return proAnswer.wait(); };
    f.services->getDeviceSyncStatuses = [&](std::int64_t) { return statusesAnswer.wait(); };
    // Held by pointer, apart from the fixture's own states, so that it can be destroyed while the
    // roots, services and reporter live on.
    auto states = std::make_unique<DeviceStates>(f.roots, f.services, f.reporter.reporter);

    f.roots.setCurrentVault(4, true);
    auto proFetch = states->fetchProDevices();
    // Each fetch asks according to the vault current when it starts, so switching here leaves one
    // request of each kind pending.
    f.roots.setCurrentVault(1, false);
    auto statusesFetch = states->fetchPersoDeviceStatuses();
    states.reset();

    // Both coroutines resume after their owner is gone. With live states the timeout would be
    // reported, so an empty report list shows that the failure path stopped early as well.
    proAnswer.resolve({proDevice("a")});
    statusesAnswer.fail(std::make_exception_ptr(TimeOutAPIException()));
    EXPECT_TRUE(f.reporter->reports.empty());
}
