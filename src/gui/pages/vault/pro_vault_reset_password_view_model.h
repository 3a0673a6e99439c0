#pragma once
// The logic of the page that resets a forgotten pro master password: asking the company's
// server for a reset, then checking the code it e-mailed, choosing the new password and
// opening the vault.

#include "business_logic/stories/pro_vault/password_reset_stories.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

struct ProVaultResetPasswordState {
    QString code;
    // "This field is required" after "Verify code" on an empty field.
    std::optional<QString> codeError;
    bool operator==(const ProVaultResetPasswordState&) const = default;
};

class ProVaultResetPasswordViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::int64_t vaultIndex = 0;
        std::function<QCoro::Task<void>(std::int64_t, RequestMasterPasswordResetCallbacks)> storyRequest;
        std::function<QCoro::Task<void>(QString, std::int64_t, VerifyMasterPasswordResetCodeCallbacks)> storyVerify;
        // The new-password page, titled and requiring special characters; none when left.
        std::function<QCoro::Task<std::optional<QString>>()> chooseNewPassword;
        std::function<void()> popToRoot;
        std::function<void()> openVaultScreen;
        std::function<void(QString)> errorToast;
        std::function<void(QString)> successToast;
    };

    explicit ProVaultResetPasswordViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~ProVaultResetPasswordViewModel() override;

    const ProVaultResetPasswordState& state() const { return _state; }

    void onCodeChanged(const QString& code);
    QCoro::Task<void> onRequestReset();
    QCoro::Task<void> onVerify();

signals:
    void changed();

private:
    void _set(ProVaultResetPasswordState next);

    Dependencies _d;
    ProVaultResetPasswordState _state;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
