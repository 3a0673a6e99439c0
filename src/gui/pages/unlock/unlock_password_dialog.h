#pragma once
// The master-password prompt of an unlock: the vault's lines as title, the message, the
// password field, the check's outcome under it, and "Forgotten password" when offered. It
// closes with the password only once the check accepts it.

#include "gui/dialogs/alert_frame.h"
#include "gui/pages/unlock/select_vault_to_unlock.h"

class QLabel;
class QPushButton;

namespace kelvaro {

class PasswordField;

class UnlockPasswordDialog final : public AlertDialog<QString> {
    Q_OBJECT
public:
    explicit UnlockPasswordDialog(PasswordDialogRequest request, QWidget* parent = nullptr);

    PasswordField* passwordField() const { return _password; }
    QPushButton* continueButton() const { return _continue; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* forgottenButton() const { return _forgotten; }
    // The text under the field, "" when none.
    QString errorText() const;

private:
    QCoro::Task<void> _submit();
    void _showError(std::optional<QString> text);

    PasswordDialogRequest _request;
    PasswordField* _password;
    QLabel* _error;
    QPushButton* _forgotten = nullptr;
    QPushButton* _cancel;
    QPushButton* _continue;
    bool _checking = false;
};

// The time left before a new try: 2'05" or 42".
QString retryDelayText(const CheckPasswordTemporized& temporized, const DateTime& now);

QCoro::Task<std::optional<QString>> showUnlockPasswordDialog(DialogHost& host, PasswordDialogRequest request);

}  // namespace kelvaro
