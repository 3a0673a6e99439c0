/*
 * Fills the port structs through which the settings pages reach stories, states and the window, so
 * the pages depend on functions and state pointers alone. Each factory copies shared pointers and
 * window services out of its wiring and captures them by value, so the lambdas still work after
 * the wiring is gone. Ports that need the window's navigator look it up on each call and do
 * nothing, or answer none or false, when there isn't one. State pointers in the ports are raw, so
 * the shared pointers captured beside them matter for lifetime as well as for calls.
 */
#include "gui/pages/settings/settings_wiring.h"

#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/flags/master_password_flags.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/app/app_rating.h"
#include "business_logic/stories/app/app_update_stories.h"
#include "business_logic/stories/app/support_stories.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/session/session_stories.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/dialogs/pdf_view.h"
#include "gui/frame/file_dialog.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/settings/settings_dialogs.h"
#include "gui/pages/settings/vault_password.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/support/support_dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace kelvaro {

namespace {

// The host is looked up at the moment of use instead of being stored, because a window may have no
// navigator. Callers must test the result for null before they dereference it.
DialogHost* settingsDialogs(const WindowServices& window) {
    auto* navigator = window.navigator();
    return navigator ? &navigator->dialogs() : nullptr;
}

}  // namespace

// The arguments are taken by value so that the coroutine's frame owns them while it is suspended;
// references could dangle by the time it resumes.
QCoro::Task<std::optional<QString>> chooseExportSavePath(WindowServices window, QString title, QString fileName,
                                                         QString extension) {
    auto* navigator = window.navigator();
    if (!navigator) co_return std::nullopt;
    // The dialog is a child of the navigator's window and can be destroyed along with it; the
    // QPointer then turns null instead of dangling.
    QPointer<QFileDialog> dialog = new QFileDialog(navigator->window(), title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // For the extension "csv" the filter is "*.csv", and the default suffix turns a typed "report"
    // into "report.csv".
    dialog->setNameFilter(QStringLiteral("*.") + extension);
    dialog->setDefaultSuffix(extension);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Set after the directory, so that a bare file name is proposed inside the documents folder.
    dialog->selectFile(fileName);
    co_return co_await chosenFile(dialog);
}

VaultSettingsPorts vaultSettingsPorts(const VaultSettingsWiring& wiring) {
    auto env = wiring.environment;
    auto clipboard = wiring.secureClipboard;
    const WindowServices window = wiring.window;
    // The ports keep the addresses of this object's members, not copies, so a page reads the
    // current values through them.
    AutolockDelayStates& delays = *env->autolockDelayStates;
    VaultSettingsPorts ports;
    ports.currentVault = [env] { return env->roots->currentVault.value(); };
    ports.vaultName = [env] { return env->vaultListStates->currentVaultNameState.value(); };
    ports.autolockDelay = &delays.autolockDelayNotifier;
    ports.autolockMaxDelay = &delays.autolockMaxDelayNotifier;
    ports.autolockWithSession = &delays.shouldAutolockWithSessionState;
    ports.secureClipboard = &clipboard->shouldUseSecureClipboardState();
    // A watch entry subscribes the given redraw function to one state and passes on what subscribe
    // returns. Nothing is subscribed while the ports are being built; that happens when the entry
    // is called.
    ports.watch.push_back([env](std::function<void()> redraw) { return env->roots->currentVault.subscribe(redraw); });
    ports.watch.push_back(
        [env](std::function<void()> redraw) { return env->vaultListStates->currentVaultNameState.subscribe(redraw); });
    ports.setAutolockDelay = [env](std::int64_t seconds) { return storySetAutolockDelay(env, seconds); };
    ports.setAutolockWithSession = [env](bool value) { return storySetShouldAutolockWithSession(env, value); };
    ports.setSecureClipboard = [clipboard](bool value) { return clipboard->changePref(value); };
    ports.isVaultNameTaken = [env](const QString& name) { return env->vaultListOrchestrator->isVaultNameTaken(name); };
    ports.renameVault = [env](QString name, std::int64_t index, RenamePersoVaultCallbacks cb) {
        return storyRenamePersoVault(env, std::move(name), index, std::move(cb));
    };
    ports.exportVault = [env](QString title, ExportVaultCallbacks cb) {
        return storyExportVault(env, std::move(title), std::move(cb));
    };
    ports.deleteVault = [env](DeleteUnlockedVaultCallbacks cb) { return storyDeleteUnlockedVault(env, std::move(cb)); };
    // The captures of a lambda coroutine live in the lambda object, not in the coroutine's frame.
    // That is why window is read before the first co_await here and in the dialog ports below: a
    // read after a suspension would need the ports to exist still. Parameters such as current and
    // validator are moved into the frame and don't have this limit.
    ports.askNewName = [window](QString current, TextValidator validator) -> QCoro::Task<std::optional<QString>> {
        auto* host = settingsDialogs(window);
        if (!host) co_return std::nullopt;
        co_return co_await showTextEditionDialog(
            *host, [] { return qtTrId("settings_rename_label"); }, std::move(current), std::move(validator));
    };
    // Without a dialog host the answer is false, so a question that could not be shown never
    // counts as a confirmation.
    ports.confirmDeletion = [window](bool isPro) -> QCoro::Task<bool> {
        auto* host = settingsDialogs(window);
        if (!host) co_return false;
        co_return co_await showDeletionConfirmationDialog(
            *host, [isPro] { return qtTrId(isPro ? "vault_list_delete_pro_text" : "vault_list_delete_perso_text"); },
            TextFn([] { return qtTrId("vault_list_delete_perso_title"); }));
    };
    ports.chooseExportFormat = [window]() -> QCoro::Task<std::optional<ExportFormat>> {
        auto* host = settingsDialogs(window);
        if (!host) co_return std::nullopt;
        co_return co_await showExportFormatDialog(*host);
    };
    ports.chooseSavePath = [window](QString title, QString fileName, QString extension) {
        return chooseExportSavePath(window, std::move(title), std::move(fileName), std::move(extension));
    };
    // With no host the task simply completes, and the caller can't tell this from a message that
    // was shown and closed.
    ports.showExportNotAllowed = [window]() -> QCoro::Task<void> {
        if (auto* host = settingsDialogs(window)) co_await showExportNotAllowedDialog(*host);
    };
    ports.openVaultPassword = wiring.openVaultPassword;
    ports.popToRoot = [window] {
        if (auto* navigator = window.navigator()) navigator->popToRoot();
    };
    ports.successToast = [window](QString text) { window.toasts().success(text); };
    ports.errorToast = [window](QString text) { window.toasts().error(text); };
    ports.infoToast = [window](QString text) { window.toasts().info(text); };
    return ports;
}

GlobalSettingsPorts globalSettingsPorts(const GlobalSettingsWiring& wiring) {
    const WindowServices window = wiring.window;
    GlobalSettingsPorts ports;
    // Both are needed: with the flag set but no rating object this is false, in step with
    // openStore, which is then left at its default.
    ports.canRateApp = wiring.canRateApp && wiring.rating;
    if (auto rating = wiring.rating) ports.openStore = [rating] { return rating->storyOpenStore(); };
    // Without a capture object the three ports set in this block keep their defaults, so a user of
    // the ports has to test for them before use.
    if (auto capture = wiring.screenCapture) {
        ports.preventScreenCapture = &capture->preventScreenCaptureState();
        // The lambda shares ownership of capture, which also keeps the state pointed to by
        // preventScreenCapture alive as long as this port is.
        ports.setPreventScreenCapture = [capture](bool prevent, std::optional<std::chrono::seconds> duration,
                                                  std::function<void()> onAllowed, std::function<void()> onPrevented) {
            return capture->setPreventScreenCapture(prevent, duration, std::move(onAllowed), std::move(onPrevented));
        };
        ports.askAllowDuration = [window]() -> QCoro::Task<std::optional<std::chrono::seconds>> {
            auto* host = settingsDialogs(window);
            if (!host) co_return std::nullopt;
            co_return co_await showScreenCaptureDurationDialog(*host);
        };
    }
    // The support object is optional too; without it neither the dialog port nor the release notes
    // port is set.
    if (auto support = wiring.support) {
        ports.showSupportInfoDialog = [support, window] {
            if (auto* host = settingsDialogs(window)) showSupportInfoDialog(*host, support, window);
        };
        ports.openReleaseNotes = [support] { support->storyOpenReleaseNotes(); };
    }
    ports.isStoreApp = wiring.isStoreApp;
    if (auto updates = wiring.updates) ports.doUpdate = [updates] { return updates->doUpdate(); };
    ports.openPrivacyPolicy = [window] {
        // This calls the free function openPrivacyPolicy, not the port of the same name, so there
        // is no recursion.
        if (auto* navigator = window.navigator()) openPrivacyPolicy(*navigator);
    };
    ports.openTermsOfService = [window] {
        if (auto* navigator = window.navigator()) openTOS(*navigator);
    };
    ports.appVersion = wiring.appVersion;
    ports.infoToast = [window](QString text) { window.toasts().info(text); };
    return ports;
}

VaultPassword* makeVaultPasswordScreen(const VaultPasswordWiring& wiring) {
    auto env = wiring.environment;
    const WindowServices window = wiring.window;
    // isShown has to ask about the page, but the page is built from the ports and doesn't exist
    // yet. The lambda therefore shares this holder, which is empty now and filled once the page is
    // made. The QPointer inside turns null when the page is destroyed, so an action that ends
    // later gets false rather than a dangling pointer.
    auto screen = std::make_shared<QPointer<VaultPassword>>();
    VaultPasswordPorts ports;
    ports.currentVault = [env] { return env->roots->currentVault.value(); };
    ports.hasPassword = [env](const CurrentVault& vault) { return env->masterPasswordFlags->hasPassword(vault); };
    ports.biometryEnabled = &env->biometryFlags->biometryEnabledForCurrentVaultState;
    ports.devicesWithDifferentPassword = &env->masterPasswordFlags->devicesWithDifferentMasterPasswordState;
    ports.watch.push_back([env](std::function<void()> redraw) { return env->roots->currentVault.subscribe(redraw); });
    ports.biometryAvailable = [env] { return env->biometryFlags->biometryAvailable(); };
    ports.definePassword = wiring.definePassword;
    // Two coroutines are nested here: the story receives ask, and a call of ask with a password
    // check opens the password dialog and gives its answer, or none without a host. The texts are
    // translated when the request is made, so they follow the language of that moment.
    ports.authenticate = [env, window]() -> QCoro::Task<bool> {
        AskCheckedPassword ask = [window](PasswordCheck check) -> QCoro::Task<std::optional<QString>> {
            auto* host = settingsDialogs(window);
            if (!host) co_return std::nullopt;
            PasswordDialogRequest request;
            request.message = qtTrId("vault_password_prompt");
            request.onCheckPassword = std::move(check);
            co_return co_await showUnlockPasswordDialog(*host, std::move(request));
        };
        // ask is a local of this coroutine, so it lives in the frame and outlasts the awaited
        // story.
        co_return co_await storyAuthenticateToUpdateMasterPassword(env, qtTrId("dialog_cancel"),
                                                                   qtTrId("vault_password_auth_reason"), ask);
    };
    ports.confirmRemoval = [window]() -> QCoro::Task<bool> {
        auto* host = settingsDialogs(window);
        if (!host) co_return false;
        co_return co_await showPasswordRemovalConfirmation(*host);
    };
    ports.removePassword = [env](RemoveMasterPasswordCallbacks cb) {
        return storyRemoveMasterPassword(env, std::move(cb));
    };
    ports.enableBiometry = [env](std::function<void(std::exception_ptr)> onError, std::function<void()> onSuccess) {
        return env->biometryFlags->enableBiometryForCurrentVault(std::move(onError), std::move(onSuccess));
    };
    ports.disableBiometry = [env](std::function<void(std::exception_ptr)> onError, std::function<void()> onSuccess) {
        return env->biometryFlags->disableBiometryForCurrentVault(std::move(onError), std::move(onSuccess));
    };
    // True only while the page exists, has a navigator and is that navigator's current page.
    ports.isShown = [screen] {
        auto* navigator = *screen ? (*screen)->navigator() : nullptr;
        return navigator && navigator->isCurrent(*screen);
    };
    ports.successToast = [window](QString text) { window.toasts().success(text); };
    ports.errorToast = [window](QString text) { window.toasts().error(text); };
    // The ports are moved away here, so each one must be set above this line. While the
    // constructor runs the holder is still empty and isShown answers false.
    auto* page = new VaultPassword(std::move(ports), wiring.forgottenPasswordBlock);
    *screen = page;
    return page;
}

}  // namespace kelvaro
