#pragma once
// The page from which the user imports credentials into the open vault: the import button, the
// export steps of common password managers, and the column names a hand-made file must use. It
// closes itself once a file is imported.

#include "gui/frame/navigator.h"
#include "gui/pages/import/import_credentials_view_model.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace kelvaro {

class PasswordManagerCard;

class ImportCredentialsScreen final : public Page {
    Q_OBJECT
public:
    explicit ImportCredentialsScreen(ImportCredentialsPorts ports, QWidget* parent = nullptr);

    ImportCredentialsViewModel& viewModel() { return *_viewModel; }
    QPushButton* importButton() const { return _import; }
    const std::vector<PasswordManagerCard*>& cards() const { return _cards; }
    QLabel* columnList() const { return _columns; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _render();
    void _openHelp(PasswordManager manager);

    ImportCredentialsViewModel* _viewModel;
    QPushButton* _import;
    QGridLayout* _grid;
    std::vector<PasswordManagerCard*> _cards;
    QLabel* _columns;
};

}  // namespace kelvaro
