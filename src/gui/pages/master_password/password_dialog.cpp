#include "gui/pages/master_password/password_dialog.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/password_field.h"
#include "gui/pages/vault/next_retry_timer.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Whether a window's dialog host shows a password dialog, and which: kept by the host, so that
// the windows of two programs in one process keep theirs apart.
struct ShownDialog final : QObject {
    explicit ShownDialog(DialogHost& host) : QObject(&host) {}
    bool shown = false;
    QPointer<PasswordDialog> dialog;
};

ShownDialog* shownDialogOf(const DialogHost& host) {
    for (QObject* child : host.children())
        if (auto* found = dynamic_cast<ShownDialog*>(child)) return found;
    return nullptr;
}

// A press on one of the dialog's own buttons ends its showing.
void endShowing(const PasswordDialog& dialog) {
    if (const DialogHost* host = DialogHost::of(&dialog))
        if (ShownDialog* shown = shownDialogOf(*host)) shown->shown = false;
}

}  // namespace

QString retryDelayText(const CheckPasswordTemporized& temporized, const DateTime& now) {
    return nextRetryTime(std::chrono::microseconds(temporized.until.microsSince(now))).value_or(QStringLiteral("0\""));
}

PasswordDialog::PasswordDialog(PasswordDialogRequest request, QWidget* parent, std::shared_ptr<const Clock> clock,
                               TimerFactory* timers)
    : AlertDialog<QString>(parent),
      _clock(clock ? std::move(clock) : sharedSystemClock()),
      _timers(timers ? timers : &qtTimerFactory()) {
    QPointer<PasswordDialog> self(this);
    _viewModel = new PasswordDialogViewModel(
        std::move(request),
        [self](std::optional<QString> password) {
            if (!self) return;
            // Closing with the typed text ("Continue", Enter, a check that passed) ends the showing too.
            if (password) endShowing(*self);
            self->finish(std::move(password));
        },
        this);
    _buildTitle();
    _buildPassword();
    if (_viewModel->request().onForgotPasswordPressed) {
        _forgotten = new QPushButton(this);
        KelvaroThemeData::setRole(_forgotten, "text");
        bindText(_forgotten, [] { return qtTrId("unlock_password_forgotten"); });
        frame().content()->addWidget(_forgotten, 0, Qt::AlignLeft);
    }
    _buildButtons();
    _wire();
    _password->field()->setFocus();
    _render();
}

// The title, and the message under it when the vault's lines are the title.
void PasswordDialog::_buildTitle() {
    frame().setTitle([title = _viewModel->title()] { return title; });
    if (const std::optional<QString> text = _viewModel->messageUnderTitle()) {
        auto* message = new QLabel(*text, this);
        message->setWordWrap(true);
        message->setContentsMargins(0, 16, 0, 16);
        frame().content()->addWidget(message);
    }
}

// The password field, the check's outcome under it and the place of the retry countdown.
void PasswordDialog::_buildPassword() {
    PasswordField::Options options;
    options.label = [] { return qtTrId("master_password_field_label"); };
    options.showStrength = false;
    _password = new PasswordField(std::move(options), this);
    _password->field()->setMinimumWidth(280);
    _password->field()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    frame().content()->addWidget(_password);
    _error = new QLabel(this);
    KelvaroThemeData::setRole(_error, "error");
    _error->setWordWrap(true);
    _error->hide();
    frame().content()->addWidget(_error);
    _countdownSlot = new QVBoxLayout();
    _countdownSlot->setContentsMargins(0, 0, 0, 0);
    frame().content()->addLayout(_countdownSlot);
}

// "Cancel" and "Continue"; a press on either of the dialog's own buttons ends its showing.
void PasswordDialog::_buildButtons() {
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text",
                                [this] {
                                    endShowing(*this);
                                    _viewModel->cancel();
                                });
    _continue = frame().addButton([] { return qtTrId("unlock_password_continue"); }, "text", [this] { _submit(); });
}

void PasswordDialog::_submit() {
    detach(_viewModel->submit(), QStringLiteral("PasswordDialog"));
}

void PasswordDialog::_wire() {
    if (_forgotten)
        connect(_forgotten, &QPushButton::clicked, this, [this] {
            endShowing(*this);
            _viewModel->forgotPassword();
        });
    connect(_password->field(), &QLineEdit::textChanged, this,
            [this](const QString& text) { _viewModel->setText(text); });
    connect(_password->revealButton(), &QAbstractButton::clicked, this,
            [this] { _viewModel->setObscured(_password->isObscured()); });
    // Enter does nothing while tries are blocked (the view-model refuses it).
    connect(_password->field(), &QLineEdit::returnPressed, this, &PasswordDialog::_submit);
    // Closed from elsewhere (a tap outside, the program): a late outcome changes nothing.
    connect(this, &DialogBase::closed, _viewModel, &PasswordDialogViewModel::markFinished);
    connect(_viewModel, &PasswordDialogViewModel::changed, this, &PasswordDialog::_render);
    connect(_viewModel, &PasswordDialogViewModel::refused, this, &PasswordDialog::_onRefused);
}

QString PasswordDialog::errorText() const {
    return _error->isVisible() ? _error->text() : QString();
}

void PasswordDialog::_onRefused() {
    // Ready for the next try: the typed text selected, so typing replaces it.
    _password->field()->setFocus(Qt::OtherFocusReason);
    _password->field()->selectAll();
}

void PasswordDialog::_render() {
    const auto& state = _viewModel->state();
    showFieldError(_password->field(), _error, state.error);
    if (state.retryDate != _countdownDate) {
        _countdownDate = state.retryDate;
        if (_countdown) {
            _countdown->hide();
            _countdown->deleteLater();
            _countdown = nullptr;
        }
        if (state.retryDate) {
            QPointer<PasswordDialogViewModel> viewModel(_viewModel);
            _countdown = new NextRetryTimer(
                *state.retryDate,
                [viewModel] {
                    if (viewModel) viewModel->clearRetryDate();
                },
                _clock, *_timers, this,
                [](const QString& time) { return qtTrId("unlock_password_too_many_attempts") + time; });
            _countdown->setWordWrap(true);
            _countdownSlot->addWidget(_countdown);
        }
    }
    _continue->setEnabled(_viewModel->canContinue());
}

QCoro::Task<std::optional<QString>> showPasswordDialog(DialogHost& host, PasswordDialogRequest request) {
    auto* dialog = new PasswordDialog(std::move(request));
    ShownDialog* shown = shownDialogOf(host);
    if (!shown) shown = new ShownDialog(host);
    shown->shown = true;
    shown->dialog = dialog;
    auto answer = host.open(dialog);
    co_return co_await std::move(answer);
}

void closePasswordDialogIfShown(const DialogHost& host) {
    const ShownDialog* shown = shownDialogOf(host);
    if (!shown || !shown->shown || !shown->dialog || shown->dialog->isFinished()) return;
    shown->dialog->cancel();
}

bool isPasswordDialogShown(const DialogHost& host) {
    const ShownDialog* shown = shownDialogOf(host);
    return shown && shown->shown;
}

}  // namespace kelvaro
