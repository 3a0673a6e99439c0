#pragma once
// What this build of the program does not offer yet: each entry a control, menu entry, tab or
// link kind that the pages have but whose page or feature is not built. The composition root
// leaves their ports empty, so none of them is shown; the change that builds one wires it there
// and takes its line out.

#include <QString>

#include <vector>

namespace kelvaro {

enum class NotOfferedEntry {
    // Pro vault set-up.
    proVaultSetup,
    proVaultEmailConfirmation,
    proSetupLinks,
    // Devices, trusted contacts, backups.
    devicesTab,
    trustedContactsTab,
    contactLinks,
};

struct NotOffered {
    NotOfferedEntry entry;
    // Where a user would find it.
    QString where;
};

const std::vector<NotOffered>& notOffered();
bool isNotOffered(NotOfferedEntry entry);

}  // namespace kelvaro
