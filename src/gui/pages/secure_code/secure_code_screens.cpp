/*
 * Shows a secure code's title, code and note as a form, on a page that creates or edits one. Edits
 * go straight into the form's view model; Save or Enter calls its submit, which checks the values
 * and hands them to the page's view model to run the story. The answer comes back through changed
 * signals: the page's view model switches the form's view model on or off, and that makes the form
 * redraw.
 */
#include "gui/pages/secure_code/secure_code_screens.h"

#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

SecureCodeForm::SecureCodeForm(SecureCodeFormViewModel* viewModel, bool nextFieldMode, FolderPickerFactory folderPicker,
                               QWidget* parent)
    : QWidget(parent), _viewModel(viewModel) {
    QVBoxLayout* column = formFrame(this, _save);
    QWidget* body = column->parentWidget();
    _buildFields(column, body);
    // Without a picker _folder stays null, so _wire and _onCodeReturn test it before use.
    if (folderPicker) {
        // The field carries its own label.
        _folder = folderPicker(body);
        column->addWidget(_folder);
    }
    _buildNote(column, body);
    column->addStretch();
    // Save, at the foot of the page, after the fields made above it.
    KeyboardFocus::placeLast(body, _save);

    const auto& v = _viewModel->values();
    _title.field->setText(v.name);
    _code.field->setText(v.code);
    _note->setPlainText(v.note);
    // Connected only after the fields are filled, so the starting texts are not sent back as if
    // typed. No changed signal has reached the form yet, hence the first _render by hand.
    _wire(nextFieldMode);
    _render();
}

// What a secure code is, then its title and the code.
void SecureCodeForm::_buildFields(QVBoxLayout* column, QWidget* body) {
    auto* explanation = new QLabel(body);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("color: #2C5384;"));
    bindText(explanation, [] { return qtTrId("secure_code_explanation"); });
    column->addWidget(explanation);
    column->addSpacing(8);
    _title = addField(
        column, [] { return qtTrId("secure_code_title_label"); },
        TextFn([] { return qtTrId("secure_code_title_hint"); }));
    _code = addField(
        column, [] { return qtTrId("secure_code_code"); }, TextFn([] { return QStringLiteral("1234"); }));
    _code.field->setInputMethodHints(Qt::ImhNoAutoUppercase);
}

// The note, and the button that shows it while it is hidden.
void SecureCodeForm::_buildNote(QVBoxLayout* column, QWidget* body) {
    // The label, note and error share one box, so _render hides or shows them together.
    _noteBox = new QWidget(body);
    auto* noteColumn = new QVBoxLayout(_noteBox);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->addWidget(formFieldLabel([] { return qtTrId("account_form_note"); }, _noteBox));
    _note = new QPlainTextEdit(_noteBox);
    _note->setMinimumHeight(96);
    noteColumn->addWidget(_note);
    _noteError = formErrorLabel(_noteBox);
    noteColumn->addWidget(_noteError);
    column->addWidget(_noteBox);
    _addField = new AddFieldButton(
        {MenuEntry{[] { return qtTrId("account_form_note"); }, [this] { _viewModel->showNote(); }}}, body);
    // Index 0 is the single entry given above; an entry put before it would take this icon
    // instead.
    _addField->menu()->actions().at(0)->setIcon(kelvaroIcon(IconName::note, KelvaroColors::primary));
    column->addWidget(_addField, 0, Qt::AlignLeft);
}

// The text setters do not emit changed, so typing does not redraw the form, and an error stays in
// the view model until the next submit.
void SecureCodeForm::_wire(bool nextFieldMode) {
    if (_folder)
        connect(_folder, &FolderPickerField::folderChosen, this,
                [this](const QString& id) { _viewModel->setFolder(id); });
    connect(_title.field, &QLineEdit::textChanged, this, [this](const QString& t) { _viewModel->setName(t); });
    connect(_code.field, &QLineEdit::textChanged, this, [this](const QString& t) { _viewModel->setCode(t); });
    connect(_note, &QPlainTextEdit::textChanged, this, [this] { _viewModel->setNote(_note->toPlainText()); });
    connect(_title.field, &QLineEdit::returnPressed, this, [this, nextFieldMode] {
        if (nextFieldMode)
            _code.field->setFocus();
        else
            _viewModel->submit();
    });
    // Enter does not go through the Save button, so a disabled button does not stop it; submit
    // itself returns while the view model is off.
    connect(_code.field, &QLineEdit::returnPressed, this, [this, nextFieldMode] { _onCodeReturn(nextFieldMode); });
    connect(_save, &QPushButton::clicked, this, [this] { _viewModel->submit(); });
    connect(_viewModel, &SecureCodeFormViewModel::changed, this, &SecureCodeForm::_render);
}

