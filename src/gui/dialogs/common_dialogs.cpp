/*
 * Builds the content of the common dialogs in their constructors and pairs them with coroutines
 * that open one on the host and wait for its answer. A button press or Enter ends in finish(),
 * whose value comes back through host.open() as an optional, and the coroutine passes that on,
 * flattens it to a bool or drops it. The two dialogs with a text field share one way of showing
 * errors: the label's visibility is the state, and errorText() reads it back from there. Text that
 * depends on the language is handed over as functions, so it can be produced again when the
 * language changes.
 */
#include "gui/dialogs/common_dialogs.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "gui/controls/buttons.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/controls/panels.h"
#include "gui/controls/qr_code_view.h"
#include "gui/frame/dialog_host.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// The text is bound as a function rather than set once, so an open dialog follows a change of
// language.
QLabel* messageLabel(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    // QLabel guesses the format by default, so a message that quotes a name with angle brackets in
    // it could be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    KelvaroThemeData::setRole(label, "body");
    bindText(label, std::move(text));
    return label;
}

// An empty optional clears and hides the label and takes the invalid mark off the field; a value
// does the reverse. Label and mark are set together here, so they can't disagree.
void showError(QLineEdit* field, QLabel* error, const std::optional<QString>& text) {
    error->setText(text.value_or(QString()));
    error->setVisible(text.has_value());
    field->setProperty("kelvaroInvalid", text.has_value());
    // Qt does not evaluate style sheet rules again when a dynamic property changes. Without this
    // pair, run after the property is set, the field would keep its former look.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

// Single-line text settings of the forms: no spell checking, first letter of a sentence in
// capitals (a desktop keyboard has no automatic capitals to switch on).
QLineEdit* formField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMinimumWidth(280);
    return field;
}

}  // namespace

// ---- Confirmation ----

ConfirmationDialog::ConfirmationDialog(TextFn cancelCaption, TextFn message, TextFn confirmCaption,
                                       ConfirmationOptions options, QWidget* parent)
    : AlertDialog<bool>(parent) {
    // Closing without a button is harmless here, because showConfirmationDialog() reads a missing
    // answer as a refusal.
    setDismissible(true);
    if (options.title) frame().setTitle(*options.title);
    frame().content()->addWidget(messageLabel(std::move(message), this));
    if (options.warningMessage) {
        frame().content()->addWidget(dialogWarningTile(*options.warningMessage, this));
    }
    // Cancel is added before confirm because the last button added becomes the frame's main
    // button. Swapping the two would also swap which one is the default.
    _cancel = frame().addButton(
        std::move(cancelCaption), "text", [this] { finish(false); }, options.cancelCase);
    _confirm = frame().addButton(
        std::move(confirmCaption), options.confirmRole, [this] { finish(true); }, options.confirmCase);
}

QCoro::Task<bool> showConfirmationDialog(DialogHost& host, TextFn cancelCaption, TextFn message, TextFn confirmCaption,
                                         ConfirmationOptions options) {
    auto* dialog = new ConfirmationDialog(std::move(cancelCaption), std::move(message), std::move(confirmCaption),
                                          std::move(options));
    const auto answer = co_await host.open(dialog);
    // Three outcomes become two: confirm gives true, while the cancel button's false and a close
    // with no answer both give false.
    co_return answer.value_or(false);
}

QCoro::Task<bool> showDeletionConfirmationDialog(DialogHost& host, TextFn message, std::optional<TextFn> title) {
    ConfirmationOptions options;
    options.title = std::move(title);
    // The options keep only this pointer, not a copy of the characters, so a role has to be a
    // string that outlives the dialog's construction, as a literal does.
    options.confirmRole = "danger";
    co_return co_await showConfirmationDialog(
        host, [] { return qtTrId("dialog_cancel"); }, std::move(message), [] { return qtTrId("dialog_delete"); },
        std::move(options));
}

// ---- Text entry ----

