/*
 * Declares a two-field form dialog that answers with the folder and display names, and a coroutine
 * that opens it and waits for the answer.
 */
#pragma once
// The name of a new personal shared folder and the name its recipients see the user under.

#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/dialogs/alert_frame.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

class DialogHost;

class PersoSharedVaultCreationFormDialog final : public AlertDialog<SharedVaultStories::SharedFolderDetails> {
    Q_OBJECT
public:
    explicit PersoSharedVaultCreationFormDialog(QString defaultDisplayName, QWidget* parent = nullptr);
    QLineEdit* folderNameField() const { return _folderName; }
    QLineEdit* displayNameField() const { return _displayName; }
    // The error labels exist from construction on; their visibility tells whether the last check
    // found the field empty.
    QLabel* folderNameError() const { return _folderNameError; }
    QLabel* displayNameError() const { return _displayNameError; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* finishButton() const { return _finish; }

private:
    // Shared by the finish button and the Enter key, so both go through the same check before the
    // dialog can answer with names.
    void _finish_();

    QLineEdit* _folderName;
    QLineEdit* _displayName;
    QLabel* _folderNameError;
    QLabel* _displayNameError;
    QPushButton* _cancel;
    QPushButton* _finish;
};

// None when cancelled.
QCoro::Task<std::optional<SharedVaultStories::SharedFolderDetails>> showPersoSharedVaultCreationForm(
    DialogHost& host, QString defaultDisplayName);

}  // namespace kelvaro
