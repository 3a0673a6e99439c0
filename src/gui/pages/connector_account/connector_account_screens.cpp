/*
 * Builds the create and edit pages of a connector account, its address tile and the dialog that
 * asks for a title. Both pages follow one pattern: the constructor creates the view model, fills
 * the fields from it, connects them afterwards and renders once. Edits then flow to the view
 * model, and its changed signal leads back to _render. The create page keeps _fields, _suggestions
 * and _boxes parallel to the declared fields, so one index must mean the same field in all three
 * and in the view model.
 */
#include "gui/pages/connector_account/connector_account_screens.h"

#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/controls/panels.h"
#include "gui/controls/suggestion_row.h"
#include "gui/dialogs/alert_frame.h"
#include "gui/frame/dialog_host.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/pages/vault_list/page_chrome.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// The hints help an on-screen keyboard choose its layout. They do not check the text; the pages
// show the errors that the view model reports.
Qt::InputMethodHints keyboardType(RequestableField type) {
    switch (type) {
        case RequestableField::dateOfBirth:
            return Qt::ImhDate | Qt::ImhTime;
        case RequestableField::email:
            return Qt::ImhEmailCharactersOnly;
        case RequestableField::phoneNumber:
            return Qt::ImhDigitsOnly;
        case RequestableField::firstname:
        case RequestableField::lastname:
        case RequestableField::postalAddress:
        case RequestableField::title:
        case RequestableField::iban:
        case RequestableField::newsletterConsent:
            return Qt::ImhNone;
    }
    // Reached for a value that is none of the enumerators; without it the function would end with
    // no result.
    return Qt::ImhNone;
}

// A fixed title wins over the text function and is shown as it is, without translation. When it is
// empty, the title argument must hold a callable.
QVBoxLayout* pageColumn(Page* page, TextFn title, QString fixedTitle = {}) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (fixedTitle.isEmpty())
        addAppBar(column, page, std::move(title));
    else
        addAppBar(column, page, [fixedTitle] { return fixedTitle; });
    return column;
}

}  // namespace

CreateConnectorAccountScreen::CreateConnectorAccountScreen(ConnectorCreationInputs inputs,
                                                           ConnectorPageDependencies dependencies, QString vaultName,
                                                           QWidget* parent)
    : Page(parent) {
    // Inputs and dependencies move into the view model, so the rest of the constructor reads the
    // inputs back through it.
    _viewModel = new CreateConnectorAccountViewModel(std::move(inputs), std::move(dependencies), this);
    // The text function passed here is empty, so an empty vault name must not select it: a single
    // blank keeps pageColumn on the fixed title.
    QVBoxLayout* page = pageColumn(this, {}, vaultName.isEmpty() ? QStringLiteral(" ") : vaultName);
    auto* form = new QWidget(this);
    // Supplies the button in _create, so it has to come before the lines that use it.
    QVBoxLayout* column = formFrame(form, _create);
    page->addWidget(form, 1);
    bindText(_create, [] { return qtTrId("connector_account_create_button"); });
    _create->setIcon(QIcon());

    _buildHeading(column);
    _title = addField(
        column, [] { return qtTrId("connector_account_title"); }, std::nullopt);
    // Set before _wire connects textChanged, so the initial text is not reported back as an edit.
    _title.field->setText(_viewModel->title());
    // Collects the text fields in page order for the Enter key; a newsletter field returns null
    // and is left out.
    std::vector<QLineEdit*> lines{_title.field};
    for (std::size_t i = 0; i < _viewModel->inputs().fields.size(); ++i)
        if (QLineEdit* line = _buildField(column, i)) lines.push_back(line);
    column->addStretch();
    _wire(lines);
    _render();
}

// What is created, and at which address.
void CreateConnectorAccountScreen::_buildHeading(QVBoxLayout* column) {
    auto* heading = new QLabel(column->parentWidget());
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 16px; font-weight: 600;"));
    // The label keeps the text function, which may be asked again later; the guarded pointer gives
    // an empty text once the view model is gone.
    QPointer<CreateConnectorAccountViewModel> vm(_viewModel);
    bindText(heading, [vm] { return vm ? vm->heading() : QString(); });
    column->addWidget(heading);
}

