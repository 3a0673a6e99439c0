#pragma once
// The secure-code form as a widget and the two pages that host it: "New Code" (from the add
// menu) and "Code edition" (from a code's menu).

#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/pages/payments/form_fields.h"
#include "gui/pages/secure_code/secure_code_view_models.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvaro {

class AddFieldButton;

class SecureCodeForm final : public QWidget {
    Q_OBJECT
public:
    // A picker given: the folder field shows. In next-field mode Enter moves on to the next
    // field; otherwise Enter in the title or the code submits.
    SecureCodeForm(SecureCodeFormViewModel* viewModel, bool nextFieldMode, FolderPickerFactory folderPicker = {},
                   QWidget* parent = nullptr);

    SecureCodeFormViewModel& viewModel() { return *_viewModel; }
    const LabelledField& title() const { return _title; }
    const LabelledField& code() const { return _code; }
    FolderPickerField* folderField() const { return _folder; }
    QPlainTextEdit* noteField() const { return _note; }
    AddFieldButton* addFieldButton() const { return _addField; }
    QPushButton* saveButton() const { return _save; }

private:
    void _buildFields(QVBoxLayout* column, QWidget* body);
    void _buildNote(QVBoxLayout* column, QWidget* body);
    void _wire(bool nextFieldMode);
    void _onCodeReturn(bool nextFieldMode);
    void _render();

    SecureCodeFormViewModel* _viewModel;
    LabelledField _title;
    LabelledField _code;
    FolderPickerField* _folder = nullptr;
    QWidget* _noteBox;
    QPlainTextEdit* _note;
    QLabel* _noteError;
    AddFieldButton* _addField;
    QPushButton* _save;
};

class SecureCodeScreen : public Page {
    Q_OBJECT
public:
    SecureCodeScreenViewModel& viewModel() { return *_viewModel; }
    SecureCodeForm* form() const { return _form; }

protected:
    SecureCodeScreen(SecureCodeScreenDependencies dependencies, std::optional<QString> id,
                     FolderPickerFactory folderPicker, QWidget* parent);

private:
    SecureCodeScreenViewModel* _viewModel;
    SecureCodeForm* _form;
};

class SecureCodeCreationScreen final : public SecureCodeScreen {
    Q_OBJECT
public:
    // The folder field shows when the vault has a folder besides its root.
    explicit SecureCodeCreationScreen(SecureCodeScreenDependencies dependencies, FolderPickerFactory folderPicker = {},
                                      QWidget* parent = nullptr);
};

class SecureCodeEditionScreen final : public SecureCodeScreen {
    Q_OBJECT
public:
    SecureCodeEditionScreen(SecureCodeScreenDependencies dependencies, QString id, QWidget* parent = nullptr);
};

}  // namespace kelvaro
