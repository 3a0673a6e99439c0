/*
 * Builds the two device lists and the pairing page by filling each one's Dependencies with
 * callbacks over a DeviceEnvironment and the window it shows in. The view models thus receive
 * plain functions and observables and need no knowledge of navigator, dialogs or toasts. Story
 * callbacks hold the environment weakly and lock it when called, while the device states are held
 * strongly, because the view models read raw pointers into them. The confirmation coroutines
 * answer false or no value when the window has no navigator, so a question that cannot be shown
 * counts as declined.
 */
#include "gui/pages/devices/devices_wiring.h"

#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/business_to_ui_model/pairing/pairing_code_state.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/session/session_stories.h"
#include "business_logic/stories/setup/perso_pairing_stories.h"
#include "business_logic/stories/setup/pro_setup_story.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/devices/connect_new_device_screen.h"
#include "gui/pages/devices/devices_views.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelvaro {

namespace {

// The window services are captured by value, so the returned function does not depend on a local
// of the builder that made it.
std::function<void(QString)> deviceSuccessToast(WindowServices window) {
    return [window](QString text) { window.toasts().success(text); };
}
std::function<void(QString)> deviceErrorToast(WindowServices window) {
    return [window](QString text) { window.toasts().error(text); };
}

// "Cancel" and a red "Revoke", the first in capitals; the second as the caller writes it.
QCoro::Task<bool> askRevocation(WindowServices window, QString name, TextFn message, std::optional<TextFn> warning,
                                bool confirmInCapitals) {
    // Without a navigator there is no dialog layer to ask in. The answer is then false, and
    // nothing is revoked without consent. The parameters come by value because the coroutine's
    // frame must still hold them while the dialog is open.
    auto* navigator = window.navigator();
    if (!navigator) co_return false;
    ConfirmationOptions options;
    // A function rather than a finished string: the name is put into whichever translation is
    // loaded at the time of the call.
    options.title = [name] { return qtTrId("device_list_revoke_device_title").arg(name); };
    options.warningMessage = std::move(warning);
    options.confirmRole = "danger";
    // The personal list passes true and gets capitals, the pro list passes false and keeps the
    // caption as translated.
    options.confirmCase = confirmInCapitals ? CaptionCase::capitals : CaptionCase::asWritten;
    auto ask = showConfirmationDialog(
        navigator->dialogs(), [] { return qtTrId("devices_cancel"); }, std::move(message),
        [] { return qtTrId("devices_revoke"); }, std::move(options));
    co_return co_await std::move(ask);
}

// Ends silently when there is no navigator. The url is owned by the coroutine, since the caller
// detaches it and does not wait.
QCoro::Task<void> showSetupUrl(WindowServices window, QString url) {
    auto* navigator = window.navigator();
    if (!navigator) co_return;
    auto show = showUrlDialog(navigator->dialogs(), std::move(url));
    co_await std::move(show);
}

// A task that completes without doing anything. The story callbacks return it when the environment
// is gone, so their callers can await the result in either case.
QCoro::Task<void> nothing() {
    co_return;
}

}  // namespace

QCoro::Task<bool> confirmPersoRevocation(WindowServices window, QString name) {
    auto ask = askRevocation(
        window, std::move(name), [] { return qtTrId("devices_perso_revoke_message"); }, std::nullopt, true);
    co_return co_await std::move(ask);
}

// The two flags act independently: thisDevice adds a second line to the message, onlyDevice adds
// the separate warning. For the sole device, used from itself, both appear; for another device
// among three, neither does.
QCoro::Task<bool> confirmProRevocation(WindowServices window, ProRevokeQuestion question) {
    const bool thisDevice = question.thisDevice;
    TextFn message = [thisDevice] {
        QString text = qtTrId("devices_pro_revoke_message");
        if (thisDevice) text += QStringLiteral("\n") + qtTrId("devices_pro_revoke_disconnected");
        return text;
    };
    std::optional<TextFn> warning;
    if (question.onlyDevice) warning = [] { return qtTrId("devices_pro_revoke_only_device"); };
    auto ask = askRevocation(window, question.deviceName, std::move(message), std::move(warning), false);
    co_return co_await std::move(ask);
}

