#pragma once
// The working entry of one trusted contact that the personal orchestrator keeps, rebuilt from
// the vault's trusted-contact events. Mutable; it holds the key shared with the contact, so it
// has no text form.

#include <QString>

#include <optional>

namespace kelvaro {

struct TrustedContactCache {
    QString contactRelationshipID;
    QString name;
    QString secretKey;
    // The contact's vault id on the personal server; none until the contact has confirmed.
    std::optional<QString> serverId;
    bool myDataBackup = false;      // the contact holds a backup of my data
    bool myPasswordBackup = false;  // the contact holds a backup of my master password
};

}  // namespace kelvaro
