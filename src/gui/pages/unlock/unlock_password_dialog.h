#pragma once
// The master-password prompt of an unlock: the vault's lines as title, the message, the
// password field, the check's outcome under it, and "Forgotten password" when offered. It
// closes with the password only once the check accepts it.

#include "foundation/clock.h"
#include "gui/dialogs/alert_frame.h"
#include "gui/pages/unlock/select_vault_to_unlock.h"

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvaro {

class NextRetryTimer;
class PasswordField;

class UnlockPasswordDialog final : public AlertDialog<QString> {
    Q_OBJECT
public:
    // The clock and timers run the countdown of a blocked try (the system's when none).
    explicit UnlockPasswordDialog(PasswordDialogRequest request, QWidget* parent = nullptr,
                                  std::shared_ptr<const Clock> clock = nullptr, TimerFactory* timers = nullptr);

    PasswordField* passwordField() const { return _password; }
    QPushButton* continueButton() const { return _continue; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* forgottenButton() const { return _forgotten; }
    // The text under the field, "" when none.
    QString errorText() const;
    // The countdown while tries are blocked, null otherwise.
    NextRetryTimer* countdown() const { return _countdown; }

private:
    QCoro::Task<void> _submit();
    void _showError(std::optional<QString> text);
    void _setRetryDate(std::optional<DateTime> until);

    PasswordDialogRequest _request;
    PasswordField* _password;
    QLabel* _error;
    QPushButton* _forgotten = nullptr;
    QPushButton* _cancel;
    QPushButton* _continue;
    NextRetryTimer* _countdown = nullptr;
    QVBoxLayout* _countdownSlot;
    std::shared_ptr<const Clock> _clock;
    TimerFactory* _timers;
    bool _checking = false;
};

// The time left before a new try: 2'05" or 42".
QString retryDelayText(const CheckPasswordTemporized& temporized, const DateTime& now);

QCoro::Task<std::optional<QString>> showUnlockPasswordDialog(DialogHost& host, PasswordDialogRequest request);

}  // namespace kelvaro
