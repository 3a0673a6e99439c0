#include "gui/pages/unlock/unlock_password_dialog.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/date_time.h"
#include "gui/controls/password_field.h"
#include "gui/l10n/exception_translations.h"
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
    const std::int64_t seconds = std::max<std::int64_t>(0, temporized.until.microsSince(now) / 1'000'000);
    const QString rest = QString::number(seconds % 60) + QLatin1Char('"');
    return seconds >= 60 ? QString::number(seconds / 60) + QLatin1Char('\'') + rest : rest;
}

UnlockPasswordDialog::UnlockPasswordDialog(PasswordDialogRequest request, QWidget* parent)
    : AlertDialog<QString>(parent), _request(std::move(request)) {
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
    if (_request.onForgotPasswordPressed) {
        _forgotten = new QPushButton(this);
        KelvaroThemeData::setRole(_forgotten, "text");
        bindText(_forgotten, [] { return qtTrId("unlock_password_forgotten"); });
        connect(_forgotten, &QPushButton::clicked, this, [this] {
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

QString UnlockPasswordDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void UnlockPasswordDialog::_showError(std::optional<QString> text) {
    _error->setText(text.value_or(QString()));
    _error->setVisible(text.has_value());
}

QCoro::Task<void> UnlockPasswordDialog::_submit() {
    // One check at a time: a second Enter while the first runs is ignored.
    if (_checking || isFinished()) co_return;
    _showError(std::nullopt);
    const QString candidate = _password->field()->text();
    if (candidate.isEmpty()) {
        _showError(qtTrId("dialog_field_required"));
        co_return;
    }
    if (!_request.onCheckPassword) {
        finish(candidate);
        co_return;
    }
    _checking = true;
    QPointer<UnlockPasswordDialog> self(this);
    auto check = _request.onCheckPassword(candidate);
    const CheckPasswordResult result = co_await std::move(check);
    if (!self || isFinished()) co_return;
    _checking = false;
    if (std::holds_alternative<CheckPasswordSuccess>(result)) {
        finish(candidate);
    } else if (std::holds_alternative<CheckPasswordFailed>(result)) {
        _showError(qtTrId("unlock_password_wrong"));
    } else if (const auto* temporized = std::get_if<CheckPasswordTemporized>(&result)) {
        _showError(qtTrId("unlock_password_too_many_attempts") + retryDelayText(*temporized, systemClock().now()));
    } else if (const auto* error = std::get_if<CheckPasswordError>(&result)) {
        _showError(kelvaro::errorText(error->exception.get()));
    }
}

QCoro::Task<std::optional<QString>> showUnlockPasswordDialog(DialogHost& host, PasswordDialogRequest request) {
    auto answer = host.open(new UnlockPasswordDialog(std::move(request)));
    co_return co_await std::move(answer);
}

}  // namespace kelvaro