// The declared field at `index`: the newsletter box, or a text field (with the known logins under
// an e-mail field), whose line is returned.
QLineEdit* CreateConnectorAccountScreen::_buildField(QVBoxLayout* column, std::size_t index) {
    // Both paths below push one entry to each of the three vectors, null or empty where the field
    // has no such part. Leaving one out would shift the later indexes: with an e-mail field and
    // then a newsletter, entry 1 holds a box, an empty field and no suggestions.
    const ButtonFieldDeclaration& declared = _viewModel->inputs().fields[index];
    if (declared.type == RequestableField::newsletterConsent) {
        auto* box = new QCheckBox(column->parentWidget());
        bindText(box, [] { return qtTrId("connector_account_newsletter"); });
        // setChecked does not emit clicked. With toggled instead, the setChecked in _render would
        // report back as a press and flip the value again.
        connect(box, &QCheckBox::clicked, this, [this, index] { _viewModel->toggleNewsletter(index); });
        column->addWidget(box);
        _boxes.push_back(box);
        _fields.push_back({});
        _suggestions.push_back(nullptr);
        return nullptr;
    }
    // Copied because the label's text function outlives this call.
    const QString key = declared.key;
    LabelledField f = addField(
        column, [key] { return key; }, std::nullopt);
    f.field->setInputMethodHints(keyboardType(declared.type) | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Comes before the connection, so the starting value does not count as typing.
    f.field->setText(_viewModel->values().at(qsizetype(index)));
    connect(f.field, &QLineEdit::textChanged, this,
            [this, index](const QString& t) { _viewModel->setValue(index, t); });
    _fields.push_back(f);
    SuggestionRow* suggestions = nullptr;
    if (declared.type == RequestableField::email) {
        suggestions = new SuggestionRow(
            [this, index](int pressed) {
                // The login is copied before selectLogin, because the resulting change can lead to
                // _render and replace the row's labels while the text is still in use.
                const QString login = _suggestions[index]->labels().at(pressed);
                _viewModel->selectLogin(index, login);
            },
            column->parentWidget());
        suggestions->setFixedHeight(SuggestionRow::kHeight);
        // Stays hidden until _render finds logins to offer.
        suggestions->hide();
        column->addWidget(suggestions);
    }
    _suggestions.push_back(suggestions);
    _boxes.push_back(nullptr);
    return f.field;
}

// Enter moves to the next text field; in the last one it may press the button.
void CreateConnectorAccountScreen::_wire(const std::vector<QLineEdit*>& lines) {
    connect(_title.field, &QLineEdit::textChanged, this, [this](const QString& t) { _viewModel->setTitle(t); });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // For the fields e-mail, newsletter and phone number, lines holds the title, e-mail and
        // phone number: Enter in the e-mail field goes straight to the phone number, which has no
        // next line and may submit.
        QLineEdit* next = i + 1 < lines.size() ? lines[i + 1] : nullptr;
        connect(lines[i], &QLineEdit::returnPressed, this, [this, next] {
            if (next)
                next->setFocus();
            else if (_viewModel->returnInLastFieldSubmits())
                _viewModel->submit();
        });
    }
    connect(_create, &QPushButton::clicked, this, [this] { _viewModel->submit(); });
    connect(_viewModel, &CreateConnectorAccountViewModel::changed, this, &CreateConnectorAccountScreen::_render);
}

void CreateConnectorAccountScreen::_render() {
    showError(_title, _viewModel->titleError());
    for (std::size_t i = 0; i < _fields.size(); ++i) {
        if (_fields[i].field) {
            // Choosing a suggested login changes a value without typing, so the fields are written
            // here too. An unchanged text is left alone, since setText would move the cursor to
            // the end while the user types.
            setTextIfChanged(_fields[i].field, _viewModel->values().at(qsizetype(i)));
            showError(_fields[i], _viewModel->fieldErrors()[i]);
        }
        if (_suggestions[i]) {
            // The labels come first, because the row's visibility depends on the buttons it then
            // has.
            _suggestions[i]->setLabels(_viewModel->loginSuggestions(i));
            _suggestions[i]->setVisible(!_suggestions[i]->buttons().empty());
        }
        if (_boxes[i]) _boxes[i]->setChecked(_viewModel->newsletter(i));
    }
    // The button is disabled while the view model is busy and comes back with the next changed
    // signal after that.
    _create->setEnabled(!_viewModel->busy());
}

