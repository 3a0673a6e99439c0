/*
 * Builds the three pages that take a transfer code and keeps them in step with their view-models.
 * Edits go from the fields into the model's setName and setCode; the model's changed signal then
 * brings the whole state back through _render, which writes the texts and the messages. The button
 * and Enter in the code field run the same action, detached because it is a coroutine. Each
 * constructor creates the model first, then the fields, and renders last, since _render needs
 * both.
 */
#include "gui/pages/pairing/pairing_screens.h"

#include "gui/controls/buttons.h"

#include "foundation/async.h"
#include "gui/controls/form_parts.h"
#include "gui/frame/readable_width.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

QLabel* heading(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-weight: 700; font-size: 18px;"));
    bindText(label, std::move(text));
    return label;
}

QLabel* paragraph(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    KelvaroThemeData::setRole(label, "body");
    bindText(label, std::move(text));
    return label;
}

// The name field of a new vault, validated as typed; Enter moves to the code.
VaultNameField addNameField(QVBoxLayout* layout, TransferCodeViewModel* viewModel, QWidget* parent) {
    layout->addWidget(formFieldLabel([] { return qtTrId("create_virgin_vault_name_label"); }, parent));
    VaultNameField name{new QLineEdit(parent), formErrorLabel(parent)};
    bindPlaceholder(name.field, [] { return qtTrId("create_virgin_vault_name_hint"); });
    layout->addWidget(name.field);
    layout->addWidget(name.error);
    // textEdited comes from the user's edits and not from setText, so a text written by renderName
    // does not come back as an edit.
    QObject::connect(name.field, &QLineEdit::textEdited, viewModel,
                     [viewModel](const QString& text) { viewModel->setName(text); });
    return name;
}

// submit: the page's own action, which Enter in the field runs as its button does.
PhysicalDataTransferCodeInput* addCodeInput(QVBoxLayout* layout, TransferCodeViewModel* viewModel,
                                            std::function<void()> submit, QWidget* parent) {
    auto* input = new PhysicalDataTransferCodeInput(parent);
    layout->addWidget(input);
    QObject::connect(input, &PhysicalDataTransferCodeInput::edited, viewModel,
                     [viewModel](const QString& code) { viewModel->setCode(code); });
    // The view-model is the connection's context: once it is destroyed, submit, which holds a bare
    // pointer to it, is no longer called.
    QObject::connect(input, &PhysicalDataTransferCodeInput::submitted, viewModel, std::move(submit));
    return input;
}

void renderName(const VaultNameField& name, const TransferCodeFormState& state) {
    // setText would move the cursor to the end. Typing the missing o into "Hme" gives "Home" in
    // the field and in the state alike, so the field is left alone and the cursor stays after the
    // o.
    if (name.field->text() != state.name) name.field->setText(state.name);
    showFieldError(name.field, name.error, state.nameError);
}

void renderCode(PhysicalDataTransferCodeInput* input, const TransferCodeFormState& state) {
    input->setCode(state.code);
    input->setError(state.codeError);
}

// The four lines that say where the other device shows its code.
QString pairingInstructions() {
    // The quoted tab name fills the place marker of the second line, so a translation can put it
    // anywhere in the sentence.
    const QString tab = QStringLiteral("\"") + qtTrId("pairing_instructions_tab") + QStringLiteral("\"");
    return qtTrId("pairing_instructions_1") + QLatin1Char('\n') + qtTrId("pairing_instructions_2").arg(tab) +
           QLatin1Char('\n') + qtTrId("pairing_instructions_3") + QLatin1Char('\n') + qtTrId("pairing_instructions_4");
}

}  // namespace

// ---- Pairing ----

