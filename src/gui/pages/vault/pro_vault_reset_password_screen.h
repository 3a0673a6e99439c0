#pragma once
// The page of a pro vault's forgotten master password: ask for a reset, then type the code the
// company's server e-mailed.

#include "gui/frame/navigator.h"
#include "gui/frame/window_services.h"
#include "gui/pages/vault/pro_vault_reset_password_view_model.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

class DeviceEnvironment;

class ProVaultResetPasswordScreen final : public Page {
    Q_OBJECT
public:
    explicit ProVaultResetPasswordScreen(ProVaultResetPasswordViewModel::Dependencies dependencies,
                                         QWidget* parent = nullptr);

    ProVaultResetPasswordViewModel& viewModel() { return *_viewModel; }
    QPushButton* requestButton() const { return _request; }
    QLineEdit* codeField() const { return _code; }
    QLabel* codeError() const { return _error; }
    QPushButton* verifyButton() const { return _verify; }

private:
    void _render();

    ProVaultResetPasswordViewModel* _viewModel;
    QPushButton* _request;
    QLineEdit* _code;
    QLabel* _error;
    QPushButton* _verify;
};

// What the page reaches beyond the device's stories.
struct ProVaultResetPasswordPorts {
    WindowServices window;
    std::function<QCoro::Task<std::optional<QString>>()> chooseNewPassword;
    std::function<void()> openVaultScreen;
};

// The page for the device's pro vault at that index.
ProVaultResetPasswordScreen* makeProVaultResetPasswordScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                             std::int64_t vaultIndex, ProVaultResetPasswordPorts ports);

}  // namespace kelvaro
