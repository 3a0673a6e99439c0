#pragma once
// The internet account form as a widget: the scrolling fields over a "Save" button that stays
// at the bottom. It draws its view-model's state and hands every edit back to it.

#include "foundation/observable.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/pages/account_form/internet_account_form_view_model.h"

#include <QWidget>

#include <map>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class AddFieldButton;
class ElidedLabel;
class SuggestionRow;
class ObscureTextButton;

class InternetAccountForm final : public QWidget {
    Q_OBJECT
public:
    // The picker of the folder field; without one the field only names the chosen folder.
    InternetAccountForm(InternetAccountFormViewModel* viewModel, FolderPickerFactory folderPicker = {},
                        QWidget* parent = nullptr);

    InternetAccountFormViewModel& viewModel() { return *_viewModel; }

    QLineEdit* titleField() const { return _title; }
    QLabel* titleError() const { return _titleError; }
    QLineEdit* loginField() const { return _login; }
    QLineEdit* passwordField() const { return _password; }
    ObscureTextButton* revealButton() const { return _reveal; }
    QToolButton* generatorButton() const { return _generator; }
    QWidget* warningRow() const { return _warningRow; }
    QLabel* warningLabel() const;
    QWidget* suggestionBlock() const;
    QLabel* suggestionLines() const { return _suggestionLines; }
    QWidget* totpRow() const { return _totpRow; }
    QWidget* websiteSuggestionRow() const;
    QLabel* totpLabel() const { return _totpLabel; }
    QToolButton* totpDeleteButton() const { return _totpDelete; }
    ObscureTextButton* totpRevealButton() const { return _totpReveal; }
    QWidget* folderField() const { return _folderBox; }
    QLabel* folderNameLabel() const { return _folderName; }
    QPlainTextEdit* noteField() const { return _note; }
    QLabel* noteError() const { return _noteError; }
    AddFieldButton* addFieldButton() const { return _addField; }
    QPushButton* saveButton() const { return _save; }
    // The buttons shown in the two suggestion rows.
    std::vector<QPushButton*> websiteButtons() const;
    std::vector<QPushButton*> loginButtons() const;

    // One row per address field, in order.
    struct UrlRow {
        int key = 0;
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        QLineEdit* field = nullptr;
        QToolButton* remove = nullptr;  // null on the first row
        QLabel* error = nullptr;
    };
    const std::vector<UrlRow>& urlRows() const { return _urlRows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _buildWebsites(QVBoxLayout* column, QWidget* body);
    void _buildTitle(QVBoxLayout* column, QWidget* body);
    void _buildLogin(QVBoxLayout* column, QWidget* body);
    void _buildPassword(QVBoxLayout* column, QWidget* body);
    void _buildWarning(QVBoxLayout* column, QWidget* body);
    void _buildSuggestions(QWidget* body);
    void _placeSuggestions();
    void _buildTotp(QVBoxLayout* column, QWidget* body);
    void _buildFolder(QVBoxLayout* column, QWidget* body, const FolderPickerFactory& folderPicker);
    void _buildNote(QVBoxLayout* column, QWidget* body);
    void _buildAddField(QVBoxLayout* column, QWidget* body);
    void _markFieldsUnderSaveBar(QWidget* body);
    void _wire();
    void _render();
    void _renderUrls();
    void _renderTotp();
    void _onReturn(QLineEdit* field);
    std::vector<QLineEdit*> _lineFields() const;

    InternetAccountFormViewModel* _viewModel;
    Observable<bool> _obscured{true};
    // The one-time-password key is masked until its eye is pressed, each time the form opens.
    Observable<bool> _totpObscured{true};
    bool _loginRowSeen = false;  // the same for the known logins' row
    bool _websitesSeen = false;  // the same for the websites' row

    SuggestionRow* _websiteRow;
    QStringList _websiteNames;
    std::vector<WebsiteConfig> _websites;

    QLineEdit* _title;
    QLabel* _titleError;
    QLineEdit* _login;
    SuggestionRow* _loginRow;
    QStringList _logins;
    QLineEdit* _password;
    ObscureTextButton* _reveal;
    QToolButton* _generator;
    QWidget* _warningRow;
    ElidedLabel* _warning;
    QFrame* _suggestionBlock;
    QLabel* _suggestionLines;
    QWidget* _totpRow;
    QLabel* _totpLabel;
    ObscureTextButton* _totpReveal;
    QToolButton* _totpDelete;
    QVBoxLayout* _urlColumn;
    std::vector<UrlRow> _urlRows;
    QWidget* _folderBox;
    QLabel* _folderName = nullptr;
    QWidget* _noteBox;
    QPlainTextEdit* _note;
    QLabel* _noteError;
    AddFieldButton* _addField;
    QPushButton* _save;
};

}  // namespace kelvaro
