/*
 * Lays out the three pages and ties them to their view models. Each constructor creates its view
 * model, builds the widgets, sends user edits to the setters and connects the changed signal to
 * _render, which copies the whole state back into the widgets. Pressing the main button or Enter
 * runs the same submit closure, so both take the same checks. Each constructor ends with a call to
 * _render, because state set before the signal was connected would otherwise not show.
 */
#include "gui/pages/pro_setup/pro_setup_screens.h"

#include "business_logic/stories/setup/pro_setup_story.h"
#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/frame/readable_width.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/shell/app_icon.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Hides the label when there is no error, so that an empty line takes no room in the layout.
void showError(QLabel* label, const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// Keeps what the user typed where the cursor is; only a change from the logic is written back.
void showText(QLineEdit* field, const QString& text) {
    // Setting even the same text would move the cursor to the end and drop the selection and the
    // undo history, in the middle of the user's typing.
    if (field->text() != text) field->setText(text);
}

}  // namespace

// ---- The set-up address ----

CreateProVaultScreen::CreateProVaultScreen(CreateProVaultViewModel::Dependencies dependencies, QWidget* parent)
    : CreateVaultScaffold(parent) {
    // Created first because the rest of the constructor connects to it. With a given address it
    // also arranges its own submission.
    _viewModel = new CreateProVaultViewModel(std::move(dependencies), this);
    body()->addWidget(createVaultHeading([] { return qtTrId("pro_setup_url_heading"); }, 22, this));
    auto* label = formFieldLabel([] { return qtTrId("pro_setup_url_label"); }, this);
    _url = new QLineEdit(this);
    // The hints steer on-screen keyboards and do not filter what is typed; urlValidator judges the
    // text on submission.
    _url->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    _url->setPlaceholderText(QStringLiteral("https://%1/pro-setup?url=...").arg(QLatin1String(kProSetupWebAppHost)));
    _fieldError = formErrorLabel(this);
    body()->addLayout(
        scanField(label, _url, _fieldError, this, [] { return qtTrId("qr_button_unavailable_address"); }).grid);
    _error = formErrorLabel(this);
    body()->addWidget(_error);
    body()->addStretch();
    setBack([] { return qtTrId("create_vault_back"); }, [this] { _viewModel->onBackPressed(); });
    // A signal handler cannot await, so the task is detached and runs on by itself, under a name
    // that tells it apart.
    const auto submit = [this] { detach(_viewModel->submit(), QStringLiteral("CreateProVaultScreen.submit")); };
    setNext([] { return qtTrId("create_vault_continue"); }, submit);
    // textEdited fires for the user's edits and not for setText, so the text _render writes back
    // does not return to the view model as a new edit.
    connect(_url, &QLineEdit::textEdited, this, [this](const QString& text) { _viewModel->setUrl(text); });
    connect(_url, &QLineEdit::returnPressed, this, submit);
    connect(_viewModel, &CreateProVaultViewModel::changed, this, &CreateProVaultScreen::_render);
    setTabOrder(_url, nextButton());
    // Shows an address given at construction. If its submission already ran inside the view
    // model's constructor, this also shows the outcome, whose signal nobody was connected to
    // receive.
    _render();
}

void CreateProVaultScreen::_render() {
    const auto& state = _viewModel->state();
    showText(_url, state.url);
    // A fault in the typed text marks the field; a failed server check shows in the line for the
    // whole form. For an empty address, submit clears the form's error and sets the field's, so
    // just the field's line is visible.
    showFieldError(_url, _fieldError, state.fieldError);
    showError(_error, state.error);
}

// ---- The professional e-mail ----

ProVaultEmailSetupScreen::ProVaultEmailSetupScreen(ProVaultEmailSetupViewModel::Dependencies dependencies,
                                                   QWidget* parent)
    : CreateVaultScaffold(parent) {
    _viewModel = new ProVaultEmailSetupViewModel(std::move(dependencies), this);
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon().pixmap(56, 56));
    body()->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = createVaultHeading([] { return qtTrId("pro_setup_email_heading"); }, 22, this);
    title->setAlignment(Qt::AlignHCenter);
    body()->addWidget(title);
    // Read once and left out of _render: the name comes from the configuration the page was opened
    // with, which does not change while the page is open.
    auto* company = new QLabel(_viewModel->bankName(), this);
    company->setWordWrap(true);
    company->setAlignment(Qt::AlignHCenter);
    company->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    body()->addWidget(company);
    body()->addSpacing(8);
    body()->addWidget(formFieldLabel([] { return qtTrId("pro_setup_email_label"); }, this));
    _email = new QLineEdit(this);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    bindPlaceholder(_email, [] { return qtTrId("pro_setup_email_hint"); });
    body()->addWidget(_email);
    _fieldError = formErrorLabel(this);
    body()->addWidget(_fieldError);
    auto* note = new QLabel(this);
    note->setWordWrap(true);
    KelvaroThemeData::setRole(note, "small");
    bindText(note, [] { return qtTrId("pro_setup_email_note"); });
    body()->addWidget(note);
    _error = formErrorLabel(this);
    body()->addWidget(_error);
    body()->addStretch();
    setBack([] { return qtTrId("create_vault_back"); }, [this] { _viewModel->onBackPressed(); });
    // Button and Enter share this closure, so neither can bypass the check of the address. The
    // task is detached because the handlers cannot await it.
    const auto submit = [this] { detach(_viewModel->submit(), QStringLiteral("ProVaultEmailSetupScreen.submit")); };
    setNext([] { return qtTrId("create_vault_continue"); }, submit);
    connect(_email, &QLineEdit::textEdited, this, [this](const QString& text) { _viewModel->setEmail(text); });
    connect(_email, &QLineEdit::returnPressed, this, submit);
    connect(_viewModel, &ProVaultEmailSetupViewModel::changed, this, &ProVaultEmailSetupScreen::_render);
    setTabOrder(_email, nextButton());
    _render();
}

