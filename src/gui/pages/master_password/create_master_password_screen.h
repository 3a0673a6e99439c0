#pragma once
// The page on which the user chooses a new master password; it leaves with the password, or
// with nothing when the user goes back.

#include "gui/frame/navigator.h"
#include "gui/pages/master_password/create_master_password_view_model.h"

#include "foundation/clock.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class ErrorPasswordMessage;
class MasterPasswordStrengthWidget;
class PasswordField;

class CreateMasterPasswordScreen final : public Page {
    Q_OBJECT
public:
    // The view-model's close is set by the page: it leaves the page with the password.
    CreateMasterPasswordScreen(CreateMasterPasswordViewModel::Dependencies dependencies,
                               TimerFactory* timers = &qtTimerFactory(), QWidget* parent = nullptr);

    CreateMasterPasswordViewModel& viewModel() { return *_viewModel; }
    PasswordField* passwordField() const { return _password; }
    PasswordField* repeatField() const { return _repeat; }
    QPushButton* submitButton() const { return _submit; }
    QToolButton* regenerateButton() const { return _regenerate; }
    QLabel* proposalLabel() const { return _proposal; }
    QLabel* passwordErrorLabel() const { return _passwordError; }
    MasterPasswordStrengthWidget* strengthWidget() const { return _strength; }

    // The lines of rules under the password field whose room is kept while none shows.
    static int reservedRuleLines(bool requireSpecialCharacters);
    QWidget* mismatchMessage() const;

    // The dependencies of the current language.
    static void applyLanguage(CreateMasterPasswordViewModel::Dependencies& dependencies);

private:
    void _buildProposal(QVBoxLayout* column, QWidget* body);
    void _buildPasswordFields(QVBoxLayout* column, QWidget* body, TimerFactory* timers);
    void _wire();
    void _render();

    CreateMasterPasswordViewModel* _viewModel;
    QToolButton* _regenerate;
    QLabel* _proposal;
    PasswordField* _password;
    QLabel* _passwordError;
    PasswordField* _repeat;
    ErrorPasswordMessage* _mismatch;
    MasterPasswordStrengthWidget* _strength;
    QPushButton* _submit;
};

}  // namespace kelvaro