TextEditDialog::TextEditDialog(TextFn label, QString initialValue, TextValidator validator, QWidget* parent)
    : AlertDialog<QString>(parent), _validator(std::move(validator)) {
    // A stray click outside must not throw away what was typed.
    setDismissible(false);
    frame().content()->addWidget(formFieldLabel(std::move(label), this));
    _field = formField(this);
    // QLineEdit emits textEdited for the user's changes only, so an initial value, even an invalid
    // one, shows no error until the user types or saves.
    _field->setText(initialValue);
    frame().content()->addWidget(_field);
    _error = formErrorLabel(this);
    frame().content()->addWidget(_error);
    // Checked again after each change once the user has typed.
    connect(_field, &QLineEdit::textEdited, this, [this] {
        _typed = true;
        _check();
    });
    connect(_field, &QLineEdit::returnPressed, this, [this] { _save_(); });
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
    setCancelControl(_cancel);
    _save = frame().addButton([] { return qtTrId("dialog_save"); }, "text", [this] { _save_(); });
    retranslate(this, [this] {
        // The label holds finished text, not a function, so the check has to run again to word the
        // error in the new language. A hidden error is left alone: otherwise changing the language
        // could accuse the user of an empty field not yet touched.
        if (_error->isVisible()) _check();
    });
}

// isVisible() also depends on the ancestors, so this gives an empty string while the dialog itself
// is not on screen.
QString TextEditDialog::errorText() const {
    return _error->isVisible() ? _error->text() : QString();
}

// The empty test comes first, so a validator is not called with an empty text and needs no case
// for it. Without a validator any other text passes, even a single space. The display is updated
// on both outcomes, which is how an earlier error disappears once the text is right.
bool TextEditDialog::_check() {
    std::optional<QString> error;
    const QString text = _field->text();
    if (text.isEmpty())
        error = qtTrId("dialog_field_required");
    else if (_validator)
        error = _validator(text);
    showError(_field, _error, error);
    return !error;
}

void TextEditDialog::_save_() {
    // The check is repeated here because the user may save the initial value without having edited
    // it. When it fails the dialog stays open with the error showing.
    if (_check()) finish(_field->text());
}

QCoro::Task<std::optional<QString>> showTextEditionDialog(DialogHost& host, TextFn label, QString initialValue,
                                                          TextValidator validator) {
    co_return co_await host.open(new TextEditDialog(std::move(label), std::move(initialValue), std::move(validator)));
}

// ---- Folder creation ----

FolderCreationDialog::FolderCreationDialog(FolderPickerFactory picker, QWidget* parent)
    : AlertDialog<FolderCreation>(parent), _parentId(QStringLiteral("0_0")) {
    setDismissible(false);
    frame().content()->addWidget(formFieldLabel([] { return qtTrId("folder_creation_dialog_name"); }, this));
    _name = formField(this);
    frame().content()->addWidget(_name);
    _error = formErrorLabel(this);
    frame().content()->addWidget(_error);
    // The picker only reports choices. _parentId starts at the root folder and each choice
    // overwrites it, so the last one wins, and saving without choosing creates the folder in the
    // root.
    if (picker) {
        frame().content()->addSpacing(24);
        auto* field = picker(this);
        connect(field, &FolderPickerField::folderChosen, this, [this](const QString& id) { _parentId = id; });
        frame().content()->addWidget(field);
    }
    connect(_name, &QLineEdit::textEdited, this, [this] {
        _typed = true;
        // Being empty is the only error a name can have here, so the first character typed removes
        // the message and deleting the last one brings it back.
        const bool empty = _name->text().isEmpty();
        showError(_name, _error, empty ? std::optional(qtTrId("dialog_field_required")) : std::nullopt);
    });
    connect(_name, &QLineEdit::returnPressed, this, [this] { _save_(); });
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
    setCancelControl(_cancel);
    _save = frame().addButton([] { return qtTrId("dialog_save"); }, "text", [this] { _save_(); });
}

QString FolderCreationDialog::errorText() const {
    return _error->isVisible() ? _error->text() : QString();
}

void FolderCreationDialog::_save_() {
    if (_name->text().isEmpty()) {
        showError(_name, _error, qtTrId("dialog_field_required"));
        return;
    }
    // The name is passed on as typed, without trimming, together with the parent chosen by this
    // moment.
    finish(FolderCreation{_name->text(), _parentId});
}

QCoro::Task<std::optional<FolderCreation>> showFolderCreationDialog(DialogHost& host, FolderPickerFactory picker) {
    co_return co_await host.open(new FolderCreationDialog(std::move(picker)));
}

// ---- Internet account choice ----

