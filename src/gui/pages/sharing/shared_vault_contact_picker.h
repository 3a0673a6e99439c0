#pragma once
// The choice of one trusted contact to invite into a personal shared vault: a drop-down of the
// invitable contacts; "OK" stays disabled until one is chosen.

#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "gui/dialogs/alert_frame.h"

#include <memory>
#include <vector>

class QComboBox;
class QPushButton;

namespace kelvaro {

class DialogHost;

class SharedVaultContactPicker final : public AlertDialog<QString> {
    Q_OBJECT
public:
    explicit SharedVaultContactPicker(std::vector<std::shared_ptr<const TrustedContactState>> contacts,
                                      QWidget* parent = nullptr);
    QComboBox* list() const { return _list; }
    QPushButton* okButton() const { return _ok; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    QComboBox* _list;
    QPushButton* _ok;
    QPushButton* _cancel;
};

// The chosen contact's id, or none when the dialog is closed otherwise.
QCoro::Task<std::optional<QString>> showSharedVaultContactPicker(
    DialogHost& host, std::vector<std::shared_ptr<const TrustedContactState>> contacts);

}  // namespace kelvaro
