#pragma once
// The dialogs the credential list asks, in the window that shows it, and the question asked
// when a partner could not delete a connector account.

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "gui/dialogs/alert_frame.h"
#include "gui/pages/credentials/credentials_ports.h"

#include <QPointer>

class QPushButton;

namespace kelvaro {

// "The account deletion on the website failed." with its warning; true for "Force deletion",
// false for "Do not delete", nothing when dismissed.
class ForcedDeletionDialog final : public AlertDialog<bool> {
    Q_OBJECT
public:
    explicit ForcedDeletionDialog(QWidget* parent = nullptr);
    QPushButton* forceButton() const { return _force; }
    QPushButton* keepButton() const { return _keep; }

private:
    QPushButton* _force;
    QPushButton* _keep;
};

// Opens each dialog in the dialog layer of the window that holds the anchor at that moment (nothing is asked,
// and the answer is none, once the anchor is gone). The folder picker reads the trees and the
// unusable folders of the elements to place.
CredentialDialogs credentialDialogsFor(std::function<QWidget*()> anchor, FolderTreeStates* trees,
                                       std::function<QSet<QString>(const std::vector<CredentialPtr>&)> unusable);

}  // namespace kelvaro
