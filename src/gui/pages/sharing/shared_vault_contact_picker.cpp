/*
 * Asks for one trusted contact by running the contacts' picker with a sharing title, and passes
 * its answer through.
 */
#include "gui/pages/sharing/shared_vault_contact_picker.h"

namespace kelvaro {

QCoro::Task<std::optional<QString>> showSharedVaultContactPicker(DialogHost& host, ContactList contacts) {
    auto pick =
        showTrustedContactPicker(host, std::move(contacts), [] { return qtTrId("sharing_contact_picker_title"); });
    co_return co_await std::move(pick);
}

}  // namespace kelvaro
