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

QCoro::Task<std::optional<QString>> askPassword(QString message, PasswordCheck check) {
    auto* navigator = Navigator::key();
    if (!navigator) co_return std::nullopt;
    PasswordDialogRequest request;
    request.message = std::move(message);
    request.onCheckPassword = std::move(check);
    auto answer = showPasswordDialog(navigator->dialogs(), std::move(request));
    co_return co_await std::move(answer);
}

// The personal vault's rules: no special character required.
QCoro::Task<std::optional<QString>> chooseNewPassword(std::weak_ptr<ProgramPages> weak) {
    auto pages = weak.lock();
    auto* navigator = Navigator::key();
    if (!pages || !navigator) co_return std::nullopt;
    auto chosen = navigator->pushForResult<QString>(
        pages->createMasterPasswordScreen(qtTrId("forgotten_password_new_password"), false));
    co_return co_await std::move(chosen);
}

// The page is known once made: the model asks whether it is the one shown.
TransferCodeViewModel::Common common(const std::shared_ptr<DeviceEnvironment>& environment,
                                     const std::shared_ptr<std::weak_ptr<ProgramPages>>& pages,
                                     const std::shared_ptr<QPointer<Page>>& page) {
    TransferCodeViewModel::Common c;
    c.isVaultNameTaken = [weak = std::weak_ptr<DeviceEnvironment>(environment)](const QString& name) {
        const auto held = weak.lock();
        return held && held->vaultList->isVaultNameTaken(name);
    };
    c.errorToast = [](QString text) { KelvaroNotifications::error(text); };
    c.successToast = [](QString text) { KelvaroNotifications::success(text); };
    c.popToRoot = [] {
        if (auto* navigator = Navigator::key()) navigator->popToRoot();
    };
    c.back = [] {
        if (auto* navigator = Navigator::key()) navigator->pop();
    };
    c.openVaultScreen = [pages](VaultScreenOptions options) {
        if (auto held = pages->lock()) held->openVaultScreen(options);
    };
    c.afterFrame = [](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    c.isShown = [page] {
        auto* navigator = Navigator::key();
        return *page && navigator && navigator->isCurrent(*page);
    };
    return c;
}

// The stories over a device that may be gone.
QCoro::Task<void> checkPairingCode(std::shared_ptr<DeviceEnvironment> environment, QString code, QString name,
                                   CheckPairingCodeCallbacks cb) {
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
    auto enable = environment->biometryFlags->enableBiometryForCurrentVault(std::move(onError), std::move(onSuccess));
    co_await std::move(enable);
}

template <typename P>
P* remembered(const std::shared_ptr<QPointer<Page>>& page, P* made) {
    *page = made;
    return made;
}

QCoro::Task<void> openPairingFromLink(std::function<Page*(QString)> pairing, QUrl link) {
    auto handle = PersoPairingStories::handlePersoDevicePairingLink(std::move(link), [pairing](QString code) {
        auto* navigator = Navigator::key();
        if (!navigator) return;
        navigator->push(pairing(std::move(code)));
    });
    co_await std::move(handle);
}

}  // namespace

std::function<void()> biometryOnboarding(std::shared_ptr<DeviceEnvironment> environment) {
    return [weak = std::weak_ptr<DeviceEnvironment>(environment)] {
        auto* navigator = Navigator::key();
        if (!navigator || weak.expired()) return;
        OnBoardBiometryViewModel::Dependencies d;
        d.enableBiometryForCurrentVault = [weak](std::function<void(std::exception_ptr)> onError,
                                                 std::function<void()> onSuccess) {
            return enableBiometry(weak.lock(), std::move(onError), std::move(onSuccess));
        };
        d.successToast = [](QString text) { KelvaroNotifications::success(text); };
        d.errorToast = [](QString text) { KelvaroNotifications::error(text); };
        detach(showOnBoardBiometry(navigator->dialogs(), std::move(d)), QStringLiteral("OnBoardBiometryView"));
    };
}

TransferCodePages transferCodePages(std::shared_ptr<DeviceEnvironment> environment,
                                    std::shared_ptr<std::weak_ptr<ProgramPages>> pages) {
    TransferCodePages made;
    made.pairing = [environment, pages](QString code) -> Page* {
        auto page = std::make_shared<QPointer<Page>>();
        VaultPairingViewModel::Dependencies d;
        d.common = common(environment, pages, page);
        d.checkCode = [weak = std::weak_ptr<DeviceEnvironment>(environment)](QString code, QString name,
                                                                             CheckPairingCodeCallbacks cb) {
            return checkPairingCode(weak.lock(), std::move(code), std::move(name), std::move(cb));
        };
        d.askPassword = askPassword;
        return remembered(page, new VaultPairingScreen(std::move(d), std::move(code)));
    };
    made.recover = [environment, pages]() -> Page* {
        auto page = std::make_shared<QPointer<Page>>();
        RecoverVaultViewModel::Dependencies d;
        d.common = common(environment, pages, page);
        d.submitCode = [weak = std::weak_ptr<DeviceEnvironment>(environment)](
                           QString code, QString name, SubmitPersoVaultRecoveryCodeCallbacks cb) {
            return submitRecoveryCode(weak.lock(), std::move(code), std::move(name), std::move(cb));
        };
        d.askPassword = askPassword;
        return remembered(page, new RecoverVaultScreen(std::move(d)));
    };
    made.forgottenPassword = [environment, pages](std::int64_t vaultIndex) -> Page* {
        auto page = std::make_shared<QPointer<Page>>();
        ForgottenPasswordViewModel::Dependencies d;
        d.common = common(environment, pages, page);
        d.vaultIndex = vaultIndex;
        d.submitCode = [weak = std::weak_ptr<DeviceEnvironment>(environment)](
                           QString code, std::int64_t index, SubmitPersoPasswordForgottenCodeCallbacks cb) {
            return submitPasswordForgottenCode(weak.lock(), std::move(code), index, std::move(cb));
        };
        d.chooseNewPassword = [pages] { return chooseNewPassword(*pages); };
        return remembered(page, new ForgottenPasswordScreen(std::move(d)));
    };
    made.devicePairingLink = [pairing = made.pairing](QUrl link) {
        return openPairingFromLink(pairing, std::move(link));
    };
    return made;
}

}  // namespace kelvaro
