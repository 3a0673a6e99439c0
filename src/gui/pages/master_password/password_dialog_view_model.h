#pragma once
// The master-password prompt every flow shares: the typed text, the check the caller passes
// and its outcome (wrong password, tries blocked until a date, failure of the check itself).
// It closes with the password only once the check accepts it.

#include "business_logic/stories/auth/unlock_callbacks.h"
#include "foundation/date_time.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kelvaro {

using CheckPassword = std::function<QCoro::Task<CheckPasswordResult>(QString candidate)>;

struct PasswordDialogRequest {
    // The title, or the first line of the content when vault lines are given.
    QString message;
    // Lines naming the vault, shown as the title.
    QStringList vaultNameDescriptors;
    // Run before closing; without it the dialog closes with the typed text.
    CheckPassword onCheckPassword;
    // Offers "Forgotten password" when set; the dialog closes before running it.
    std::function<void()> onForgotPasswordPressed;
};

struct PasswordDialogState {
    QString text;
    bool obscured = true;
    // Under the field, in the current language.
    std::optional<QString> error;
    // No try is accepted before it.
    std::optional<DateTime> retryDate;
    // A check runs: another submit waits for its outcome.
    bool checking = false;
    bool operator==(const PasswordDialogState&) const = default;
};

class PasswordDialogViewModel final : public QObject {
    Q_OBJECT
public:
    // finish closes the dialog with the accepted password, or with nothing.
    PasswordDialogViewModel(PasswordDialogRequest request, std::function<void(std::optional<QString>)> finish,
                            QObject* parent = nullptr);

    const PasswordDialogState& state() const { return _state; }
    const PasswordDialogRequest& request() const { return _request; }
    // The vault's lines when given, else the message.
    QString title() const;
    // The message, when the vault's lines took the title.
    std::optional<QString> messageUnderTitle() const;
    bool canContinue() const { return !_state.retryDate && !_state.checking && !_finished; }

    void setText(const QString& text);
    void setObscured(bool obscured);
    // "Continue" and Enter.
    QCoro::Task<void> submit();
    void cancel();
    void forgotPassword();
    // The retry countdown has ended.
    void clearRetryDate();
    // Closed from outside (a tap outside, the program): late check results do nothing.
    void markFinished() { _finished = true; }

signals:
    void changed();
    // A check refused the password: the field should be ready for the next try.
    void refused();

private:
    static QCoro::Task<void> _submit(QPointer<PasswordDialogViewModel> self);
    void _finish(std::optional<QString> password);

    PasswordDialogRequest _request;
    std::function<void(std::optional<QString>)> _finishDialog;
    PasswordDialogState _state;
    bool _finished = false;
};

}  // namespace kelvaro
