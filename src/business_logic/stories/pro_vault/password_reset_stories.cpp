/*
 * Runs the two steps a user takes to reset a master password: requesting the reset, then redeeming
 * a code and choosing a new password. Each story wraps a coroutine body in runStory, and the body
 * looks the vault up by index when it runs. The verifying body has the vault hold the old password
 * from the backup, asks for the new one, then lets the vault open and upload under it. That old
 * password must not stay behind in a locked vault, so it is cleared both when no new password is
 * given and when the story fails.
 */
#include "business_logic/stories/pro_vault/password_reset_stories.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/error_reporting.h"
#include "foundation/report_to.h"

#include <stdexcept>

namespace kelvaro {

namespace {

const QString kRequestStory = QStringLiteral("storyRequestMasterPasswordReset");
const QString kVerifyStory = QStringLiteral("storyVerifyMasterPasswordResetCode");

// Never returns null: an environment that is gone and an unknown index both end in the same
// logic_error.
std::shared_ptr<ProVaultOrchestrator> vaultOf(const std::weak_ptr<DeviceEnvironment>& weak, std::int64_t index) {
    auto environment = weak.lock();
    auto vault = environment ? proVaultOrchestrator(*environment, index) : nullptr;
    if (!vault) throw std::logic_error("no pro vault has that index");
    return vault;
}

QCoro::Task<void> requestBody(StoryScope& scope, std::weak_ptr<DeviceEnvironment> environment, std::int64_t index,
                              RequestMasterPasswordResetCallbacks callbacks) {
    auto vault = vaultOf(environment, index);
    const PasswordResetRequestStatus status = co_await vault->password().requestPasswordReset();
    scope.finish();
    // The story is finished before a callback runs. A status without a case calls nothing, and
    // unset callbacks are skipped.
    switch (status) {
        case PasswordResetRequestStatus::mailSent:
            if (callbacks.onMailSent) callbacks.onMailSent();
            break;
        case PasswordResetRequestStatus::pendingAdminCheck:
            if (callbacks.onPendingAdminCheck) callbacks.onPendingAdminCheck();
            break;
    }
}

QCoro::Task<void> verifyBody(StoryScope& scope, std::weak_ptr<DeviceEnvironment> weak, QString code, std::int64_t index,
                             VerifyMasterPasswordResetCodeCallbacks callbacks) {
    auto vault = vaultOf(weak, index);
    co_await vault->password().verifyResetToken(std::move(code));
    // The loader is hidden while the user is asked and shown again once there is a password to
    // work with.
    scope.hideLoader();
    std::optional<QString> password;
    // With no callback set, the password stays empty and the story ends as if the user had given
    // none.
    if (callbacks.askNewPassword) {
        auto asked = callbacks.askNewPassword();
        password = co_await std::move(asked);
    }
    if (!password) {
        // No unlock follows: the password taken from the backup is not kept.
        vault->password().clearHeldPassword();
        co_return;
    }
    scope.showLoader();
    const auto nonFatal = co_await vault->password().updateMasterPasswordFromLockedVault(*password);
    password->fill(QChar(u'\0'));
    // These failures did not stop the reset, so they are only reported and the success path
    // continues. The environment is locked for each one and the report is skipped if it is gone.
    for (const auto& error : nonFatal)
        if (auto environment = weak.lock()) reportTo(*environment->reporter, kVerifyStory, error);
    scope.finish();
    if (callbacks.onSuccess) callbacks.onSuccess();
    // The vault becomes current between the two callbacks: onSuccess runs before the change,
    // onOpened after it.
    if (auto environment = weak.lock()) environment->roots->currentVault.setValue(CurrentVault{index, true});
    if (callbacks.onOpened) callbacks.onOpened();
}

}  // namespace

QCoro::Task<void> storyRequestMasterPasswordReset(std::shared_ptr<DeviceEnvironment> environment,
                                                  std::int64_t vaultIndex,
                                                  RequestMasterPasswordResetCallbacks callbacks) {
    // The body captures only a weak pointer, so it does not itself keep the environment alive.
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    auto onError = callbacks.onError;
    StoryBody body = [weak, vaultIndex, callbacks](StoryScope& scope) {
        return requestBody(scope, weak, vaultIndex, callbacks);
    };
    co_await runStory(StoryOptions{.name = kRequestStory, .callBackBeforeReport = true, .environment = environment},
                      std::move(body), std::move(onError));
}

QCoro::Task<void> storyVerifyMasterPasswordResetCode(std::shared_ptr<DeviceEnvironment> environment, QString resetCode,
                                                     std::int64_t vaultIndex,
                                                     VerifyMasterPasswordResetCodeCallbacks callbacks) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    auto onError = callbacks.onError;
    StoryBody body = [weak, resetCode, vaultIndex, callbacks](StoryScope& scope) {
        return verifyBody(scope, weak, resetCode, vaultIndex, callbacks);
    };
    const bool ended =
        co_await runStory(StoryOptions{.name = kVerifyStory, .callBackBeforeReport = true, .environment = environment},
                          std::move(body), std::move(onError));
    // A failure before the unlock leaves no password of the backup behind.
    if (!ended) {
        // If the failure came after the vault opened, clearHeldPassword does nothing and the open
        // vault keeps its password.
        if (auto vault = proVaultOrchestrator(*environment, vaultIndex)) vault->password().clearHeldPassword();
    }
}

}  // namespace kelvaro
