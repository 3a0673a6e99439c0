/*
 * Asks for a master password and finishes with the typed text, or with nothing when cancelled or
 * left through the forgotten link. Enter and the continue button both go to _submit, which runs
 * the request's check and then finishes, shows an error or starts a countdown. While the countdown
 * exists, _submit ignores further tries; its end callback goes through _setRetryDate, which
 * removes it and enables the button again.
 */
#include "gui/pages/unlock/unlock_password_dialog.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/date_time.h"
#include "gui/controls/password_field.h"
#include "gui/l10n/exception_translations.h"
#include "gui/pages/vault/next_retry_timer.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro {

// Whole minutes followed by an apostrophe (none under a minute), then the seconds and a double quote.
QString retryDelayText(const CheckPasswordTemporized& temporized, const DateTime& now) {
    // With 125 seconds left this gives 2'5"; once the date has passed, nextRetryTime has no value
    // and 0" is used.
    return nextRetryTime(std::chrono::microseconds(temporized.until.microsSince(now))).value_or(QStringLiteral("0\""));
}

UnlockPasswordDialog::UnlockPasswordDialog(PasswordDialogRequest request, QWidget* parent,
                                           std::shared_ptr<const Clock> clock, TimerFactory* timers)
    : AlertDialog<QString>(parent),
      _request(std::move(request)),
      _clock(clock ? std::move(clock) : sharedSystemClock()),
      _timers(timers ? timers : &qtTimerFactory()) {
    // Without vault names the message itself is the title; otherwise the names, one per line, form
    // the title and the message moves into the body.
    if (_request.vaultNameDescriptors.isEmpty()) {
        frame().setTitle([message = _request.message] { return message; });
    } else {
        frame().setTitle([lines = _request.vaultNameDescriptors] { return lines.join(QLatin1Char('\n')); });
        auto* message = new QLabel(_request.message, this);
        message->setWordWrap(true);
        message->setContentsMargins(0, 16, 0, 16);
        frame().content()->addWidget(message);
    }
    PasswordField::Options options;
    options.label = [] { return qtTrId("master_password_field_label"); };
    options.showStrength = false;
    _password = new PasswordField(std::move(options), this);
    _password->field()->setMinimumWidth(280);
    frame().content()->addWidget(_password);
    _error = new QLabel(this);
    KelvaroThemeData::setRole(_error, "error");
    _error->setWordWrap(true);
    _error->hide();
    frame().content()->addWidget(_error);
    // An empty place kept between the error and the forgotten link, so that a countdown added
    // later appears there.
    _countdownSlot = new QVBoxLayout();
    _countdownSlot->setContentsMargins(0, 0, 0, 0);
    frame().content()->addLayout(_countdownSlot);
    if (_request.onForgotPasswordPressed) {
        _forgotten = new QPushButton(this);
        KelvaroThemeData::setRole(_forgotten, "text");
        bindText(_forgotten, [] { return qtTrId("unlock_password_forgotten"); });
        connect(_forgotten, &QPushButton::clicked, this, [this] {
            // Copied first, since finish may lead to the dialog and its request being destroyed;
            // the dialog is finished before the next page opens.
            auto forgot = _request.onForgotPasswordPressed;
            finish(std::nullopt);
            forgot();
        });
        frame().content()->addWidget(_forgotten, 0, Qt::AlignLeft);
    }
    connect(_password->field(), &QLineEdit::returnPressed, this, [this] { detach(_submit(), QStringLiteral("unlockPasswordDialog")); });
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
    _continue = frame().addButton([] { return qtTrId("unlock_password_continue"); }, "text",
                                  [this] { detach(_submit(), QStringLiteral("unlockPasswordDialog")); });
    _password->field()->setFocus();
}

// isVisible is also false while the dialog itself is not shown, so an error set before then reads
// as empty.
QString UnlockPasswordDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void UnlockPasswordDialog::_showError(std::optional<QString> text) {
    _error->setText(text.value_or(QString()));
    _error->setVisible(text.has_value());
}

// Replaces any running countdown: a date starts a new one and blocks the continue button, no date
// removes the block.
void UnlockPasswordDialog::_setRetryDate(std::optional<DateTime> until) {
    if (_countdown) {
        _countdown->hide();
        // Deleted later because this can run inside the countdown's own end callback, which must
        // not be destroyed while it executes. Hiding it makes it vanish at once, and clearing the
        // pointer lets _submit work again.
        _countdown->deleteLater();
        _countdown = nullptr;
    }
    if (until) {
        QPointer<UnlockPasswordDialog> self(this);
        _countdown = new NextRetryTimer(
            *until,
            [self] {
                if (self) self->_setRetryDate(std::nullopt);
            },
            _clock, *_timers, this,
            [](const QString& time) { return qtTrId("unlock_password_too_many_attempts") + time; });
        _countdown->setWordWrap(true);
        _countdownSlot->addWidget(_countdown);
    }
    _continue->setEnabled(!until);
}

QCoro::Task<void> UnlockPasswordDialog::_submit() {
    // One check at a time: a second Enter while the first runs is ignored, and so is any
    // while tries are blocked.
    if (_checking || isFinished() || _countdown) co_return;
    _showError(std::nullopt);
    const QString candidate = _password->field()->text();
    if (candidate.isEmpty()) {
        _showError(qtTrId("dialog_field_required"));
        co_return;
    }
    // With no check to run, any text that is not empty is accepted as the answer.
    if (!_request.onCheckPassword) {
        finish(candidate);
        co_return;
    }
    _checking = true;
    // The dialog may be closed or destroyed during the check, so self is tested before any member
    // is touched; a late result is then ignored.
    QPointer<UnlockPasswordDialog> self(this);
    auto check = _request.onCheckPassword(candidate);
    const CheckPasswordResult result = co_await std::move(check);
    if (!self || isFinished()) co_return;
    _checking = false;
    if (std::holds_alternative<CheckPasswordSuccess>(result)) {
        finish(candidate);
        co_return;
    }
    if (std::holds_alternative<CheckPasswordFailed>(result)) {
        _showError(qtTrId("unlock_password_wrong"));
    } else if (const auto* temporized = std::get_if<CheckPasswordTemporized>(&result)) {
        // No error text here: the countdown tells the user why the try was refused.
        _setRetryDate(temporized->until);
    } else if (const auto* error = std::get_if<CheckPasswordError>(&result)) {
        _showError(kelvaro::errorText(error->exception.get()));
    }
    // Ready for the next try: the typed text selected, so typing replaces it.
    _password->field()->setFocus(Qt::OtherFocusReason);
    _password->field()->selectAll();
}

QCoro::Task<std::optional<QString>> showUnlockPasswordDialog(DialogHost& host, PasswordDialogRequest request) {
    auto answer = host.open(new UnlockPasswordDialog(std::move(request)));
    co_return co_await std::move(answer);
}

}  // namespace kelvaro
