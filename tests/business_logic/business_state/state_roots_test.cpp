/*
 * Checks how changes of the root values spread through a registry of dependent values, and how the
 * device indicators report loading and synchronisation. The graph tests register computed values
 * on top of the roots, change a root, and count or list the computes that follow. The indicator
 * tests call the loaders in sequence and compare what subscribers heard or what state remains. A
 * repeated equal value must cause no work, and the last test ties the synchronisation state to
 * files that failed to save.
 */
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

using namespace kelvaro;

namespace {
struct Roots {
    // Declared before roots because members are initialised in declaration order and roots is
    // built from this registry.
    std::shared_ptr<CascadeStateNotifier> registry = std::make_shared<CascadeStateNotifier>();
    StateRoots roots{registry};
};
}  // namespace

TEST(StateRoots, CounterRunsTo101ThenBackTo0AndEveryStepRecomputes) {
    Roots r;
    int computes = 0;
    // Registration computes the value once, which is why computes goes back to 0 before the two
    // steps that are counted.
    CascadeValueNotifier<int> dependant(
        [&] {
            ++computes;
            return r.roots.vaultStateUpdateCounter.value();
        },
        {r.roots.vaultStateUpdateCounter.cascadeIdx()}, -1, r.registry);
    // A hundred steps from 0 reach 100. The next one gives 101 and the one after that wraps to 0.
    for (int i = 0; i < 100; ++i) r.roots.vaultStateDidUpdate();
    ASSERT_EQ(dependant.value(), 100);
    computes = 0;
    r.roots.vaultStateDidUpdate();
    EXPECT_EQ(dependant.value(), 101);
    r.roots.vaultStateDidUpdate();
    EXPECT_EQ(dependant.value(), 0);
    // The wrap is a change like any other: one compute for 100 to 101, one for 101 to 0.
    EXPECT_EQ(computes, 2);
}

TEST(StateRoots, SameCurrentVaultRecomputesNothingAndNotifiesNobody) {
    Roots r;
    int computes = 0, heard = 0;
    CascadeValueNotifier<bool> isPro(
        [&] {
            ++computes;
            return r.roots.currentVault.value() && r.roots.currentVault.value()->isPro;
        },
        {r.roots.currentVault.cascadeIdx()}, false, r.registry);
    auto screen = r.roots.currentVault.subscribe([&] { ++heard; });
    r.roots.setCurrentVault(3, true);
    // An equal index and kind is no change, so neither the subscriber nor the compute of isPro
    // runs again.
    r.roots.setCurrentVault(3, true);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(computes, 2);  // registration, then one change
    EXPECT_TRUE(isPro.value());
    r.roots.setCurrentVault(3, false);  // same index, other kind: a change
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(isPro.value());
}

// A slice of the program's graph, with the depths that registration gives them.
TEST(StateRoots, DerivedValuesFollowTheirRootsDepthByDepth) {
    Roots r;
    // The list joins the same registry as the roots, so its cascade index can be named as a
    // dependency below.
    VaultListOrchestrator vaultList(r.registry, std::make_shared<kelvaro::testing::RecordingErrorReporter>());
    std::vector<std::string> computed;
    auto& current = r.roots.currentVault;
    auto& counter = r.roots.vaultStateUpdateCounter;

    CascadeValueNotifier<std::vector<QString>> trustedContactListState(
        [&] {
            computed.push_back("contacts");
            if (!current.value()) return std::vector<QString>{};
            // Counter 0 gives no contact, 1 gives one, 2 gives two and 3 gives none again, so the
            // first step of the counter turns the badge off.
            return std::vector<QString>(std::size_t(counter.value() % 3), QStringLiteral("contact"));
        },
        {current.cascadeIdx(), counter.cascadeIdx()}, {}, r.registry);
    // Reads the contact list as well as the roots, so within one change it must run after the
    // contacts or it would see the old list.
    CascadeValueNotifier<bool> warningBadgeState(
        [&] {
            computed.push_back("badge");
            return current.value() && trustedContactListState.value().empty();
        },
        {current.cascadeIdx(), trustedContactListState.cascadeIdx(), counter.cascadeIdx()}, false, r.registry);
    CascadeValueNotifier<std::optional<VaultPublicDescription>> currentVaultDescriptionState(
        [&]() -> std::optional<VaultPublicDescription> {
            computed.push_back("description");
            if (!current.value()) return std::nullopt;
            return vaultList.vaultDTOWithId(current.value()->index);
        },
        {current.cascadeIdx(), vaultList.cascadeIdx()}, std::nullopt, r.registry);
    CascadeValueNotifier<QString> currentVaultNameState(
        [&] {
            computed.push_back("name");
            const auto& d = currentVaultDescriptionState.value();
            // A pro description or an absent one gives an empty name; std::get is reached when the
            // variant holds the personal kind.
            return d && std::holds_alternative<PersoVaultPublicDescription>(*d)
                       ? std::get<PersoVaultPublicDescription>(*d).name
                       : QString();
        },
        {currentVaultDescriptionState.cascadeIdx(), vaultList.cascadeIdx()}, QString(), r.registry);

    // The badge reads the contacts and the name reads the description, which both depend on roots,
    // so these two sit one level deeper.
    EXPECT_EQ(r.registry->depthOf(warningBadgeState.cascadeIdx()), 2);
    EXPECT_EQ(r.registry->depthOf(currentVaultNameState.cascadeIdx()), 2);

    computed.clear();
    r.roots.setCurrentVault(1, false);
    // Depth 1 runs before depth 2. The badge was registered before the description but runs after
    // it, and it runs once although two of its dependencies changed.
    EXPECT_EQ(computed, (std::vector<std::string>{"contacts", "description", "badge", "name"}));
    EXPECT_TRUE(warningBadgeState.value());  // computed from the new, empty contact list

    computed.clear();
    r.roots.vaultStateDidUpdate();  // counter 1: one contact
    // The description and the name don't depend on the counter, so they are absent here.
    EXPECT_EQ(computed, (std::vector<std::string>{"contacts", "badge"}));
    EXPECT_FALSE(warningBadgeState.value());

    // A change of the vault list recomputes the description and the name, not the element lists.
    computed.clear();
    PersistableVaultList list;
    // Index 1 is the current vault set above, so the description now finds an entry and the name
    // becomes "Perso".
    list.persoVaultList.push_back({1, QStringLiteral("Perso")});
    vaultList.setRawVaultList(list);
    vaultList.recomputeState();
    EXPECT_EQ(computed, (std::vector<std::string>{"description", "name"}));
    EXPECT_EQ(currentVaultNameState.value(), "Perso");
}

