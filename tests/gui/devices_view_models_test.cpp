// The devices tabs and the pairing page without widgets: what the tiles say and allow, the
// warnings, the revocations and renaming with their questions and toasts, and the leaving
// procedure's outcomes on the pairing page.
#include "gui/pages/devices/connect_new_device_view_model.h"
#include "gui/pages/devices/perso_devices_view_model.h"
#include "gui/pages/devices/pro_devices_view_model.h"

#include "foundation/exceptions/perso_vault_exceptions.h"
#include "foundation/exceptions/physical_data_transfer_exceptions.h"
#include "gui/gui_test_support.h"
#include "gui/l10n/localization.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro::testing {
namespace {
namespace devices_view_models_test {

// A fixed clock keeps the relative times stable: activity at 11:55 on the same day reads as 5
// minutes ago.
const DateTime kNow = DateTime::local(2026, 1, 15, 12, 0);

// Stands in for the device list, the server and the user's answers, and records what the view
// model does with them. The functions it hands out capture this and the observables are passed by
// address, so a fixture must be declared before its view model and must not move.
struct PersoFixture {
    Observable<PersoDeviceList> devices{{}};
    Observable<std::vector<DeviceStatus>> statuses{{}};
    Observable<bool> needsMore{false};
    // The settings from here to revocationFails are read when a function is called, not when
    // dependencies() is, so a test may still change them after building the view model.
    std::int64_t thisDevice = 1;
    bool confirmAnswer = true;
    bool revocationFails = false;
    std::vector<QString> asked, successes, errors;
    std::vector<std::int64_t> revoked;

