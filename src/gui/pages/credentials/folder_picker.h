#pragma once
// The folder picker: every folder of the vault, root first, indented by depth and searchable by
// name, in a dialog titled "Pick a folder". The folders that the elements to place must not go
// into are grey and cannot be chosen; choosing another asks for a confirmation. Also the
// creation forms' field that opens it.

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/dialog_host.h"
#include "gui/pages/credentials/folder_picker_view_model.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace kelvaro {

class CredentialListView;
class SearchFooter;

class FolderList final : public Dialog<FolderRowPtr> {
    Q_OBJECT
public:
    // The view-model's onChosen and isShown are the dialog's own.
    explicit FolderList(FolderPickerViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    FolderPickerViewModel& viewModel() { return *_viewModel; }
    CredentialListView* list() const { return _list; }
    SearchFooter* footer() const { return _footer; }
    QPushButton* cancelButton() const { return _cancel; }

    QSize sizeHint() const override;

private:
    FolderPickerViewModel* _viewModel;
    CredentialListView* _list;
    SearchFooter* _footer;
    QPushButton* _cancel;
};

// Opens the picker for the elements (none: any folder may be chosen); the chosen folder, or
// none when closed.
QCoro::Task<std::optional<FolderRowPtr>> showFolderPicker(DialogHost& host, FolderTreeStates& trees,
                                                          QSet<QString> unusable);

// The creation forms' "Create in folder" field: the chosen folder's icon and name, first the
// root folder; a press opens the picker.
class FolderPickerFormField final : public FolderPickerField {
    Q_OBJECT
public:
    // Opens the picker and answers the chosen folder (none when closed).
    using Picker = std::function<QCoro::Task<std::optional<FolderRowPtr>>()>;
    FolderPickerFormField(FolderRows folders, Picker picker, QWidget* parent = nullptr);
    QString folderId() const { return _folder ? _folder->id : QString(); }
    QLabel* nameLabel() const { return _name; }
    QCoro::Task<void> open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _show(FolderRowPtr folder);

    FolderRowPtr _root;
    FolderRowPtr _folder;
    Picker _picker;
    QLabel* _icon;
    QLabel* _name;
};

}  // namespace kelvaro
