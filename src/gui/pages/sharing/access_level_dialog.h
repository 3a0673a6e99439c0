#pragma once
// The access-level dialog of the pro accesses page: the four levels with their rights, then the
// exclusion; a tap outside or "Cancel" answers nothing.

#include "gui/dialogs/alert_frame.h"
#include "gui/pages/sharing/pro_shared_vault_infos_view_model.h"

#include <QPushButton>

#include <map>

namespace kelvaro {

class DialogHost;

class AccessLevelDialog final : public AlertDialog<EditAccessLevelResult> {
    Q_OBJECT
public:
    explicit AccessLevelDialog(int count, QWidget* parent = nullptr);
    QPushButton* choice(EditAccessLevelResult result) const { return _choices.at(result); }
    QPushButton* cancelButton() const { return _cancel; }

    // As wide as a dialog may be: each level's rights then hold on one or two lines, and the
    // five choices fit whole in the smallest window instead of the last one being cut by the
    // edge of a scrolling area.
    QSize sizeHint() const override;

private:
    std::map<EditAccessLevelResult, QPushButton*> _choices;
    QPushButton* _cancel;
};

QCoro::Task<std::optional<EditAccessLevelResult>> requestAccessLevelInput(DialogHost& host, int count);

}  // namespace kelvaro