    PersoDevicesViewModel::Dependencies dependencies() {
        PersoDevicesViewModel::Dependencies d;
        d.devices = &devices;
        d.statuses = &statuses;
        d.needsMoreDevices = &needsMore;
        d.isCurrentDevice = [this](std::int64_t index) { return index == thisDevice; };
        d.now = [] { return kNow; };
        d.storyRevoke = [this](std::shared_ptr<const PersoDeviceState> device,
                               RevokePersoDeviceCallbacks cb) -> QCoro::Task<void> {
            // As the story does: the question first, nothing without a yes.
            const bool go = co_await cb.confirm();
            if (!go) co_return;
            if (revocationFails) {
                // Only the name is passed on; the view model makes the sentence, so "phone"
                // becomes the toast "Cannot revoke phone".
                cb.onError(device->name);
                co_return;
            }
            revoked.push_back(device->index);
            cb.onSuccess();
        };
        d.confirmRevoke = [this](QString name) -> QCoro::Task<bool> {
            asked.push_back(name);
            co_return confirmAnswer;
        };
        d.successToast = [this](QString text) { successes.push_back(text); };
        d.errorToast = [this](QString text) { errors.push_back(text); };
        return d;
    }
};

// The version given here, 6.0.0, differs from the 6.1.0 in the status of the tile test, so the
// expected text there proves that a tile takes its version from the status.
std::shared_ptr<const PersoDeviceState> persoDevice(std::int64_t index, const QString& name) {
    return std::make_shared<const PersoDeviceState>(index, name, QStringLiteral("6.0.0"), DateTime::local(2026, 1, 2));
}

// Statuses are matched to devices by index. With one status for device 1, the laptop's tile has
// its three lines and the phone's has none, although both devices are in the list.
TEST(PersoDevicesViewModel, TilesShowTheirStatusOrItsAbsenceAndOnlyOtherDevicesCanBeRevoked) {
    PersoFixture f;
    f.devices.setValue({persoDevice(1, "laptop"), persoDevice(2, "phone")});
    DeviceStatus status;
    status.deviceIndex = 1;
    status.appVersion = QStringLiteral("6.1.0");
    status.createdAt = DateTime::local(2026, 1, 2, 9, 30);
    status.activeAt = DateTime::local(2026, 1, 15, 11, 55);
    f.statuses.setValue({status});
    PersoDevicesViewModel vm(f.dependencies());

    const auto& rows = vm.state().rows;
    // Fatal, because the checks below index both rows; the same goes for the status before it is
    // dereferenced.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].current);
    ASSERT_TRUE(rows[0].status);
    EXPECT_EQ(rows[0].status->addedOn, QStringLiteral("Added on: 1/2/2026"));
    EXPECT_EQ(rows[0].status->lastActive, QStringLiteral("Last active 5 minutes ago"));
    EXPECT_EQ(rows[0].status->appVersion, QStringLiteral("Kelvaro version: 6.1.0"));
    EXPECT_FALSE(rows[1].current);
    EXPECT_FALSE(rows[1].status) << "no status from the server: \"Missing status\"";
    EXPECT_FALSE(vm.state().warning);

    // This device is not offered for revocation, and asking for it does nothing.
    runTask(vm.revoke(1));
    // The fixture would answer yes, so an empty list shows that the view model stops before the
    // question rather than after a refusal.
    EXPECT_TRUE(f.asked.empty());
    EXPECT_TRUE(f.revoked.empty());

    // A status arriving later replaces "Missing status"; the warning follows the hook.
    status.deviceIndex = 2;
    // The new vector replaces the old one as a whole: the only status now belongs to device 2, so
    // the first tile loses what it showed.
    f.statuses.setValue({status});
    // The state is read again here instead of through the earlier rows reference, which need not
    // reflect an update.
    EXPECT_FALSE(vm.state().rows[0].status);
    EXPECT_TRUE(vm.state().rows[1].status);
    f.needsMore.setValue(true);
    EXPECT_TRUE(vm.state().warning);
}

// The three cases differ only in the answer and in whether the story fails. A declined revocation
// is silent: neither a success nor an error is toasted.
TEST(PersoDevicesViewModel, RevokingAnotherDeviceAsksThenToastsItsOutcome) {
    const struct {
        const char* name;
        bool confirm;
        bool fails;
        std::vector<std::int64_t> revoked;
        std::vector<QString> successes, errors;
    } cases[] = {
        {"confirmed", true, false, {2}, {"Done"}, {}},
        {"declined", false, false, {}, {}, {}},
        {"refused by the server", true, true, {}, {}, {"Cannot revoke phone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case starts with empty records, so the comparisons below can be
        // exact.
        PersoFixture f;
        f.confirmAnswer = c.confirm;
        f.revocationFails = c.fails;
        f.devices.setValue({persoDevice(1, "laptop"), persoDevice(2, "phone")});
        PersoDevicesViewModel vm(f.dependencies());
        runTask(vm.revoke(2));
        // The question is expected exactly once with the device's name in every case, since it
        // comes before the answer and the failure can matter.
        EXPECT_EQ(f.asked, std::vector<QString>{"phone"});
        EXPECT_EQ(f.revoked, c.revoked);
        EXPECT_EQ(f.successes, c.successes);
        EXPECT_EQ(f.errors, c.errors);
    }
}

// ---- pro ----

ProAuthorizedDevice proDevice(const QString& id, const QString& name) {
    // Only the id and the name vary. The other values are the ones the tile texts are checked
    // against, such as January 2, 2026, which must read month first as 1/2/2026.
    ProAuthorizedDevice d;
    d.deviceId = id;
    d.deviceName = name;
    d.createdAt = DateTime::local(2026, 1, 2, 10, 0);
    d.deviceType = QStringLiteral("laptop");
    d.osNameAndVersion = QStringLiteral("Linux 6.1");
    d.appVersion = QStringLiteral("6.0.0");
    return d;
}

// The vector is moved into a shared constant, so copies of the result share one list that nobody
// can change; a new list needs a new result.
ProDevicesResult listOf(std::vector<ProAuthorizedDevice> devices) {
    return ProDevicesList{std::make_shared<const std::vector<ProAuthorizedDevice>>(std::move(devices))};
}

// The pro counterpart of the fixture above, with the same rule on lifetime. One flag, storyFails,
// makes both the revocation and the renaming fail.
struct ProFixture {
    Observable<ProDevicesResult> devices{ProDevicesLoading{}};
    Observable<bool> needsMore{false};
    QString thisDevice = QStringLiteral("d1");
    // Empty by default, which is how the name dialog reports a cancel.
    std::optional<QString> typedName;
    bool confirmAnswer = true;
    bool storyFails = false;
    int fetches = 0, backToList = 0;
    std::vector<ProRevokeQuestion> questions;
    std::vector<QString> renames, revoked, successes, errors;

    ProDevicesViewModel::Dependencies dependencies() {
        ProDevicesViewModel::Dependencies d;
        d.devices = &devices;
        d.needsMoreDevices = &needsMore;
        d.isCurrentDevice = [this](const QString& id) { return id == thisDevice; };
        // Counts the request and leaves the observable alone, so a test decides itself when the
        // fetch ends and with what.
        d.fetchDevices = [this]() -> QCoro::Task<void> {
            ++fetches;
            co_return;
        };
        d.storyRevoke = [this](ProAuthorizedDevice device, RevokeProDeviceCallbacks cb) -> QCoro::Task<void> {
            const bool go = co_await cb.confirm();
            if (!go) co_return;
            if (storyFails) {
                cb.onError(device.deviceName);
                co_return;
            }
            revoked.push_back(device.deviceId);
            // Revoking this device gives two callbacks, first the one for this device and then the
            // success. That is why the case with the only device expects both a return to the
            // vault list and the toast "Done".
            if (device.deviceId == thisDevice) cb.onThisDeviceRevoked();
            cb.onSuccess();
        };
        d.storyRename = [this](ProAuthorizedDevice device, QString name,
                               EditProDeviceNameCallbacks cb) -> QCoro::Task<void> {
            if (storyFails) {
                // Unlike a failed revocation, this callback carries no device name, so the toast
                // for a failed renaming is the same for all devices.
                cb.onError();
                co_return;
            }
            // Id and name are joined so that one comparison checks both the target and the new
            // name, as in "d2=Home PC".
            renames.push_back(device.deviceId + "=" + name);
            cb.onSuccess();
        };
        d.askName = [this](QString) -> QCoro::Task<std::optional<QString>> { co_return typedName; };
        d.confirmRevoke = [this](ProRevokeQuestion q) -> QCoro::Task<bool> {
            // The whole question is kept, not just the name, so that a test can also compare what
            // it says of this device and of the last one.
            questions.push_back(q);
            co_return confirmAnswer;
        };
        d.backToVaultList = [this] { ++backToList; };
        d.successToast = [this](QString text) { successes.push_back(text); };
        d.errorToast = [this](QString text) { errors.push_back(text); };
        return d;
    }
};

TEST(ProDevicesViewModel, TheBodyFollowsTheFetchAndTheTilesSayWhatTheServerKnows) {
    ProFixture f;
    // The warning is due from the start, so its absence while loading and after an error can come
    // only from the body's state.
    f.needsMore.setValue(true);
    ProDevicesViewModel vm(f.dependencies());
    EXPECT_EQ(vm.state().body, ProDevicesBody::loading);
    EXPECT_FALSE(vm.state().warning) << "no warning while the list loads";

    f.devices.setValue(ProDevicesError{});
    EXPECT_EQ(vm.state().body, ProDevicesBody::error);
    EXPECT_FALSE(vm.state().warning);
    runTask(vm.retry());
    // Retrying only asks for a fetch; the list appears when the observable changes below.
    EXPECT_EQ(f.fetches, 1);

    f.devices.setValue(listOf({proDevice("d1", "Office laptop")}));
    ASSERT_EQ(vm.state().body, ProDevicesBody::list);
    // needsMore has not changed since the start: the arrival of the list alone brings the warning
    // out.
    EXPECT_TRUE(vm.state().warning);
    ASSERT_EQ(vm.state().rows.size(), 1u);
    const auto& row = vm.state().rows.front();
    EXPECT_TRUE(row.current);
    EXPECT_EQ(row.type, QStringLiteral("Type: laptop"));
    EXPECT_EQ(row.os, QStringLiteral("OS: Linux 6.1"));
    EXPECT_EQ(row.appVersion, QStringLiteral("Kelvaro version: 6.0.0"));
    EXPECT_EQ(row.addedOn, QStringLiteral("Added on: 1/2/2026"));
}

// The type is the server's own text, in either language, whatever the word.
TEST(ProDevicesViewModel, TheDeviceTypeIsShownAsTheServerGivesIt) {
    // Mixed case and capitals show that the word is neither translated nor recased, and the empty
    // type shows that the label stays when there is nothing after it.
    const struct {
        const char* type;
        const char* english;
        const char* french;
    } cases[] = {
        {"laptop", "Type: laptop", "Type : laptop"},
        {"Desktop", "Type: Desktop", "Type : Desktop"},
        {"tablet", "Type: tablet", "Type : tablet"},
        {"PC", "Type: PC", "Type : PC"},
        {"", "Type: ", "Type : "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ProFixture f;
        auto device = proDevice("d1", "Office");
        device.deviceType = QString::fromUtf8(c.type);
        f.devices.setValue(listOf({device}));
        ProDevicesViewModel vm(f.dependencies());
        ASSERT_EQ(vm.state().rows.size(), 1u);
        EXPECT_EQ(vm.state().rows.front().type, QString::fromUtf8(c.english));
        // The language is shared by the whole process, and the rows were built in English, so the
        // view model has to be refreshed before they are read again.
        Localization::instance().setLanguage(Language::fr);
        vm.refresh();
        EXPECT_EQ(vm.state().rows.front().type, QString::fromUtf8(c.french));
        // Put back before the next case, which expects English first. The check above is not
        // fatal, so this line is reached even when it fails.
        Localization::instance().setLanguage(Language::en);
    }
}

// Cancelling ends before the story is called: with no typed name there is no renaming and no
// toast, even though the story would have succeeded.
TEST(ProDevicesViewModel, RenamingTakesTheTypedNameAndCancelDoesNothing) {
    const struct {
        const char* name;
        std::optional<QString> typed;
        bool fails;
        std::vector<QString> renames, successes, errors;
    } cases[] = {
        {"renamed", QStringLiteral("Home PC"), false, {"d2=Home PC"}, {"Done"}, {}},
        {"cancelled", std::nullopt, false, {}, {}, {}},
        {"refused", QStringLiteral("Home PC"), true, {}, {}, {"Cannot rename device : An error occured."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProFixture f;
        f.typedName = c.typed;
        f.storyFails = c.fails;
        f.devices.setValue(listOf({proDevice("d1", "Office laptop"), proDevice("d2", "Old PC")}));
        ProDevicesViewModel vm(f.dependencies());
        // The action is given only an id, which the view model must resolve to the second device
        // of the list, not to the current one.
        runTask(vm.runAction(ProDeviceAction::edit, "d2"));
        EXPECT_EQ(f.renames, c.renames);
        EXPECT_EQ(f.successes, c.successes);
        EXPECT_EQ(f.errors, c.errors);
    }
}

// The two flags in the expected question say whether the target is this device and whether it is
// the last one. Of d1 and d2, revoking d2 gives false and false, and revoking d1 gives true and
// false; with d1 alone both are true.
TEST(ProDevicesViewModel, TheRevocationQuestionKnowsThisDeviceAndTheLastOneAndThisDeviceLeavesForTheVaultList) {
    const struct {
        const char* name;
        std::vector<ProAuthorizedDevice> devices;
        QString target;
        bool confirm;
        bool fails;
        ProRevokeQuestion question;
        std::vector<QString> revoked, successes, errors;
        int backToList;
    } cases[] = {
        {"another device",
         {proDevice("d1", "Office laptop"), proDevice("d2", "Old PC")},
         "d2",
         true,
         false,
         {"Old PC", false, false},
         {"d2"},
         {"Done"},
         {},
         0},
        {"this, the only device",
         {proDevice("d1", "Office laptop")},
         "d1",
         true,
         false,
         {"Office laptop", true, true},
         {"d1"},
         {"Done"},
         {},
         1},
        {"declined",
         {proDevice("d1", "Office laptop"), proDevice("d2", "Old PC")},
         "d1",
         false,
         false,
         {"Office laptop", true, false},
         {},
         {},
         {},
         0},
        {"refused",
         {proDevice("d1", "Office laptop"), proDevice("d2", "Old PC")},
         "d2",
         true,
         true,
         {"Old PC", false, false},
         {},
         {},
         {"Cannot revoke Old PC"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProFixture f;
        f.confirmAnswer = c.confirm;
        f.storyFails = c.fails;
        f.devices.setValue(listOf(c.devices));
        ProDevicesViewModel vm(f.dependencies());
        runTask(vm.runAction(ProDeviceAction::revoke, c.target));
        // Fatal, because front() on an empty vector is undefined. It also checks that a declined
        // or refused revocation asks just once.
        ASSERT_EQ(f.questions.size(), 1u);
        EXPECT_EQ(f.questions.front(), c.question);
        EXPECT_EQ(f.revoked, c.revoked);
        EXPECT_EQ(f.successes, c.successes);
        EXPECT_EQ(f.errors, c.errors);
        // Going back depends on the revocation having happened, not on the target alone: the
        // declined case also aims at d1 and expects 0.
        EXPECT_EQ(f.backToList, c.backToList);
    }
}

// ---- pairing page ----

struct PairingFixture {
    // Shared with the view model, so a test moves the page from state to state by setting values
    // here, and no real code is made.
    std::shared_ptr<PairingCodeStateNotifier> notifier =
        PairingCodeStateNotifier::ready(nullptr, std::make_shared<RecordingErrorReporter>());
    // Plays the leaving procedure by calling one of the callbacks. Left empty, it ends without
    // any, which the page takes as staying.
    std::function<void(QuitPairingFromInviterCallbacks&)> story;
    int closes = 0, storyRuns = 0;
    std::vector<QString> errors, infos;

    ConnectNewDeviceViewModel::Dependencies dependencies() {
        ConnectNewDeviceViewModel::Dependencies d;
        d.notifier = notifier;
        d.currentVaultIndex = [] { return std::optional<std::int64_t>(1); };
        d.storyQuit = [this](const PairingCodeStateNotifier&, QuitPairingFromInviterCallbacks cb) -> QCoro::Task<void> {
            // Counted before the script runs, so that a story which calls nothing still counts as
            // a run.
            ++storyRuns;
            // Calling an empty std::function would throw, hence the test.
            if (story) story(cb);
            co_return;
        };
        d.confirmCancel = []() -> QCoro::Task<bool> { co_return true; };
        d.close = [this] { ++closes; };
        d.errorToast = [this](QString text) { errors.push_back(text); };
        d.infoToast = [this](QString text) { infos.push_back(text); };
        return d;
    }
};

TEST(ConnectNewDeviceViewModel, TheBodyFollowsTheCodeAndAFailureShowsTheButtonAgainWithItsToast) {
    PairingFixture f;
    ConnectNewDeviceViewModel vm(f.dependencies());
    EXPECT_EQ(vm.state().body, ConnectNewDeviceBody::generate);
    f.notifier->setValue(PairingCodeLoading{});
    EXPECT_EQ(vm.state().body, ConnectNewDeviceBody::loading);
    f.notifier->setValue(PairingCodeError{std::make_exception_ptr(PersoDeviceRevokedException())});
    EXPECT_EQ(vm.state().body, ConnectNewDeviceBody::generate);
    EXPECT_EQ(f.errors, std::vector<QString>{"PersoDeviceRevokedException"});
    // This error follows another with no loading between them and must still be toasted. Its own
    // text, "socket closed", stays out of the toast, whereas the known exception above is named by
    // its class.
    f.notifier->setValue(PairingCodeError{std::make_exception_ptr(std::runtime_error("socket closed"))});
    EXPECT_EQ(vm.state().body, ConnectNewDeviceBody::generate);
    EXPECT_EQ(f.errors.back(), QStringLiteral("An error occured."));
    f.notifier->setValue(PairingCodeSuccess{QStringLiteral("id-AAAAAAAA-BBBBBBBB")});
    EXPECT_EQ(vm.state().body, ConnectNewDeviceBody::code);
    EXPECT_EQ(vm.state().code, QStringLiteral("id-AAAAAAAA-BBBBBBBB"));
    // The link is the code appended to a fixed prefix, so the two must change together.
    EXPECT_EQ(vm.state().link, QStringLiteral("kelvaro://device-protocol?code=id-AAAAAAAA-BBBBBBBB"));
}

// A vault too large to be sent is no fault to name by its class: the toast says why, and the bound.
TEST(ConnectNewDeviceViewModel, AVaultTooLargeToBeSentIsExplainedInTheUsersLanguage) {
    PairingFixture f;
    ConnectNewDeviceViewModel vm(f.dependencies());
    // The bound is exactly 12 MB of 1024 times 1024 bytes, and the size is about 47.09 of them.
    // The message says 48, so sizes are rounded up.
    const auto tooLarge = std::make_exception_ptr(PairingDataTooLargeException(49'380'440, 12 * 1024 * 1024));
    f.notifier->setValue(PairingCodeError{tooLarge});
    // The first toast is already recorded in English; only the one made after this switch may be
    // French, so the text is chosen when the toast is shown.
    Localization::instance().setLanguage(Language::fr);
    // Loading in between makes the second failure a new attempt, though it carries the same
    // exception.
    f.notifier->setValue(PairingCodeLoading{});
    f.notifier->setValue(PairingCodeError{tooLarge});
    // English returns before the checks, so that a failing one cannot leave French to the tests
    // that follow.
    Localization::instance().setLanguage(Language::en);
    EXPECT_EQ(vm.state().body, ConnectNewDeviceBody::generate);
    const std::vector<QString> expected{
        QStringLiteral("This vault is too large to pair a new device with it: a pairing transfer carries at most 12 "
                       "MB, and the part of the vault that the new device needs at once (up to the last device "
                       "added or the last renewal of its recovery key) takes 48 MB."),
        QString::fromUtf8("Ce coffre-fort est trop volumineux pour y appairer un nouvel appareil\u00a0: un transfert "
                          "d'appairage transporte au plus 12\u00a0Mo, et la partie du coffre dont le nouvel appareil a "
                          "besoin d'emblée (jusqu'au dernier appareil ajouté ou au dernier renouvellement de sa clé "
                          "de récupération) occupe 48\u00a0Mo.")};
    EXPECT_EQ(f.errors, expected);
}

// Two outcomes keep the page open: staying, and a cancellation that failed. A failed status check
// and an unexpected error still close it, but with an error toast.
TEST(ConnectNewDeviceViewModel, LeavingEndsAsTheStorySaysWithItsToast) {
    // Shared by two cases, whose scripts each hold a copy of the pointer. Here the toast ends with
    // the exception's user text, not with its class name as when making a code fails.
    const auto failure = std::make_shared<const PersoDeviceRevokedException>();
    const struct {
        const char* name;
        std::function<void(QuitPairingFromInviterCallbacks&)> story;
        int closes;
        std::vector<QString> errors, infos;
    } cases[] = {
        {"nothing to cancel", [](auto& cb) { cb.leave(); }, 1, {}, {}},
        {"stay", [](auto&) {}, 0, {}, {}},
        {"cancelled", [](auto& cb) { cb.cancelled(); }, 1, {}, {"Pairing procedure cancelled"}},
        {"cancellation failed",
         [failure](auto& cb) { cb.cancelFailed(failure); },
         0,
         {"Cannot cancel pairing procedure : Your device was revoked."},
         {}},
        {"status check failed",
         [failure](auto& cb) { cb.statusFailed(failure); },
         1,
         {"Cannot check pairing status : Your device was revoked."},
         {}},
        {"anything else", [](auto& cb) { cb.onUnexpectedError(); }, 1, {"An error occured."}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PairingFixture f;
        f.story = c.story;
        ConnectNewDeviceViewModel vm(f.dependencies());
        runTask(vm.onLeave());
        // These checks must stay before the second leave, which would add another close and
        // another toast to the records.
        EXPECT_EQ(f.closes, c.closes);
        EXPECT_EQ(f.errors, c.errors);
        EXPECT_EQ(f.infos, c.infos);
        // A page that stayed can be left again.
        runTask(vm.onLeave());
        // Expected for the closing cases too, because the fixture's close only counts and the view
        // model lives on. It shows that no outcome leaves the view model stuck as if it were still
        // leaving.
        EXPECT_EQ(f.storyRuns, 2);
    }
}

}  // namespace devices_view_models_test
}  // namespace
}  // namespace kelvaro::testing