// Enter in the code: on to the next field shown, or submit.
void SecureCodeForm::_onCodeReturn(bool nextFieldMode) {
    if (!nextFieldMode) {
        _viewModel->submit();
        return;
    }
    // The folder field comes first even when the note shows. With neither of them, the add button
    // is the one visible, so it can take the focus.
    if (_folder)
        _folder->setFocus();
    else if (_viewModel->noteShown())
        _note->setFocus();
    else
        _addField->setFocus();
}

// Draws from the view model's state alone, so it can run again at any time. It leaves the texts
// untouched, which keeps the cursor in place.
void SecureCodeForm::_render() {
    const auto& e = _viewModel->errors();
    showError(_title, e.name);
    showError(_code, e.code);
    showFieldError(_note, _noteError, e.note);
    _noteBox->setVisible(_viewModel->noteShown());
    _addField->setVisible(!_viewModel->noteShown());
    _save->setEnabled(_viewModel->enabled());
}

SecureCodeScreen::SecureCodeScreen(SecureCodeScreenDependencies dependencies, std::optional<QString> id,
                                   FolderPickerFactory folderPicker, QWidget* parent)
    : Page(parent) {
    // The edition page shows the values read when it opened; a code gone meanwhile gives an
    // empty form, which refuses to save.
    const auto code = id && dependencies.secureCode ? dependencies.secureCode(*id) : nullptr;
    const bool creation = !id.has_value();
    // Moves dependencies and id away, so the lookup of the code and the creation test have to come
    // before it.
    _viewModel = new SecureCodeScreenViewModel(std::move(dependencies), std::move(id), this);
    // The form's view model copies what it needs from the code and keeps no pointer, so the code
    // may be released when this constructor ends.
    auto* formVm = new SecureCodeFormViewModel(
        code.get(), [this](SecureCodeFormValues values) { _viewModel->submit(std::move(values)); }, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addAppBar(column, this, creation ? TextFn([] { return qtTrId("secure_code_creation_title"); }) : TextFn([] {
                  return qtTrId("secure_code_edition_title");
              }));
    _form = new SecureCodeForm(formVm, creation, std::move(folderPicker), this);
    column->addWidget(_form, 1);
    addFocusWhenShown(_form->title().field);
    // Carries the page's state to Save: off while a story runs, on again after an error.
    connect(_viewModel, &SecureCodeScreenViewModel::changed, this,
            [this, formVm] { formVm->setEnabled(_viewModel->submitEnabled()); });
}

namespace {

// An empty factory makes the form leave out the folder field, and a new code then keeps the root
// folder it starts with.
FolderPickerFactory pickerWhenFolders(const SecureCodeScreenDependencies& d, FolderPickerFactory picker) {
    return d.hasFolders && d.hasFolders() ? std::move(picker) : FolderPickerFactory{};
}

}  // namespace

// The dependencies are copied, not moved, because pickerWhenFolders reads them in the same call
// and the order in which arguments are evaluated is not fixed.
SecureCodeCreationScreen::SecureCodeCreationScreen(SecureCodeScreenDependencies dependencies,
                                                   FolderPickerFactory folderPicker, QWidget* parent)
    : SecureCodeScreen(dependencies, std::nullopt, pickerWhenFolders(dependencies, std::move(folderPicker)), parent) {}

// The empty picker leaves out the folder field, as the edition story takes no folder.
SecureCodeEditionScreen::SecureCodeEditionScreen(SecureCodeScreenDependencies dependencies, QString id, QWidget* parent)
    : SecureCodeScreen(std::move(dependencies), std::move(id), {}, parent) {}

}  // namespace kelvaro
