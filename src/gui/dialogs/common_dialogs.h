#pragma once
// The dialogs many screens share. Each opens in the window's dialog layer and completes when
// it closes, with the user's answer, or nothing (false for confirmations) on cancel.

#include "gui/dialogs/alert_frame.h"
#include "gui/l10n/retranslate.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

class DialogHost;
class InternetAccountState;

// ---- Confirmation ----

struct ConfirmationOptions {
    std::optional<TextFn> title;
    // Shown under the message on an amber advice tile.
    std::optional<TextFn> warningMessage;
    // The theme role of the confirm button ("text"; "danger" for deletions).
    const char* confirmRole = "text";
    // The buttons show their captions in capitals unless said otherwise.
    CaptionCase cancelCase = CaptionCase::capitals;
    CaptionCase confirmCase = CaptionCase::capitals;
};

class ConfirmationDialog final : public AlertDialog<bool> {
    Q_OBJECT
public:
    ConfirmationDialog(TextFn cancelCaption, TextFn message, TextFn confirmCaption, ConfirmationOptions options = {},
                       QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* confirmButton() const { return _confirm; }

private:
    QPushButton* _cancel;
    QPushButton* _confirm;
};

// True on confirm; false on cancel or a click outside.
QCoro::Task<bool> showConfirmationDialog(DialogHost& host, TextFn cancelCaption, TextFn message, TextFn confirmCaption,
                                         ConfirmationOptions options = {});
// "Cancel" and a red "Delete".
QCoro::Task<bool> showDeletionConfirmationDialog(DialogHost& host, TextFn message, std::optional<TextFn> title = {});

// ---- Text entry ----

// An error text for a typed text, or nothing when it is valid.
using TextValidator = std::function<std::optional<QString>(const QString&)>;

// One field; "Save" (or Enter) closes with the text once it passes: required, then the
// caller's validator. Only its buttons close it.
class TextEditDialog : public AlertDialog<QString> {
    Q_OBJECT
public:
    TextEditDialog(TextFn label, QString initialValue = {}, TextValidator validator = {}, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    // The error under the field, "" when none.
    QString errorText() const;

private:
    void _save_();
    bool _check();

    TextValidator _validator;
    QLineEdit* _field;
    QLabel* _error;
    QPushButton* _save;
    QPushButton* _cancel;
    bool _typed = false;
};

QCoro::Task<std::optional<QString>> showTextEditionDialog(DialogHost& host, TextFn label, QString initialValue = {},
                                                          TextValidator validator = {});

// ---- Folder creation ----

struct FolderCreation {
    QString name;
    QString parentID;
    bool operator==(const FolderCreation&) const = default;
};

// The folder picker of the credential screens, as the folder dialog needs it.
class FolderPickerField : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void folderChosen(const QString& folderId);
};
using FolderPickerFactory = std::function<FolderPickerField*(QWidget* parent)>;

class FolderCreationDialog final : public AlertDialog<FolderCreation> {
    Q_OBJECT
public:
    // Without a picker the parent is the root folder.
    explicit FolderCreationDialog(FolderPickerFactory picker = {}, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return _name; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QString errorText() const;

private:
    void _save_();

    QString _parentId;
    QLineEdit* _name;
    QLabel* _error;
    QPushButton* _save;
    QPushButton* _cancel;
    bool _typed = false;
};

QCoro::Task<std::optional<FolderCreation>> showFolderCreationDialog(DialogHost& host, FolderPickerFactory picker = {});

// ---- Internet account choice ----

class InternetAccountPicker final : public AlertDialog<QString> {
    Q_OBJECT
public:
    explicit InternetAccountPicker(std::vector<std::shared_ptr<const InternetAccountState>> accounts,
                                   QWidget* parent = nullptr);
    QComboBox* list() const { return _list; }
    QPushButton* okButton() const { return _ok; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    QComboBox* _list;
    QPushButton* _ok;
    QPushButton* _cancel;
};

// The chosen account's id, or nothing.
QCoro::Task<std::optional<QString>> showInternetAccountPicker(
    DialogHost& host, std::vector<std::shared_ptr<const InternetAccountState>> accounts);

// ---- Information ----

class InformationDialog final : public AlertDialog<std::monostate> {
    Q_OBJECT
public:
    InformationDialog(TextFn message, TextFn title, QWidget* parent = nullptr);
    QPushButton* okButton() const { return _ok; }

private:
    QPushButton* _ok;
};

QCoro::Task<void> showInformationDialog(DialogHost& host, TextFn message, TextFn title);

// ---- Address of a pro vault for a new device ----

class UrlDialog final : public AlertDialog<std::monostate> {
    Q_OBJECT
public:
    explicit UrlDialog(QString url, QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* copyButton() const { return _copy; }

private:
    QPushButton* _cancel;
    QPushButton* _copy;
};

QCoro::Task<void> showUrlDialog(DialogHost& host, QString url);

}  // namespace kelvaro
