/*
 * Builds three form pages and ties each to a view model of its own. Typing goes from the field to
 * the view model, whose changed() signal brings the page back to its render method, which shows
 * the resulting error. The button and the return key lead to one and the same slot, which starts
 * the view model's coroutine and returns. The first two pages also pass along a test of whether
 * they are still in front, so that a late result does not open a page over something else.
 */
#include "gui/pages/contacts/new_contact_screens.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/pages/contacts/contact_code_pages.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Adds the label and the edit to the end of the column, so the order of the calls is the order on
// the page.
QLineEdit* field(QVBoxLayout* column, TextFn label, QWidget* body) {
    column->addWidget(formFieldLabel(std::move(label), body));
    auto* edit = new QLineEdit(body);
    column->addWidget(edit);
    return edit;
}

// The step's action at the foot of its page, under the column's last field.
QPushButton* mainButton(Page* page, QVBoxLayout* column, TextFn text) {
    column->addStretch(1);
    return addMainActionBar(qobject_cast<QVBoxLayout*>(page->layout()), page, std::move(text));
}

// The test may run long after the click, when the page is already deleted. The QPointer is null by
// then and the answer is false; it is also false when the page has no navigator or another page is
// in front.
std::function<bool()> shownWhile(Page* page) {
    QPointer<Page> held(page);
    return [held] { return held && held->navigator() && held->navigator()->isCurrent(held); };
}

}  // namespace

// ---- first page ----

NewContactScreen::NewContactScreen(NewContactViewModel::Dependencies dependencies, QWidget* parent) : Page(parent) {
    _viewModel = new NewContactViewModel(std::move(dependencies), this);
    auto* column = contactPageColumn(
        this, [] { return qtTrId("contacts_invite_title"); }, 8);
    auto* body = column->parentWidget();
    _contactName = field(
        column, [] { return qtTrId("contacts_new_contact_name"); }, body);
    _contactName->setPlaceholderText(QStringLiteral("Ex: Michel"));
    _contactName->setText(_viewModel->state().contactName);
    // The error line stands between the two fields because only the contact's name is checked; the
    // user's own name goes to the story as typed.
    _error = formErrorLabel(body);
    column->addWidget(_error);
    column->addSpacing(8);
    _myName = field(
        column, [] { return qtTrId("contacts_my_name"); }, body);
    _myName->setText(_viewModel->state().myName);
    _next = mainButton(this, column, [] { return qtTrId("contacts_next"); });

    addFocusWhenShown(_contactName);
    // textEdited fires for the user's typing but not for setText, so filling a field from the code
    // does not come back as an edit.
    connect(_contactName, &QLineEdit::textEdited, this, [this](const QString& t) { _viewModel->setContactName(t); });
    connect(_myName, &QLineEdit::textEdited, this, [this](const QString& t) { _viewModel->setMyName(t); });
    connect(_contactName, &QLineEdit::returnPressed, this, &NewContactScreen::_next_);
    connect(_myName, &QLineEdit::returnPressed, this, &NewContactScreen::_next_);
    connect(_next, &QPushButton::clicked, this, &NewContactScreen::_next_);
    connect(_viewModel, &NewContactViewModel::changed, this, &NewContactScreen::_render);
    retranslate(this, [this] { _render(); });
}

// Only the error is drawn again. The fields keep their own text, since on this page the view
// model's names change through typing alone.
void NewContactScreen::_render() {
    const auto& error = _viewModel->state().nameError;
    showFieldError(_contactName, _error, error ? std::optional<QString>(contactNameErrorText(*error)) : std::nullopt);
}

void NewContactScreen::_next_() {
    const std::function<bool()> shown = shownWhile(this);
    auto next = _viewModel->next(shown);
    // A slot cannot await the task, so it is handed to detach with a label naming its origin.
    detach(std::move(next), QStringLiteral("NewContactScreen.next"));
}

// ---- scan page ----

