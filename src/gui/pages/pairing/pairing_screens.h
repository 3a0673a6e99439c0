#pragma once
// The pages that take a one-time transfer code: pairing with a vault of another device and
// restoring a vault from a trusted contact's backup (in the creation frame), and replacing a
// forgotten master password (a plain page).

#include "gui/frame/navigator.h"
#include "gui/pages/pairing/pairing_view_models.h"
#include "gui/pages/vault_creation/create_vault_scaffold.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

class PhysicalDataTransferCodeInput;

// The vault-name field of the creation pages, with its message under it.
struct VaultNameField {
    QLineEdit* field;
    QLabel* error;
};

class VaultPairingScreen final : public CreateVaultScaffold {
    Q_OBJECT
public:
    VaultPairingScreen(VaultPairingViewModel::Dependencies dependencies, QString code, QWidget* parent = nullptr);

    VaultPairingViewModel& viewModel() { return *_viewModel; }
    QLineEdit* nameField() const { return _name.field; }
    QLabel* nameError() const { return _name.error; }
    PhysicalDataTransferCodeInput* codeInput() const { return _code; }

private:
    void _render();

    VaultPairingViewModel* _viewModel;
    VaultNameField _name;
    PhysicalDataTransferCodeInput* _code;
};

class RecoverVaultScreen final : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit RecoverVaultScreen(RecoverVaultViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    RecoverVaultViewModel& viewModel() { return *_viewModel; }
    QLineEdit* nameField() const { return _name.field; }
    QLabel* nameError() const { return _name.error; }
    PhysicalDataTransferCodeInput* codeInput() const { return _code; }

private:
    void _render();

    RecoverVaultViewModel* _viewModel;
    VaultNameField _name;
    PhysicalDataTransferCodeInput* _code;
};

class ForgottenPasswordScreen final : public Page {
    Q_OBJECT
public:
    explicit ForgottenPasswordScreen(ForgottenPasswordViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    ForgottenPasswordViewModel& viewModel() { return *_viewModel; }
    PhysicalDataTransferCodeInput* codeInput() const { return _code; }
    QPushButton* validateButton() const { return _validate; }

private:
    void _render();

    ForgottenPasswordViewModel* _viewModel;
    PhysicalDataTransferCodeInput* _code;
    QPushButton* _validate;
};

}  // namespace kelvaro