TEST(Loaders, EqualValuesNotifyNobody) {
    DeviceIndicators device;
    std::vector<QString> shown;
    auto loader = device.loadingStateNotifier().subscribe([&](const LoadingState& s) {
        shown.push_back(s.loading ? s.message.value_or(QStringLiteral("<spinner>")) : QStringLiteral("<hidden>"));
    });
    int indicatorChanges = 0;
    auto indicator = device.synchronizationState().subscribe([&] { ++indicatorChanges; });

    device.showLoader();
    device.showLoader(QStringLiteral("Saving"));
    device.showLoader(QStringLiteral("Saving"));
    device.showLoader(QStringLiteral("Syncing"));
    device.hideLoader();  // no nesting: the first hide hides
    device.hideLoader();
    // Six calls give four entries: the second "Saving" and the second hide change nothing.
    EXPECT_EQ(shown, (std::vector<QString>{"<spinner>", "Saving", "Syncing", "<hidden>"}));

    device.syncLoaderSuccess();
    device.syncLoaderStart();
    device.syncLoaderFailure();
    device.syncLoaderFailure();
    // Four calls, two changes: success on fresh indicators and the repeated failure are not heard.
    EXPECT_EQ(indicatorChanges, 2);
    EXPECT_EQ(device.synchronizationState().value(), SyncState::failure);
}

// What the indicator shows once a vault's file that could not be saved is saved again: the
// outcome of the last synchronisation, unless that synchronisation failed because of the save.
TEST(Loaders, ASavedFileClearsOnlyTheFailureItsSaveCaused) {
    // The same exception pointer goes to noteSave and to syncLoaderFailure, which ties a failed
    // synchronisation to the save that caused it. serverDown is given to no save.
    const auto diskFull = std::make_exception_ptr(std::runtime_error("No space left on device"));
    const auto serverDown = std::make_exception_ptr(std::runtime_error("Connection refused"));
    enum class Ending { failedBySave, failedOtherwise, succeeded };
    struct Case {
        const char* name;
        // Chooses whether the save fails before the synchronisation ends or after it; either way
        // the file is unsaved when the state is checked.
        bool saveFailsDuringSync;
        Ending ending;
        SyncState afterSave;
    };
    const Case cases[] = {
        {"failed because it could not save", true, Ending::failedBySave, SyncState::success},
        {"failed at the server while a save also failed", true, Ending::failedOtherwise, SyncState::failure},
        {"failed before any save, which failed later", false, Ending::failedOtherwise, SyncState::failure},
        {"succeeded but could not save", true, Ending::succeeded, SyncState::success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = std::make_shared<DeviceIndicators>();
        kelvaro::testing::FakeTimerFactory timers;
        FailedSaveRetries file(device);
        device->syncLoaderStart();
        if (c.saveFailsDuringSync) file.noteSave(diskFull, timers, [] {});
        switch (c.ending) {
            case Ending::failedBySave:
                device->syncLoaderFailure(diskFull);
                break;
            case Ending::failedOtherwise:
                device->syncLoaderFailure(serverDown);
                break;
            case Ending::succeeded:
                device->syncLoaderSuccess();
                break;
        }
        if (!c.saveFailsDuringSync) file.noteSave(diskFull, timers, [] {});
        // An unsaved file outranks the result of the synchronisation, so all four rows read
        // notSaved here, even the one that succeeded.
        EXPECT_EQ(device->synchronizationState().value(), SyncState::notSaved);
        // A null exception reports a save that worked. The first row then gives success, since the
        // cause of its failure is gone; the second keeps failure, since the server error remains.
        file.noteSave(nullptr, timers, [] {});
        EXPECT_EQ(device->synchronizationState().value(), c.afterSave);
    }

    // A lock that drops an unsaved file clears nothing; nor does the first of two files saved.
    auto device = std::make_shared<DeviceIndicators>();
    kelvaro::testing::FakeTimerFactory timers;
    // Both files report to one device, so notSaved must last until neither of them is waiting.
    FailedSaveRetries first(device), second(device);
    device->syncLoaderStart();
    first.noteSave(diskFull, timers, [] {});
    second.noteSave(diskFull, timers, [] {});
    device->syncLoaderFailure(diskFull);
    first.noteSave(nullptr, timers, [] {});
    EXPECT_EQ(device->synchronizationState().value(), SyncState::notSaved);
    // Forgetting is not saving: the synchronisation failed because of the full disk and that
    // failure comes back, where a successful save of the second file would not be the same event.
    second.forget();
    EXPECT_EQ(device->synchronizationState().value(), SyncState::failure);
}
