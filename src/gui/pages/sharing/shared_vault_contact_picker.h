#pragma once
// The choice of one trusted contact to invite into a personal shared vault: the contacts' own
// picker under the sharing title.

#include "gui/pages/contacts/forgotten_password_config.h"

namespace kelvaro {

using SharedVaultContactPicker = TrustedContactPicker;

// The chosen contact's id, or none when the dialog is closed otherwise.
QCoro::Task<std::optional<QString>> showSharedVaultContactPicker(DialogHost& host, ContactList contacts);

}  // namespace kelvaro
