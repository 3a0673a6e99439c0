/*
 * Declares the three pages as thin widgets: each holds a view model, which owns the state, and
 * pointers to the controls that _render updates from it. The view model and the controls belong to
 * Qt's parent tree, so the accessors hand out borrowed pointers that are valid while the page
 * lives.
 */
#pragma once
// The pages that set up a pro vault on this device: the company's set-up address, the user's
// professional e-mail, and the confirmation of this device with the e-mailed code.

#include "gui/frame/navigator.h"
#include "gui/pages/pro_setup/pro_setup_view_models.h"
#include "gui/pages/vault_creation/create_vault_scaffold.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

// First step: takes the address, typed or given by a link, and shows field faults apart from
// failed checks.
class CreateProVaultScreen final : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreateProVaultScreen(CreateProVaultViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    CreateProVaultViewModel& viewModel() { return *_viewModel; }
    QLineEdit* urlField() const { return _url; }
    QLabel* fieldErrorLabel() const { return _fieldError; }
    QLabel* errorLabel() const { return _error; }

private:
    void _render();
    // Created in the constructor as a child of the page and never replaced, so viewModel() can
    // dereference it.
    CreateProVaultViewModel* _viewModel;
    QLineEdit* _url;
    QLabel* _fieldError;
    QLabel* _error;
};

// Second step: the company's name is fixed at construction, while the e-mail and both error lines
// follow the state.
class ProVaultEmailSetupScreen final : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit ProVaultEmailSetupScreen(ProVaultEmailSetupViewModel::Dependencies dependencies,
                                      QWidget* parent = nullptr);
    ProVaultEmailSetupViewModel& viewModel() { return *_viewModel; }
    QLineEdit* emailField() const { return _email; }
    QLabel* fieldErrorLabel() const { return _fieldError; }
    QLabel* errorLabel() const { return _error; }

private:
    void _render();
    ProVaultEmailSetupViewModel* _viewModel;
    QLineEdit* _email;
    QLabel* _fieldError;
    QLabel* _error;
};

class EmailConfirmationScreen final : public Page {
    Q_OBJECT
public:
    explicit EmailConfirmationScreen(EmailConfirmationViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    EmailConfirmationViewModel& viewModel() { return *_viewModel; }
    QLineEdit* codeField() const { return _code; }
    QLabel* errorLabel() const { return _error; }
    QLabel* instruction() const { return _instruction; }
    QPushButton* validateButton() const { return _validate; }
    QPushButton* resendButton() const { return _resend; }

private:
    void _render();
    EmailConfirmationViewModel* _viewModel;
    QLabel* _bankName;
    QLabel* _email;
    QLabel* _instruction;
    QLineEdit* _code;
    QLabel* _error;
    QPushButton* _validate;
    QPushButton* _resend;
    // The last focus request acted on. It starts at 0 like the state's counter, so the first
    // render does not move the focus.
    int _focusRequests = 0;
};

}  // namespace kelvaro
