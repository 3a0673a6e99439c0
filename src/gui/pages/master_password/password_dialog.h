#pragma once
// The master-password dialog: the vault's lines or the message as title, the password field
// with the check's outcome under it, the retry countdown while tries are blocked, "Forgotten
// password" when offered, "Cancel" and "Continue". One is shown at a time; the program can close
// it before bringing a vault to the screen.

#include "foundation/clock.h"
#include "gui/dialogs/alert_frame.h"
#include "gui/pages/master_password/password_dialog_view_model.h"

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvaro {

class NextRetryTimer;
class PasswordField;

class PasswordDialog final : public AlertDialog<QString> {
    Q_OBJECT
public:
    // The clock and timers run the countdown of a blocked try (the system's when none).
    explicit PasswordDialog(PasswordDialogRequest request, QWidget* parent = nullptr,
                            std::shared_ptr<const Clock> clock = nullptr, TimerFactory* timers = nullptr);

    PasswordDialogViewModel& viewModel() { return *_viewModel; }
    PasswordField* passwordField() const { return _password; }
    QPushButton* continueButton() const { return _continue; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* forgottenButton() const { return _forgotten; }
    // The text under the field, "" when none.
    QString errorText() const;
    // The countdown while tries are blocked, null otherwise.
    NextRetryTimer* countdown() const { return _countdown; }

private:
    void _buildTitle();
    void _buildPassword();
    void _buildButtons();
    void _wire();
    void _submit();
    void _render();
    void _onRefused();

    PasswordDialogViewModel* _viewModel;
    PasswordField* _password;
    QLabel* _error;
    QPushButton* _forgotten = nullptr;
    QPushButton* _cancel;
    QPushButton* _continue;
    NextRetryTimer* _countdown = nullptr;
    std::optional<DateTime> _countdownDate;
    QVBoxLayout* _countdownSlot;
    std::shared_ptr<const Clock> _clock;
    TimerFactory* _timers;
};

// The time left before a new try: 2'5" or 42".
QString retryDelayText(const CheckPasswordTemporized& temporized, const DateTime& now);

// Shows the dialog over the host and completes with the accepted password, or with nothing when
// it closes otherwise.
QCoro::Task<std::optional<QString>> showPasswordDialog(DialogHost& host, PasswordDialogRequest request);
// Closes the dialog the host last showed with nothing, when it is still open and no button of its
// own has closed it; otherwise does nothing.
void closePasswordDialogIfShown(const DialogHost& host);
// The host showed a dialog and no button of its own has closed it yet.
bool isPasswordDialogShown(const DialogHost& host);

}  // namespace kelvaro
