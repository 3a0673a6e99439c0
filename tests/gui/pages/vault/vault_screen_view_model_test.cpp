// The open vault's page logic without widgets: what the app bar and the tabs show, the work of
// the opening and its order, the tab choice against the multiple selection, the forced
// synchronisation's failures and the lock.
#include "gui/pages/vault/vault_screen_view_model.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/gui_test_support.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {
namespace vault_screen_view_model_test {

using namespace testing;

// Drives the page's view model through a hand-filled set of dependencies and checks its state, its
// error texts and the order of the calls it makes. Fixture holds the observables the model listens
// to, and its fakes write each call they receive into one shared log. A test sets the fixture up,
// builds the model from deps(), calls open() or an input handler, then compares the log. Work
// queued for after the first frame waits in the fixture until flushFrame() runs it, so the opening
// and the frame's tasks can be checked apart. The last test covers the free function
// vaultTabHasBody and needs no fixture.
ProVaultPublicDescription proVault() {
    ProVaultPublicDescription pro;
    pro.index = 2;
    pro.email = QStringLiteral("jane@acme.example");
    pro.config.bankName = QStringLiteral("ACME");
    return pro;
}

// The lambdas made by deps() capture this, so a fixture must outlive its view model and must not
// move. The tests get that by declaring the fixture first, since locals are destroyed in reverse
// order.
struct Fixture {
    Observable<std::optional<CurrentVault>> current{CurrentVault{1, false}};
    Observable<QString> name{QStringLiteral("Family")};
    Observable<std::optional<VaultPublicDescription>> description{
        VaultPublicDescription{PersoVaultPublicDescription{1, QStringLiteral("Family")}}};
    Observable<bool> needsMoreDevices{false};
    Observable<bool> contactsWarning{false};
    Observable<bool> selecting{false};

    std::vector<QString> log;  // what ran, in order
    std::vector<std::function<void()>> afterFrame;
    ForceSyncCallbacks forceSync;
    LogoutCallbacks logout;
    bool confirmAnswer = true;
    // Read through isShown at the moment the model asks, so a test can change it after
    // construction.
    bool shown = true;
    bool biometryAvailable = true;
    // Empty until open() arms the auto-lock. The fake keeps the callback here, and a test calls it
    // to play the moment the auto-lock fires.
    std::function<void()> autolockOnLock;
    std::vector<QString> errors;
    // Copied when deps() runs, so it must be set before that call; a later change does not reach
    // the model. Left empty, it restricts nothing: a personal vault then shows all four tabs.
    std::function<bool(VaultTab, bool)> tabAvailable;