// An absent value means that no new name was given, either because the dialog returned none or
// because there was no navigator to show it.
QCoro::Task<std::optional<QString>> askDeviceName(WindowServices window, QString current) {
    auto* navigator = window.navigator();
    if (!navigator) co_return std::nullopt;
    auto ask = showTextEditionDialog(
        navigator->dialogs(), [] { return qtTrId("devices_rename_label"); }, std::move(current));
    co_return co_await std::move(ask);
}

QCoro::Task<bool> confirmPairingCancellation(WindowServices window) {
    auto* navigator = window.navigator();
    if (!navigator) co_return false;
    ConfirmationOptions options;
    options.title = [] { return qtTrId("devices_pairing_leave_title"); };
    // Here the captions are put in capitals by the text functions themselves, after translation,
    // and the options carry only the title. True stands for quitting the pairing, false for
    // staying.
    auto ask = showConfirmationDialog(
        navigator->dialogs(), [] { return qtTrId("devices_pairing_leave_stay").toUpper(); },
        [] { return qtTrId("devices_pairing_leave_message"); },
        [] { return qtTrId("devices_pairing_leave_quit").toUpper(); }, std::move(options));
    co_return co_await std::move(ask);
}

PersoDeviceListView* makePersoDeviceListView(const DevicesServices& services, QWidget* parent) {
    auto env = services.environment;
    const std::weak_ptr<DeviceEnvironment> weak = env;
    auto states = env->deviceStates;
    // Held by shared pointer because the view model gets only the raw pointer below; ownership
    // travels in keepAlive.
    auto needsMore = std::shared_ptr<HookValue<bool>>(states->useNeedsMoreDevices());
    const WindowServices window = services.window;
    PersoDevicesViewModel::Dependencies deps;
    deps.devices = &states->persoDeviceListState;
    deps.statuses = &states->persoDeviceStatusesState;
    deps.needsMoreDevices = needsMore.get();
    // Keeps the states and the hook alive as long as the view model's dependencies. Dropping
    // either from the pair could leave the raw observable pointers dangling.
    deps.keepAlive = std::make_shared<std::pair<decltype(states), decltype(needsMore)>>(states, needsMore);
    // Reads the value at the moment of the call and subscribes to nothing; a row's mark is
    // recomputed at the next refresh.
    deps.isCurrentDevice = [states](std::int64_t index) { return states->usePersoIsCurrentDevice(index)->value(); };
    deps.now = [clock = env->clock] { return clock->now(); };
    // The locked pointer is handed to the story. If the environment is already gone, the
    // revocation ends at once, with no question and no toast.
    deps.storyRevoke = [weak](std::shared_ptr<const PersoDeviceState> device, RevokePersoDeviceCallbacks cb) {
        auto held = weak.lock();
        return held ? storyRevokePersoDevice(std::move(held), std::move(device), std::move(cb)) : nothing();
    };
    deps.confirmRevoke = [window](QString name) { return confirmPersoRevocation(window, std::move(name)); };
    deps.openConnectNewDevice = [weak, window] {
        if (auto held = weak.lock()) window.push(makeConnectNewDeviceScreen(held, window));
    };
    deps.successToast = deviceSuccessToast(window);
    deps.errorToast = deviceErrorToast(window);
    // The timers pointer is dereferenced here, so it must not be null; DevicesServices defaults it
    // to the Qt timers.
    return new PersoDeviceListView(std::move(deps), *services.timers, parent);
}