EditConnectorAccountScreen::EditConnectorAccountScreen(std::shared_ptr<const ConnectorAccountState> account,
                                                       ConnectorPageDependencies dependencies, QWidget* parent)
    : Page(parent) {
    _viewModel = new EditConnectorAccountViewModel(std::move(account), std::move(dependencies), this);
    QVBoxLayout* page = pageColumn(this, [] { return qtTrId("connector_account_edition_title"); });
    auto* form = new QWidget(this);
    // As on the create page, this call supplies the button, here in _save, before its icon is set.
    QVBoxLayout* column = formFrame(form, _save);
    page->addWidget(form, 1);
    _save->setIcon(kelvaroIcon(IconName::save, Qt::white, 20));
    _title = addField(
        column, [] { return qtTrId("connector_account_title"); }, std::nullopt);
    _title.field->setText(_viewModel->title());
    connect(_title.field, &QLineEdit::textChanged, this, [this](const QString& t) { _viewModel->setTitle(t); });
    connect(_title.field, &QLineEdit::returnPressed, this, [this] { _viewModel->submit(); });
    const QStringList labels = _viewModel->emailLabels();
    // One index serves emailLabels, emails, setEmail and emailErrors, so their order has to agree.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString key = labels[i];
        LabelledField f = addField(
            column, [key] { return key; }, std::nullopt);
        f.field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        f.field->setText(_viewModel->emails().at(i));
        connect(f.field, &QLineEdit::textChanged, this,
                [this, i](const QString& t) { _viewModel->setEmail(std::size_t(i), t); });
        // Enter submits from each of these lines, unlike on the create page, where it first moves
        // through the fields.
        connect(f.field, &QLineEdit::returnPressed, this, [this] { _viewModel->submit(); });
        _emails.push_back(f);
    }
    column->addWidget(formFieldLabel([] { return qtTrId("account_form_note"); }, column->parentWidget()));
    _note = new QPlainTextEdit(column->parentWidget());
    _note->setMinimumHeight(96);
    // Placed before the connection below, as setPlainText emits textChanged and would count as an
    // edit.
    _note->setPlainText(_viewModel->note());
    // This signal carries no text, so the whole note is read back at each change.
    connect(_note, &QPlainTextEdit::textChanged, this, [this] { _viewModel->setNote(_note->toPlainText()); });
    column->addWidget(_note);
    column->addStretch();
    connect(_save, &QPushButton::clicked, this, [this] { _viewModel->submit(); });
    connect(_viewModel, &EditConnectorAccountViewModel::changed, this, &EditConnectorAccountScreen::_render);
    _render();
}

// Updates the errors and the button alone. The texts are not written back, so typing and the
// cursor are left undisturbed.
void EditConnectorAccountScreen::_render() {
    showError(_title, _viewModel->titleError());
    for (std::size_t i = 0; i < _emails.size(); ++i) showError(_emails[i], _viewModel->emailErrors()[i]);
    _save->setEnabled(!_viewModel->busy());
}

ConnectorAccountTile::ConnectorAccountTile(std::shared_ptr<const ConnectorAccountState> account,
                                           std::function<void()> connect, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto* url = new CardSubtitle();
    url->setFullText(account->url);
    // The same callback goes to this button and to the card below, so both lead to one action.
    _connect = cardIconButton(
        IconName::launch, [] { return qtTrId("connector_account_connect"); }, connect, nullptr);
    column->addWidget(
        new TileCard(cardTitle([] { return QStringLiteral("Url"); }, nullptr), url, connect, {_connect}, this));
}

ConnectorAccountAccountTitleDialog::ConnectorAccountAccountTitleDialog(QString proposed, QWidget* parent)
    : TextEditDialog([] { return qtTrId("connector_account_title"); }, std::move(proposed),
                     [](const QString& text) -> std::optional<QString> {
                         // An empty text gets the message, while nullopt means no objection. The
                         // text is not trimmed: a single blank passes.
                         if (text.isEmpty()) return qtTrId("dialog_field_required");
                         return std::nullopt;
                     },
                     parent) {
    frame().setTitle([] { return qtTrId("connector_account_import_title"); });
}

// The new dialog is handed to the host at once and no pointer to it is kept here. The answer is an
// optional, so the caller must be ready for no title.
QCoro::Task<std::optional<QString>> showRequestConnectorAccountTitlePage(DialogHost& host, QString proposed) {
    auto answer = host.open(new ConnectorAccountAccountTitleDialog(std::move(proposed)));
    co_return co_await std::move(answer);
}

}  // namespace kelvaro