InternetAccountPicker::InternetAccountPicker(std::vector<std::shared_ptr<const InternetAccountState>> accounts,
                                             QWidget* parent)
    : AlertDialog<QString>(parent) {
    setDismissible(true);
    frame().setTitle([] { return qtTrId("account_picker_title"); });
    _list = new QComboBox(this);
    _list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row shows name and login, for instance "Work (ann)", while the id travels as item data.
    // Two accounts with the same caption therefore still give different answers.
    for (const auto& account : accounts)
        _list->addItem(account->name + QStringLiteral(" (") + account->login + QLatin1Char(')'), account->id);
    // QComboBox selects the first item by itself when an empty list is filled, so the selection
    // has to be cleared after the loop, not before it.
    _list->setCurrentIndex(-1);  // nothing chosen at first
    KelvaroThemeData::dropDownTheme(_list);
    // Nothing is chosen at first; until then the list says what OK waits for.
    retranslate(_list, [list = _list] { list->setPlaceholderText(qtTrId("account_picker_placeholder")); });
    frame().content()->addWidget(_list);
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
    // The button is enabled only while a row is selected, so currentData() is that row's id when
    // this runs.
    _ok = frame().addButton([] { return qtTrId("dialog_ok"); }, "text",
                            [this] { finish(_list->currentData().toString()); });
    _ok->setEnabled(false);
    // Connected after the list is filled and cleared, so those index changes don't reach the
    // button. With no accounts the index stays at -1 and OK stays disabled.
    connect(_list, &QComboBox::currentIndexChanged, this, [this](int index) { _ok->setEnabled(index >= 0); });
}

QCoro::Task<std::optional<QString>> showInternetAccountPicker(
    DialogHost& host, std::vector<std::shared_ptr<const InternetAccountState>> accounts) {
    co_return co_await host.open(new InternetAccountPicker(std::move(accounts)));
}

// ---- Information ----

InformationDialog::InformationDialog(TextFn message, TextFn title, QWidget* parent)
    : AlertDialog<std::monostate>(parent) {
    setDismissible(true);
    frame().setTitle(std::move(title));
    frame().content()->addWidget(messageLabel(std::move(message), this));
    // There is nothing to decide, so the answer is an empty value; showInformationDialog() drops
    // it and only waits for the close.
    _ok = frame().addButton([] { return qtTrId("dialog_ok"); }, "text", [this] { finish(std::monostate{}); });
}

QCoro::Task<void> showInformationDialog(DialogHost& host, TextFn message, TextFn title) {
    co_await host.open(new InformationDialog(std::move(message), std::move(title)));
}

// ---- Address for a new device ----

UrlDialog::UrlDialog(QString url, QWidget* parent) : AlertDialog<std::monostate>(parent) {
    setDismissible(false);
    frame().setTitle([] { return qtTrId("url_dialog_title"); });
    auto* qr = new QrCodeView(url, 200, this);
    // The alignment keeps the code at its own size in the middle instead of letting the column
    // stretch it.
    frame().content()->addWidget(qr, 0, Qt::AlignHCenter);
    auto* sentence = messageLabel([] { return qtTrId("url_dialog_body"); }, this);
    sentence->setAlignment(Qt::AlignHCenter);
    frame().content()->addWidget(sentence);
    frame().content()->addSpacing(12);
    // The address is the same in every language, so it is set directly instead of being bound. It
    // can also be selected with the mouse, as an alternative to the copy button.
    auto* address = new QLabel(url, this);
    address->setTextFormat(Qt::PlainText);
    address->setAlignment(Qt::AlignHCenter);
    address->setWordWrap(true);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    frame().content()->addWidget(address);
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
    setCancelControl(_cancel);
    // It goes in through addWidget(), and pressing it does not call finish() here. The dialog
    // names it as its own default, which AlertDialog::defaultButton() prefers to the frame's main
    // button.
    auto* copy = new ClipboardButton(
        url, [] { return qtTrId("url_dialog_copy_label"); }, false);
    frame().addWidget(copy);
    _copy = copy;
    // What the dialog is for: Enter copies the address.
    setDefaultButton(copy);
}

QCoro::Task<void> showUrlDialog(DialogHost& host, QString url) {
    co_await host.open(new UrlDialog(std::move(url)));
}

}  // namespace kelvaro
