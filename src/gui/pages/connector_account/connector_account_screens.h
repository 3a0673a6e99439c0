#pragma once
// The connector-account pages as widgets: the creation page a partner's link opens, the
// edition page of an account's menu, and the unfolded account's content with its "Connect".

#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/pages/connector_account/connector_account_view_models.h"
#include "gui/pages/payments/form_fields.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class SuggestionRow;

class CreateConnectorAccountScreen final : public Page {
    Q_OBJECT
public:
    // title: the current vault's display name, shown in the app bar.
    CreateConnectorAccountScreen(ConnectorCreationInputs inputs, ConnectorPageDependencies dependencies,
                                 QString vaultName, QWidget* parent = nullptr);

    CreateConnectorAccountViewModel& viewModel() { return *_viewModel; }
    const LabelledField& title() const { return _title; }
    // One per declared field: a text field, or null for the newsletter box.
    const std::vector<LabelledField>& fields() const { return _fields; }
    const std::vector<QCheckBox*>& checkBoxes() const { return _boxes; }
    // The known logins under each e-mail field; null for other kinds.
    const std::vector<SuggestionRow*>& loginSuggestions() const { return _suggestions; }
    QPushButton* createButton() const { return _create; }

private:
    void _buildHeading(QVBoxLayout* column);
    QLineEdit* _buildField(QVBoxLayout* column, std::size_t index);
    void _wire(const std::vector<QLineEdit*>& lines);
    void _render();

    CreateConnectorAccountViewModel* _viewModel;
    LabelledField _title;
    std::vector<LabelledField> _fields;
    std::vector<QCheckBox*> _boxes;
    std::vector<SuggestionRow*> _suggestions;
    QPushButton* _create;
};

class EditConnectorAccountScreen final : public Page {
    Q_OBJECT
public:
    EditConnectorAccountScreen(std::shared_ptr<const ConnectorAccountState> account,
                               ConnectorPageDependencies dependencies, QWidget* parent = nullptr);

    EditConnectorAccountViewModel& viewModel() { return *_viewModel; }
    const LabelledField& title() const { return _title; }
    const std::vector<LabelledField>& emails() const { return _emails; }
    QPlainTextEdit* noteField() const { return _note; }
    QPushButton* saveButton() const { return _save; }

private:
    void _render();

    EditConnectorAccountViewModel* _viewModel;
    LabelledField _title;
    std::vector<LabelledField> _emails;
    QPlainTextEdit* _note;
    QPushButton* _save;
};

class ConnectorAccountTile final : public QWidget {
    Q_OBJECT
public:
    // connect: signs in at the partner.
    ConnectorAccountTile(std::shared_ptr<const ConnectorAccountState> account, std::function<void()> connect,
                         QWidget* parent = nullptr);
    QToolButton* connectButton() const { return _connect; }

private:
    QToolButton* _connect;
};

// "Import a connected account": the title of an account a partner hands over, prefilled with
// the proposal; none when cancelled.
class ConnectorAccountAccountTitleDialog final : public TextEditDialog {
    Q_OBJECT
public:
    explicit ConnectorAccountAccountTitleDialog(QString proposed, QWidget* parent = nullptr);
};
QCoro::Task<std::optional<QString>> showRequestConnectorAccountTitlePage(DialogHost& host, QString proposed);

}  // namespace kelvaro
