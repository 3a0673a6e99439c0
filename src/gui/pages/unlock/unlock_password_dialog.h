#pragma once
// The unlock's master-password prompt is the program's one master-password dialog.

#include "gui/pages/master_password/password_dialog.h"

namespace kelvaro {

using UnlockPasswordDialog = PasswordDialog;

inline QCoro::Task<std::optional<QString>> showUnlockPasswordDialog(DialogHost& host, PasswordDialogRequest request) {
    return showPasswordDialog(host, std::move(request));
}

}  // namespace kelvaro