    VaultScreenViewModel::Dependencies deps() {
        VaultScreenViewModel::Dependencies d;
        d.currentVault = &current;
        d.vaultName = &name;
        d.description = &description;
        d.needsMoreDevices = &needsMoreDevices;
        d.contactsWarning = &contactsWarning;
        d.selection.isActive = [this] { return selecting.value(); };
        d.selection.watch = [this](std::function<void()> f) { return selecting.subscribe([f] { f(); }); };
        // Clearing the observable notifies the watch above, which is how the model's
        // selectionActive turns false after a reset.
        d.selection.reset = [this] {
            log.push_back(QStringLiteral("resetSelection"));
            selecting.setValue(false);
        };
        d.tabAvailable = tabAvailable;
        // QCoro tasks start at once, and this one has no suspension point, so the log entry and
        // the stored callbacks are there as soon as the call returns. The test then plays the
        // story's outcome by calling them.
        d.storyForceSync = [this](ForceSyncCallbacks cb) -> QCoro::Task<void> {
            log.push_back(QStringLiteral("forceSync"));
            forceSync = std::move(cb);
            co_return;
        };
        d.storyLogout = [this](LogoutCallbacks cb) -> QCoro::Task<void> {
            log.push_back(QStringLiteral("logout"));
            logout = std::move(cb);
            co_return;
        };
        d.openingLoads = {[this]() -> QCoro::Task<void> {
                              log.push_back(QStringLiteral("autolockWithSession"));
                              co_return;
                          },
                          [this]() -> QCoro::Task<void> {
                              log.push_back(QStringLiteral("websites"));
                              co_return;
                          }};
        d.initAutolockDelay = [this]() -> QCoro::Task<void> {
            log.push_back(QStringLiteral("autolockDelay"));
            co_return;
        };
        d.confirmPasswordSetup = [this]() -> QCoro::Task<bool> {
            log.push_back(QStringLiteral("passwordPrompt"));
            co_return confirmAnswer;
        };
        d.definePassword = [this] { log.push_back(QStringLiteral("definePassword")); };
        d.suggestAppRatingIfNeeded = [this] { log.push_back(QStringLiteral("rating")); };
        d.biometryAvailable = [this] { return biometryAvailable; };
        d.showBiometrySuggestion = [this] { log.push_back(QStringLiteral("biometrySheet")); };
        // The returned pointer stands for the armed auto-lock; the int inside has no meaning, it
        // only makes the pointer non-null.
        d.armAutolock = [this](std::function<void()> onLock) -> std::shared_ptr<void> {
            log.push_back(QStringLiteral("armAutolock"));
            autolockOnLock = std::move(onLock);
            return std::make_shared<int>(0);
        };
        d.popToRoot = [this] { log.push_back(QStringLiteral("popToRoot")); };
        d.isShown = [this] { return shown; };
        d.afterFrame = [this](std::function<void()> work) { afterFrame.push_back(std::move(work)); };
        d.errorToast = [this](QString text) { errors.push_back(std::move(text)); };
        return d;
    }