ProDeviceListView* makeProDeviceListView(const DevicesServices& services, QWidget* parent) {
    auto env = services.environment;
    const std::weak_ptr<DeviceEnvironment> weak = env;
    auto states = env->deviceStates;
    // Unlike the personal list, which observes members of the states, the pro list comes from a
    // hook object of its own. It therefore has to be kept alive too, as the third element of
    // keepAlive.
    auto devices = std::shared_ptr<HookValue<ProDevicesResult>>(states->useProDevices());
    auto needsMore = std::shared_ptr<HookValue<bool>>(states->useNeedsMoreDevices());
    const WindowServices window = services.window;
    ProDevicesViewModel::Dependencies deps;
    deps.devices = devices.get();
    deps.needsMoreDevices = needsMore.get();
    deps.keepAlive = std::make_shared<std::tuple<decltype(states), decltype(devices), decltype(needsMore)>>(
        states, devices, needsMore);
    deps.isCurrentDevice = [states](const QString& id) { return states->useProIsCurrentDevice(id)->value(); };
    // Holds the states strongly, so a retry works without locking the environment.
    deps.fetchDevices = [states] { return states->fetchProDevices(); };
    deps.storyRevoke = [weak](ProAuthorizedDevice device, RevokeProDeviceCallbacks cb) {
        auto held = weak.lock();
        return held ? storyRevokeProDevice(std::move(held), std::move(device), std::move(cb)) : nothing();
    };
    deps.storyRename = [weak](ProAuthorizedDevice device, QString name, EditProDeviceNameCallbacks cb) {
        auto held = weak.lock();
        return held ? storyEditProDeviceName(std::move(held), std::move(device), std::move(name), std::move(cb))
                    : nothing();
    };
    deps.askName = [window](QString current) { return askDeviceName(window, std::move(current)); };
    deps.confirmRevoke = [window](ProRevokeQuestion question) {
        return confirmProRevocation(window, std::move(question));
    };
    // The current vault is read at the click, not when the list is built, as it may have been
    // closed or changed since. Nothing is shown unless it is a pro vault.
    deps.showSetupUrl = [weak, window] {
        auto held = weak.lock();
        const auto current = held ? held->roots->currentVault.value() : std::nullopt;
        if (!current || !current->isPro) return;
        QString url;
        // A failure to build the address is reported and ends the action here, so no exception
        // reaches the button's handler.
        try {
            url = ProSetupStory::getProSetupUrl(*held, current->index);
        } catch (...) {
            reportException(QStringLiteral("ProSetupStory.getProSetupUrl"), std::current_exception());
            return;
        }
        // This callback returns void and cannot await, so the dialog's task is detached to run on
        // by itself.
        detach(showSetupUrl(window, url), QStringLiteral("showUrlDialog"));
    };
    // The vault is deleted under the pages above the vault list once the story goes on: they
    // leave on the next turn of the loop, not inside the story's callback.
    deps.backToVaultList = [window] {
        // The application object is the receiver, so the queued call still runs if the tab is
        // destroyed before the loop's next turn.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [window] { window.popToRoot(); }, Qt::QueuedConnection);
    };
    deps.successToast = deviceSuccessToast(window);
    deps.errorToast = deviceErrorToast(window);
    return new ProDeviceListView(std::move(deps), parent);
}

// The environment must not be null: it is dereferenced at once for the notifier. After that the
// callbacks keep only a weak pointer to it.
ConnectNewDeviceScreen* makeConnectNewDeviceScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                   WindowServices window) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    ConnectNewDeviceViewModel::Dependencies deps;
    deps.notifier = std::shared_ptr<PairingCodeStateNotifier>(
        PairingCodeStateNotifier::ready(environment->vaultServices, environment->reporter));
    // Gives an index only for an open personal vault. A missing environment, no current vault and
    // a pro vault all give no value.
    deps.currentVaultIndex = [weak]() -> std::optional<std::int64_t> {
        auto held = weak.lock();
        const auto current = held ? held->roots->currentVault.value() : std::nullopt;
        if (!current || current->isPro) return std::nullopt;
        return current->index;
    };
    // With the environment gone, quitting has nothing left to undo through the story and completes
    // immediately.
    deps.storyQuit = [weak](const PairingCodeStateNotifier& notifier, QuitPairingFromInviterCallbacks cb) {
        auto held = weak.lock();
        return held ? PersoPairingStories::onQuitPairingFromInviter(std::move(held), notifier, std::move(cb))
                    : nothing();
    };
    deps.confirmCancel = [window] { return confirmPairingCancellation(window); };
    deps.errorToast = deviceErrorToast(window);
    deps.infoToast = [window](QString text) { window.toasts().info(text); };
    return new ConnectNewDeviceScreen(std::move(deps));
}

}  // namespace kelvaro
