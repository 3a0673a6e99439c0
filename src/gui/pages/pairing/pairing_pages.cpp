/*
 * Ties the transfer-code pages and the biometry offer to one device and one window. The openers
 * make pages whose view-models receive plain functions: the story to run, the dialogs to ask
 * through, and the toasts and navigation from common. The functions given to the pages hold the
 * device weakly and lock it when called, while the openers in TransferCodePages own it. The
 * program's pages come through a shared weak slot, read at each use, so it may be filled after
 * transferCodePages has run. The navigator is asked for at each use too, and may be null.
 */
#include "gui/pages/pairing/pairing_pages.h"

#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/async.h"
#include "gui/frame/completion.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/master_password/password_dialog.h"
#include "gui/pages/pairing/onboard_biometry_view.h"
#include "gui/pages/pairing/pairing_screens.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace kelvaro {

namespace {

QCoro::Task<std::optional<QString>> askPassword(WindowServices window, QString message, PasswordCheck check) {
    auto* navigator = window.navigator();
    // Without a navigator there is no dialog host, so the answer is empty.
    if (!navigator) co_return std::nullopt;
    PasswordDialogRequest request;
    request.message = std::move(message);
    request.onCheckPassword = std::move(check);
    auto answer = showPasswordDialog(navigator->dialogs(), std::move(request));
    co_return co_await std::move(answer);
}

// The personal vault's rules: no special character required.
QCoro::Task<std::optional<QString>> chooseNewPassword(WindowServices window, std::weak_ptr<ProgramPages> weak) {
    // The frame keeps this strong reference until the answer comes, so the program's pages stay
    // alive while the user types the new password.
    auto pages = weak.lock();
    auto* navigator = window.navigator();
    if (!pages || !navigator) co_return std::nullopt;
    auto chosen = navigator->pushForResult<QString>(
        pages->createMasterPasswordScreen(qtTrId("forgotten_password_new_password"), false));
    co_return co_await std::move(chosen);
}

// The page is known once made: the model asks whether it is the one shown.
TransferCodeViewModel::Common common(const std::shared_ptr<DeviceEnvironment>& environment,
                                     const WindowServices& window,
                                     const std::shared_ptr<std::weak_ptr<ProgramPages>>& pages,
                                     const std::shared_ptr<QPointer<Page>>& page) {
    TransferCodeViewModel::Common c;
    c.isVaultNameTaken = [weak = std::weak_ptr<DeviceEnvironment>(environment)](const QString& name) {
        // With the device gone, no name counts as taken.
        const auto held = weak.lock();
        return held && held->vaultListOrchestrator->isVaultNameTaken(name);
    };
    c.errorToast = [window](QString text) { window.toasts().error(text); };
    c.successToast = [window](QString text) { window.toasts().success(text); };
    c.popToRoot = [window] {
        if (auto* navigator = window.navigator()) navigator->popToRoot();
    };
    c.back = [window] {
        if (auto* navigator = window.navigator()) navigator->pop();
    };
    c.openVaultScreen = [pages](VaultScreenOptions options) {
        if (auto held = pages->lock()) held->openVaultScreen(options);
    };
    // A queued call runs once control is back in the event loop. The pairing model uses it to open
    // the vault screen after the pop to the root has returned.
    c.afterFrame = [](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    c.isShown = [page, window] {
        // The pointer is null until remembered has stored the page, so the answer is false during
        // the page's constructor. QPointer turns null again once the page is deleted.
        auto* navigator = window.navigator();
        return *page && navigator && navigator->isCurrent(*page);
    };
    return c;
}

// The stories over a device that may be gone.
QCoro::Task<void> checkPairingCode(std::shared_ptr<DeviceEnvironment> environment, QString code, QString name,
                                   CheckPairingCodeCallbacks cb) {
    // With no device the task ends without calling back; the pairing model still clears its busy
    // state, since it does so after the await.
    if (!environment) co_return;
    auto run = PersoPairingStories::checkCode(std::move(environment), std::move(code), std::move(name), std::move(cb));
    co_await std::move(run);
}

QCoro::Task<void> submitRecoveryCode(std::shared_ptr<DeviceEnvironment> environment, QString code, QString name,
                                     SubmitPersoVaultRecoveryCodeCallbacks cb) {
    if (!environment) co_return;
    auto run =
        storySubmitPersoVaultRecoveryCode(std::move(environment), std::move(code), std::move(name), std::move(cb));
    co_await std::move(run);
}

QCoro::Task<void> submitPasswordForgottenCode(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                              std::int64_t vaultIndex, SubmitPersoPasswordForgottenCodeCallbacks cb) {
    if (!environment) co_return;
    auto run =
        storySubmitPersoPasswordForgottenCode(std::move(environment), std::move(code), vaultIndex, std::move(cb));
    co_await std::move(run);
}

QCoro::Task<void> enableBiometry(std::shared_ptr<DeviceEnvironment> environment,
                                 std::function<void(std::exception_ptr)> onError, std::function<void()> onSuccess) {
    if (!environment) co_return;
    // The parameter stays in this coroutine's frame, so the device lives until the set-up is done,
    // though the caller holds it weakly.
    auto enable = environment->biometryFlags->enableBiometryForCurrentVault(std::move(onError), std::move(onSuccess));
    co_await std::move(enable);
}

// Fills the slot that isShown reads, and returns the page for the opener to hand out.
template <typename P>
P* remembered(const std::shared_ptr<QPointer<Page>>& page, P* made) {
    *page = made;
    return made;
}

QCoro::Task<void> openPairingFromLink(WindowServices window, std::function<Page*(QString)> pairing, QUrl link) {
    auto handle = PersoPairingStories::handlePersoDevicePairingLink(std::move(link), [pairing, window](QString code) {
        auto* navigator = window.navigator();
        // The page is made with no parent, so it is made only when there is a navigator to push it
        // to.
        if (!navigator) return;
        navigator->push(pairing(std::move(code)));
    });
    co_await std::move(handle);
}

}  // namespace

// The returned function can be kept and called again, as each call builds fresh dependencies.
// Keeping it does not keep the device alive, and it does nothing once the device or the navigator
// is gone.
std::function<void()> biometryOnboarding(std::shared_ptr<DeviceEnvironment> environment, WindowServices window) {
    return [weak = std::weak_ptr<DeviceEnvironment>(environment), window] {
        auto* navigator = window.navigator();
        if (!navigator || weak.expired()) return;
        OnBoardBiometryViewModel::Dependencies d;
        d.enableBiometryForCurrentVault = [weak](std::function<void(std::exception_ptr)> onError,
                                                 std::function<void()> onSuccess) {
            return enableBiometry(weak.lock(), std::move(onError), std::move(onSuccess));
        };
        d.successToast = [window](QString text) { window.toasts().success(text); };
        d.errorToast = [window](QString text) { window.toasts().error(text); };
        // close and isShown are left unset here for the sheet to fill in. The task is not awaited,
        // so this returns while the sheet is still up.
        detach(showOnBoardBiometry(navigator->dialogs(), std::move(d)), QStringLiteral("OnBoardBiometryView"));
    };
}

TransferCodePages transferCodePages(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                    std::shared_ptr<std::weak_ptr<ProgramPages>> pages) {
    TransferCodePages made;
    made.pairing = [environment, window, pages](QString code) -> Page* {
        // A new slot for each page made: two pairing pages open at once each ask about themselves.
        auto page = std::make_shared<QPointer<Page>>();
        VaultPairingViewModel::Dependencies d;
        d.common = common(environment, window, pages, page);
        // A plain lambda that calls a named coroutine. Were it a coroutine itself, its captures
        // would live only as long as the lambda, not as long as the run; the arguments of the
        // named one are kept in its frame.
        d.checkCode = [weak = std::weak_ptr<DeviceEnvironment>(environment)](QString code, QString name,
                                                                             CheckPairingCodeCallbacks cb) {
            return checkPairingCode(weak.lock(), std::move(code), std::move(name), std::move(cb));
        };
        d.askPassword = [window](QString message, PasswordCheck check) {
            return askPassword(window, std::move(message), std::move(check));
        };
        return remembered(page, new VaultPairingScreen(std::move(d), std::move(code)));
    };
    made.recover = [environment, window, pages]() -> Page* {
        auto page = std::make_shared<QPointer<Page>>();
        RecoverVaultViewModel::Dependencies d;
        d.common = common(environment, window, pages, page);
        d.submitCode = [weak = std::weak_ptr<DeviceEnvironment>(environment)](
                           QString code, QString name, SubmitPersoVaultRecoveryCodeCallbacks cb) {
            return submitRecoveryCode(weak.lock(), std::move(code), std::move(name), std::move(cb));
        };
        d.askPassword = [window](QString message, PasswordCheck check) {
            return askPassword(window, std::move(message), std::move(check));
        };
        return remembered(page, new RecoverVaultScreen(std::move(d)));
    };
    made.forgottenPassword = [environment, window, pages](std::int64_t vaultIndex) -> Page* {
        auto page = std::make_shared<QPointer<Page>>();
        ForgottenPasswordViewModel::Dependencies d;
        d.common = common(environment, window, pages, page);
        d.vaultIndex = vaultIndex;
        d.submitCode = [weak = std::weak_ptr<DeviceEnvironment>(environment)](
                           QString code, std::int64_t index, SubmitPersoPasswordForgottenCodeCallbacks cb) {
            return submitPasswordForgottenCode(weak.lock(), std::move(code), index, std::move(cb));
        };
        d.chooseNewPassword = [window, pages] { return chooseNewPassword(window, *pages); };
        return remembered(page, new ForgottenPasswordScreen(std::move(d)));
    };
    // Copies made.pairing, so it must stay after that assignment: an earlier copy would be an
    // empty function, which throws when called.
    made.devicePairingLink = [window, pairing = made.pairing](QUrl link) {
        return openPairingFromLink(window, pairing, std::move(link));
    };
    return made;
}

}  // namespace kelvaro
