#pragma once
// "Advanced search & filters": the check boxes of the credential filter, each applied at once
// (the list behind follows), with the weak and very weak counts, "Reset" while any filter is
// on, and "OK".

#include "gui/dialogs/alert_frame.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/credentials/credential_filter_boxes.h"
#include "gui/pages/credentials/credentials_view_model.h"

#include <QCheckBox>

#include <initializer_list>
#include <variant>
#include <vector>

class QPushButton;

namespace kelvaro {

class CredentialFilters final : public AlertDialog<std::monostate> {
    Q_OBJECT
public:
    CredentialFilters(CredentialsViewModel& viewModel, QWidget* parent = nullptr);
    QCheckBox* checkBox(CredentialFilterBox box) const;
    QPushButton* resetButton() const { return _reset; }
    QPushButton* okButton() const { return _ok; }

private:
    void _addBox(CredentialFilterBox box);
    void _addSection(TextFn title, std::initializer_list<CredentialFilterBox> boxes);
    void _buildTreeExplanation();
    void _buildScrollHint();
    void _render();

    CredentialsViewModel& _viewModel;
    std::vector<std::pair<CredentialFilterBox, QCheckBox*>> _boxes;
    QPushButton* _reset;
    QPushButton* _ok;
};

}  // namespace kelvaro
