/*
 * Asks for a folder name and a display name, and answers with both once neither is empty. Pressing
 * Enter in the second field and clicking the finish button both lead to _finish_(), which marks
 * the empty fields and keeps the dialog open, or passes the two texts to finish(). The cancel
 * button finishes with an empty answer.
 */
#include "gui/pages/sharing/perso_shared_vault_creation_form_dialog.h"

#include "gui/controls/form_parts.h"
#include "gui/frame/dialog_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Sets or clears the error of one field. A style sheet rule that depends on a dynamic property is
// not evaluated again when the property changes, so the field is unpolished and polished to take
// its new look.
void showRequired(QLineEdit* field, QLabel* error, bool missing) {
    error->setText(missing ? qtTrId("dialog_field_required") : QString());
    error->setVisible(missing);
    field->setProperty("kelvaroInvalid", missing);
    field->style()->unpolish(field);
    field->style()->polish(field);
}

QLineEdit* singleLine(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMinimumWidth(320);
    field->setMinimumHeight(36);
    return field;
}

}  // namespace

PersoSharedVaultCreationFormDialog::PersoSharedVaultCreationFormDialog(QString defaultDisplayName, QWidget* parent)
    : AlertDialog<SharedVaultStories::SharedFolderDetails>(parent) {
    // Typed names are not thrown away by a stray click.
    setDismissible(false);
    auto* content = frame().content();
    content->addWidget(formFieldLabel([] { return qtTrId("perso_shared_folder_name"); }, this));
    _folderName = singleLine(this);
    content->addWidget(_folderName);
    _folderNameError = formErrorLabel(this);
    content->addWidget(_folderNameError);
    content->addSpacing(12);
    content->addWidget(formFieldLabel([] { return qtTrId("perso_shared_folder_display_name"); }, this));
    _displayName = singleLine(this);
    _displayName->setText(defaultDisplayName);
    content->addWidget(_displayName);
    _displayNameError = formErrorLabel(this);
    content->addWidget(_displayNameError);

    // Enter in the first field moves on to the second instead of submitting a half-filled form.
    connect(_folderName, &QLineEdit::returnPressed, _displayName, [this] { _displayName->setFocus(); });
    connect(_displayName, &QLineEdit::returnPressed, this, [this] { _finish_(); });
    _cancel = frame().addButton([] { return qtTrId("sharing_cancel"); }, "text", [this] { finish(std::nullopt); });
    setCancelControl(_cancel);
    _finish = frame().addButton([] { return qtTrId("perso_shared_folder_finish"); }, "text", [this] { _finish_(); });
    _folderName->setFocus();
}

// Both fields are tested and marked before the early return, so two empty fields show two errors
// at once. With an empty folder name and "Ana" as display name, only the first error shows, and
// any earlier error on the second is cleared. The texts are passed on as typed, without trimming.
void PersoSharedVaultCreationFormDialog::_finish_() {
    const bool noFolder = _folderName->text().isEmpty();
    const bool noName = _displayName->text().isEmpty();
    showRequired(_folderName, _folderNameError, noFolder);
    showRequired(_displayName, _displayNameError, noName);
    if (noFolder || noName) return;
    finish(SharedVaultStories::SharedFolderDetails{_folderName->text(), _displayName->text()});
}

QCoro::Task<std::optional<SharedVaultStories::SharedFolderDetails>> showPersoSharedVaultCreationForm(
    DialogHost& host, QString defaultDisplayName) {
    co_return co_await host.open(new PersoSharedVaultCreationFormDialog(std::move(defaultDisplayName)));
}

}  // namespace kelvaro