    // The queue is emptied before its work runs, so work that queues more lands in a fresh vector
    // instead of growing the one being iterated. Whatever is left in afterFrame afterwards was
    // therefore queued during the flush.
    void flushFrame() {
        auto queued = std::exchange(afterFrame, {});
        for (auto& work : queued) work();
        settle();
    }
};

TEST(VaultScreenViewModel, WhatThePageShowsForEachVault) {
    Fixture f;
    VaultScreenViewModel vm(f.deps(), false, false);
    EXPECT_TRUE(vm.state().hasVault);
    EXPECT_FALSE(vm.state().isPro);
    EXPECT_EQ(vm.state().vaultName, QStringLiteral("Family"));
    EXPECT_EQ(vm.state().tabs,
              (std::vector<VaultTab>{VaultTab::credentials, VaultTab::payment, VaultTab::devices, VaultTab::contacts}));
    EXPECT_EQ(vm.state().selectedTab, VaultTab::credentials);

    // A pro vault: company and e-mail, no trusted contacts.
    f.current.setValue(CurrentVault{2, true});
    f.name.setValue(QStringLiteral("ACME - jane@acme.example"));
    f.description.setValue(VaultPublicDescription{proVault()});
    EXPECT_TRUE(vm.state().isPro);
    EXPECT_EQ(vm.state().bankName, QStringLiteral("ACME"));
    EXPECT_EQ(vm.state().email, QStringLiteral("jane@acme.example"));
    // The name observable still holds text here. For a pro vault the state leaves vaultName empty
    // and carries the bank name and e-mail instead.
    EXPECT_TRUE(vm.state().vaultName.isEmpty());
    EXPECT_EQ(vm.state().tabs, (std::vector<VaultTab>{VaultTab::credentials, VaultTab::payment, VaultTab::devices}));

    // Nothing without a name, a description or a current vault.
    f.name.setValue(QString());
    EXPECT_FALSE(vm.state().hasVault);
    // Each input is put back before the next one is taken away, so every check fails for one
    // missing value alone.
    f.name.setValue(QStringLiteral("ACME"));
    f.description.setValue(std::nullopt);
    EXPECT_FALSE(vm.state().hasVault);
    f.description.setValue(VaultPublicDescription{proVault()});
    f.current.setValue(std::nullopt);
    EXPECT_FALSE(vm.state().hasVault);
}

TEST(VaultScreenViewModel, ATabWithoutBodyIsNotOfferedAndBadgesFollowTheirValues) {
    Fixture f;
    f.tabAvailable = [](VaultTab tab, bool) { return tab == VaultTab::credentials || tab == VaultTab::devices; };
    VaultScreenViewModel vm(f.deps(), false, false);
    EXPECT_EQ(vm.state().tabs, (std::vector<VaultTab>{VaultTab::credentials, VaultTab::devices}));
    // Connected after construction, so changes made while the model is built are not counted.
    int changes = 0;
    QObject::connect(&vm, &VaultScreenViewModel::changed, [&] { ++changes; });
    f.needsMoreDevices.setValue(true);
    f.contactsWarning.setValue(true);
    EXPECT_TRUE(vm.state().devicesBadge);
    // The badge follows its observable even though the contacts tab is not offered in this set-up.
    EXPECT_TRUE(vm.state().contactsBadge);
    // One signal for each of the two values set, with no extra one for the tabs.
    EXPECT_EQ(changes, 2);
}

TEST(VaultScreenViewModel, OpeningRunsItsWorkOnceAndTheAfterFrameTasksInOrder) {
    struct Case {
        const char* name;
        bool promptPassword;
        bool suggestBiometry;
        bool biometryAvailable;
        bool confirm;
        bool shown;
        std::vector<QString> afterFrame;  // what the frame's tasks ran
    };
    // The password prompt takes the place of the rating: no row runs both. In the row where the
    // page was left, the answer is yes and the prompt still runs, but definePassword does not, so
    // isShown has to be asked after the answer. The biometry sheet comes after the rating and
    // needs both the suggestion and an available sensor.
    const std::vector<Case> cases = {
        {"rating", false, false, true, true, true, {"forceSync", "rating"}},
        {"password prompt accepted", true, false, true, true, true, {"forceSync", "passwordPrompt", "definePassword"}},
        {"password prompt declined", true, false, true, false, true, {"forceSync", "passwordPrompt"}},
        {"page left during the prompt", true, false, true, true, false, {"forceSync", "passwordPrompt"}},
        {"biometry suggested", false, true, true, true, true, {"forceSync", "rating", "biometrySheet"}},
        {"biometry not enrolled", false, true, false, true, true, {"forceSync", "rating"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.biometryAvailable = c.biometryAvailable;
        f.confirmAnswer = c.confirm;
        f.shown = c.shown;
        VaultScreenViewModel vm(f.deps(), c.promptPassword, c.suggestBiometry);
        vm.open();
        // The second call must add nothing, neither to the log checked next nor to the frame's
        // queue, where a repeat would show as a second forceSync.
        vm.open();
        EXPECT_EQ(f.log, (std::vector<QString>{"autolockWithSession", "websites", "autolockDelay", "armAutolock"}));
        f.log.clear();
        f.flushFrame();
        EXPECT_EQ(f.log, c.afterFrame);
        EXPECT_TRUE(f.afterFrame.empty());
    }
}

TEST(VaultScreenViewModel, NoPasswordProposalWithoutTheMasterPasswordFlow) {
    Fixture f;
    auto deps = f.deps();
    // An empty definePassword switches the whole proposal off: although the model is built with
    // the prompt requested, confirmPasswordSetup is not called. The rating does not step in
    // either, which leaves forceSync alone.
    deps.definePassword = nullptr;
    VaultScreenViewModel vm(std::move(deps), true, false);
    vm.open();
    f.log.clear();
    f.flushFrame();
    EXPECT_EQ(f.log, std::vector<QString>{"forceSync"});
}

TEST(VaultScreenViewModel, AProVaultLoadsNoAutolockDelay) {
    Fixture f;
    // Set before the model is built and opened, because open() chooses its loads by the vault's
    // kind. Compared with the personal vault's log, only autolockDelay is missing.
    f.current.setValue(CurrentVault{2, true});
    f.description.setValue(VaultPublicDescription{proVault()});
    VaultScreenViewModel vm(f.deps(), false, false);
    vm.open();
    EXPECT_EQ(f.log, (std::vector<QString>{"autolockWithSession", "websites", "armAutolock"}));
}

TEST(VaultScreenViewModel, ThePointerLeavesTheSelectionAndTheKeyboardKeepsIt) {
    Fixture f;
    VaultScreenViewModel vm(f.deps(), false, false);
    f.selecting.setValue(true);
    EXPECT_TRUE(vm.state().selectionActive);

    // The keyboard goes first, while the selection is still active. The single resetSelection in
    // the log at the end then belongs to the pointer.
    vm.onTabChosenByKeyboard(VaultTab::payment);
    EXPECT_EQ(vm.state().selectedTab, VaultTab::payment);
    EXPECT_TRUE(vm.state().selectionActive);

    vm.onTabChosenByPointer(VaultTab::devices);
    EXPECT_EQ(vm.state().selectedTab, VaultTab::devices);
    EXPECT_FALSE(vm.state().selectionActive);
    EXPECT_EQ(f.log, std::vector<QString>{"resetSelection"});
}

TEST(VaultScreenViewModel, AForcedSynchronisationFailureShowsItsSentence) {
    Fixture f;
    VaultScreenViewModel vm(f.deps(), false, false);
    vm.onForceSync();
    // Calling an empty std::function throws, so the test stops here if the story did not receive
    // its callback.
    ASSERT_TRUE(f.forceSync.onError);
    f.forceSync.onError(std::make_shared<PersoDeviceRevokedException>());
    f.forceSync.onError(nullptr);  // not one of the program's exceptions
    EXPECT_EQ(f.errors, (std::vector<QString>{"Your device was revoked.", "An error occured."}));
}

TEST(VaultScreenViewModel, LockingReturnsToTheRootOnlyFromTheShownPage) {
    Fixture f;
    VaultScreenViewModel vm(f.deps(), false, false);
    vm.open();
    f.log.clear();
    vm.onLock();
    ASSERT_TRUE(f.logout.beforeLocking);
    // onLock only starts the logout story. The return to the root waits for this callback, hence
    // logout before popToRoot in the log.
    f.logout.beforeLocking();
    EXPECT_EQ(f.log, (std::vector<QString>{"logout", "popToRoot"}));

    f.log.clear();
    f.shown = false;
    f.logout.beforeLocking();
    EXPECT_TRUE(f.log.empty());

    // The auto-lock returns to the root after it locked.
    f.autolockOnLock();
    EXPECT_EQ(f.log, std::vector<QString>{"popToRoot"});
}

// A build offers a tab where it has a body for it; the devices tab needs the body of the open
// vault's kind, so a build with only one of them offers devices in that kind of vault alone.
TEST(VaultScreenViewModel, ATabIsOfferedWhereTheBuildHasItsBody) {
    // A default VaultTabBodies has no body at all, as the first row of the table relies on.
    const VaultTabBodies none;
    VaultTabBodies persoDevicesOnly;
    persoDevicesOnly.persoDevices = true;
    VaultTabBodies proDevicesOnly;
    proDevicesOnly.proDevices = true;
    const VaultTabBodies all{true, true, true, true, true};
    VaultTabBodies noPayment = all;
    noPayment.payment = false;
    struct Case {
        VaultTabBodies bodies;
        VaultTab tab;
        bool isPro;
        bool offered;
    };
    // The devices rows come in pairs: the same bodies give opposite answers once isPro flips. The
    // noPayment rows show that a missing body removes its own tab and leaves contacts alone.
    const Case cases[] = {
        {none, VaultTab::credentials, false, false},
        {all, VaultTab::credentials, true, true},
        {persoDevicesOnly, VaultTab::devices, false, true},
        {persoDevicesOnly, VaultTab::devices, true, false},
        {proDevicesOnly, VaultTab::devices, true, true},
        {proDevicesOnly, VaultTab::devices, false, false},
        {noPayment, VaultTab::payment, false, false},
        {noPayment, VaultTab::contacts, false, true},
        {all, VaultTab::payment, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vaultTabHasBody(c.bodies, c.tab, c.isPro), c.offered)
            << "tab " << int(c.tab) << (c.isPro ? " in a pro vault" : " in a personal vault");
}

}  // namespace vault_screen_view_model_test
}  // namespace
}  // namespace kelvaro