// Runs after each change, including every keystroke the view model accepts, so it must leave an
// unchanged field alone; showText sees to that.
void ProVaultEmailSetupScreen::_render() {
    const auto& state = _viewModel->state();
    showText(_email, state.email);
    showFieldError(_email, _fieldError, state.fieldError);
    showError(_error, state.error);
}

// ---- The e-mailed code ----

EmailConfirmationScreen::EmailConfirmationScreen(EmailConfirmationViewModel::Dependencies dependencies, QWidget* parent)
    : Page(parent) {
    // This page derives from Page and not from the set-up scaffold, so it builds its own app bar,
    // content column and foot bar.
    _viewModel = new EmailConfirmationViewModel(std::move(dependencies), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addAppBar(outer, this, [] { return qtTrId("pro_setup_email_verification_title"); });

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(48, 24, 48, 24);
    column->setSpacing(12);
    _bankName = new QLabel(content);
    _bankName->setWordWrap(true);
    _bankName->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: #2C5384;"));
    column->addWidget(_bankName);
    _email = new QLabel(content);
    KelvaroThemeData::setRole(_email, "small");
    column->addWidget(_email);
    column->addSpacing(8);
    // Left without a text here: it contains the e-mail address, which can change with the vault
    // list, so _render fills it in.
    _instruction = new QLabel(content);
    _instruction->setWordWrap(true);
    KelvaroThemeData::setRole(_instruction, "body");
    column->addWidget(_instruction);
    column->addWidget(formFieldLabel([] { return qtTrId("pro_setup_code_label"); }, content));
    _code = new QLineEdit(content);
    bindPlaceholder(_code, [] { return qtTrId("pro_setup_code_hint"); });
    column->addWidget(_code);
    _error = formErrorLabel(content);
    column->addWidget(_error);
    column->addStretch();
    // The stretch factor gives the content all the spare height, which keeps the bar at the foot
    // of the page.
    outer->addWidget(readableColumn(content, this), 1);
    // "Validate" ends the foot bar; asking for another e-mail takes its other end.
    auto* bar = new MainActionBar(this, 48);
    _validate = new MainActionButton([] { return qtTrId("pro_setup_validate"); }, bar);
    bar->setMainAction(_validate);
    _resend = new QPushButton(bar);
    KelvaroThemeData::setRole(_resend, "outlined");
    bindText(_resend, [] { return qtTrId("pro_setup_resend"); });
    bar->setBack(_resend);
    outer->addWidget(bar);

    const auto submit = [this] { detach(_viewModel->submit(), QStringLiteral("EmailConfirmationScreen.submit")); };
    connect(_validate, &QPushButton::clicked, this, submit);
    connect(_code, &QLineEdit::returnPressed, this, submit);
    // Asking for another e-mail bypasses submit, so an error already shown stays until the outcome
    // of the request is known.
    connect(_resend, &QPushButton::clicked, this, [this] {
        detach(_viewModel->onResendEmailPressed(), QStringLiteral("EmailConfirmationScreen.onResendEmailPressed"));
    });
    connect(_code, &QLineEdit::textEdited, this, [this](const QString& text) { _viewModel->setCode(text); });
    connect(_viewModel, &EmailConfirmationViewModel::changed, this, &EmailConfirmationScreen::_render);
    // Tab leads from the code to "Validate" first, and to the request for another e-mail after it.
    setTabOrder(_code, _validate);
    setTabOrder(_validate, _resend);
    // Covers the first showing of the page; later the view model asks for the focus through its
    // counter.
    addFocusWhenShown(_code);
    // The instruction names the address in the current language.
    retranslate(this, [this] { _render(); });
    _render();
}

void EmailConfirmationScreen::_render() {
    const auto& state = _viewModel->state();
    // Company and address are read from the state each time, as they turn empty when the vault
    // leaves the list.
    _bankName->setText(state.bankName);
    _email->setText(state.email);
    _instruction->setText(qtTrId("pro_setup_type_emailed_code").arg(state.email));
    showText(_code, state.code);
    showFieldError(_code, _error, state.error);
    // The state carries a count and not a flag, so nothing has to be reset after use. After the
    // first resend the state holds 1 against the 0 remembered here: the field takes the focus and
    // 1 is stored. Renders caused by typing then find both equal and leave the focus where it is.
    if (state.focusRequests != _focusRequests) {
        _focusRequests = state.focusRequests;
        _code->setFocus();
    }
}

}  // namespace kelvaro