VaultPairingScreen::VaultPairingScreen(VaultPairingViewModel::Dependencies dependencies, QString code, QWidget* parent)
    : CreateVaultScaffold(parent),
      _viewModel(new VaultPairingViewModel(std::move(dependencies), std::move(code), this)) {
    body()->addWidget(heading([] { return qtTrId("pairing_heading"); }, this));
    body()->addSpacing(8);
    _name = addNameField(body(), _viewModel, this);
    body()->addSpacing(8);
    body()->addWidget(paragraph(pairingInstructions, this));
    body()->addSpacing(8);
    // One function for both Enter and the Continue button. vm is a child of the page, so the bare
    // pointer needs no owner here.
    const auto onContinuePressed = [vm = _viewModel] {
        detach(vm->onContinuePressed(), QStringLiteral("onContinuePressed"));
    };
    _code = addCodeInput(body(), _viewModel, onContinuePressed, this);
    body()->addStretch();
    // qOverload picks the setFocus that takes no focus reason, the one returnPressed can call.
    connect(_name.field, &QLineEdit::returnPressed, _code->field(), qOverload<>(&QWidget::setFocus));
    setBack([] { return qtTrId("create_vault_back"); }, [this] { _viewModel->onBackPressed(); });
    setNext([] { return qtTrId("create_vault_continue"); }, onContinuePressed);
    // The tab chain is built link by link, name to code and then code to button, so the second
    // call starts where the first ended.
    setTabOrder(_name.field, _code->field());
    setTabOrder(_code->field(), nextButton());
    connect(_viewModel, &TransferCodeViewModel::changed, this, &VaultPairingScreen::_render);
    retranslate(this, [this] { _render(); });
    // Shows the code given to the constructor: the model already holds it, and no changed signal
    // has announced it.
    _render();
}

void VaultPairingScreen::_render() {
    const auto& state = _viewModel->state();
    renderName(_name, state);
    renderCode(_code, state);
}

// ---- Recovery ----

RecoverVaultScreen::RecoverVaultScreen(RecoverVaultViewModel::Dependencies dependencies, QWidget* parent)
    : CreateVaultScaffold(parent), _viewModel(new RecoverVaultViewModel(std::move(dependencies), this)) {
    body()->addWidget(heading([] { return qtTrId("recover_vault_heading"); }, this));
    body()->addSpacing(8);
    _name = addNameField(body(), _viewModel, this);
    body()->addSpacing(8);
    body()->addWidget(paragraph([] { return qtTrId("recover_vault_explanation"); }, this));
    body()->addSpacing(8);
    // The form is the pairing page's; the texts and this action are what differ.
    const auto onFinishPressed = [vm = _viewModel] {
        detach(vm->onFinishPressed(), QStringLiteral("onFinishPressed"));
    };
    _code = addCodeInput(body(), _viewModel, onFinishPressed, this);
    body()->addStretch();
    connect(_name.field, &QLineEdit::returnPressed, _code->field(), qOverload<>(&QWidget::setFocus));
    setBack([] { return qtTrId("create_vault_back"); }, [this] { _viewModel->onBackPressed(); });
    setNext([] { return qtTrId("create_virgin_vault_finish"); }, onFinishPressed);
    setTabOrder(_name.field, _code->field());
    setTabOrder(_code->field(), nextButton());
    connect(_viewModel, &TransferCodeViewModel::changed, this, &RecoverVaultScreen::_render);
    retranslate(this, [this] { _render(); });
    _render();
}

void RecoverVaultScreen::_render() {
    const auto& state = _viewModel->state();
    renderName(_name, state);
    renderCode(_code, state);
}

// ---- Forgotten password ----

ForgottenPasswordScreen::ForgottenPasswordScreen(ForgottenPasswordViewModel::Dependencies dependencies, QWidget* parent)
    : Page(parent), _viewModel(new ForgottenPasswordViewModel(std::move(dependencies), this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addAppBar(outer, this, [] { return qtTrId("forgotten_password_title"); });
    auto* scroll = new QScrollArea(this);
    // Lets the content follow the width of the scroll area, so that the wrapped texts break there.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    setReadableWidget(scroll, content);
    // The scroll area takes the spare height. The app bar and the action bar go into the outer
    // layout instead, so they stay in place while the content scrolls.
    outer->addWidget(scroll, 1);

    column->addWidget(paragraph([] { return qtTrId("forgotten_password_explanation"); }, content));
    const auto submit = [vm = _viewModel] { detach(vm->submit(), QStringLiteral("ForgottenPasswordScreen.submit")); };
    _code = addCodeInput(column, _viewModel, submit, content);
    // Keeps the explanation and the code at the top when the page is higher than they need.
    column->addStretch(1);
    _validate = addMainActionBar(outer, this, [] { return qtTrId("forgotten_password_validate"); });
    // A second press while a submit runs does nothing, as the model's _startSubmit refuses it.
    connect(_validate, &QPushButton::clicked, _viewModel, submit);
    connect(_viewModel, &TransferCodeViewModel::changed, this, &ForgottenPasswordScreen::_render);
    retranslate(this, [this] { _render(); });
    _render();
}

void ForgottenPasswordScreen::_render() {
    // There is no name to show: this model is made without one, and its submit checks the code
    // alone.
    renderCode(_code, _viewModel->state());
}

}  // namespace kelvaro