NewContactScanScreen::NewContactScanScreen(NewContactScanViewModel::Dependencies dependencies, QWidget* parent)
    : Page(parent) {
    _viewModel = new NewContactScanViewModel(std::move(dependencies), this);
    auto* column = contactPageColumn(
        this, [] { return qtTrId("contacts_scan_title"); }, 8);
    auto* body = column->parentWidget();
    auto* instruction = new QLabel(body);
    instruction->setWordWrap(true);
    instruction->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 20px; font-weight: 600;"));
    bindText(instruction, [] { return qtTrId("contacts_scan_instruction"); });
    column->addWidget(instruction);
    column->addSpacing(8);
    // No camera here: the scan button is a placeholder and the code is typed or pasted.
    _code = new PhysicalDataTransferCodeInput(body);
    column->addWidget(_code);
    _validate = mainButton(this, column, [] { return qtTrId("contacts_validate"); });

    addFocusWhenShown(_code->field());
    // Typed text takes the same path as a scanned link: both end in the view model's setCode,
    // which ignores a text it already has.
    connect(_code, &PhysicalDataTransferCodeInput::edited, this, [this](const QString& t) { _viewModel->setCode(t); });
    connect(_code, &PhysicalDataTransferCodeInput::submitted, this, &NewContactScanScreen::_validate_);
    connect(_validate, &QPushButton::clicked, this, &NewContactScanScreen::_validate_);
    connect(_viewModel, &NewContactScanViewModel::changed, this, &NewContactScanScreen::_render);
    retranslate(this, [this] { _render(); });
}

QLineEdit* NewContactScanScreen::codeField() const {
    return _code->field();
}

QLabel* NewContactScanScreen::codeError() const {
    return _code->errorLabel();
}

QPushButton* NewContactScanScreen::scanButton() const {
    return _code->scanButton();
}

// Unlike the name pages, this one also writes the text back, because onScanned can change the code
// without any typing. It must run on every changed() for the field and the state to agree.
void NewContactScanScreen::_render() {
    const auto& state = _viewModel->state();
    _code->setCode(state.code);
    _code->setError(state.error);
}

void NewContactScanScreen::_validate_() {
    const std::function<bool()> shown = shownWhile(this);
    auto validate = _viewModel->validate(shown);
    detach(std::move(validate), QStringLiteral("NewContactScanScreen.validate"));
}

// ---- name page ----

NewContactSetNameScreen::NewContactSetNameScreen(NewContactSetNameViewModel::Dependencies dependencies, QWidget* parent)
    : Page(parent) {
    _viewModel = new NewContactSetNameViewModel(std::move(dependencies), this);
    auto* column = contactPageColumn(
        this, [] { return qtTrId("contacts_set_name_title"); }, 8);
    auto* body = column->parentWidget();
    _name = field(
        column, [] { return qtTrId("contacts_new_contact_name"); }, body);
    _name->setPlaceholderText(QStringLiteral("Ex: Michel"));
    // The name the inviter's data came with is the starting text. It is not checked until the
    // first validation, so the page opens without an error even when that name is taken.
    _name->setText(_viewModel->state().name);
    _error = formErrorLabel(body);
    column->addWidget(_error);
    _validate = mainButton(this, column, [] { return qtTrId("contacts_validate"); });

    addFocusWhenShown(_name);
    connect(_name, &QLineEdit::textEdited, this, [this](const QString& t) { _viewModel->setName(t); });
    connect(_name, &QLineEdit::returnPressed, this, &NewContactSetNameScreen::_validate_);
    connect(_validate, &QPushButton::clicked, this, &NewContactSetNameScreen::_validate_);
    connect(_viewModel, &NewContactSetNameViewModel::changed, this, &NewContactSetNameScreen::_render);
    retranslate(this, [this] { _render(); });
}

void NewContactSetNameScreen::_render() {
    const auto& error = _viewModel->state().nameError;
    showFieldError(_name, _error, error ? std::optional<QString>(contactNameErrorText(*error)) : std::nullopt);
}

// No test of the page being in front is passed here: success shows its toast and ends the flow
// even if the user has moved to another page meanwhile.
void NewContactSetNameScreen::_validate_() {
    detach(_viewModel->validate(), QStringLiteral("NewContactSetNameScreen.validate"));
}

}  // namespace kelvaro
