/*
 * Plain structs, each one alternative of the event variant, with its tag and groups given by the
 * macro at its end. Generic code reaches their members through the field tables, so a member and
 * its table entry must change together. Only the two contact password backup kinds belong to a
 * group here; for the others, the grouping views return nothing.
 */
#pragma once
// The events that are not about a credential: devices, master password, password-backup
// keys, trusted contacts and their backups, shared vaults. Every field is required. Their field tables are in
// event_fields.h.

#include "business_logic/external_models/events/event_kind.h"
#include "foundation/date_time.h"

#include <QString>

#include <cstdint>

namespace kelvaro {

// Devices and master password.

struct PasswordBackupKeyGenerationEvent {
    QString passwordBackupKey;
    KELVARO_EVENT_KIND("generatePasswordBackupKey", noGroup);
};

struct DeviceAdditionEvent {
    // KelvaroEventListX::nextDeviceIndex() takes the greatest of these plus one: after 1, 2 and 4
    // it gives 5.
    std::int64_t deviceIndex = 0;
    QString name;
    QString appVersion;
    DateTime date;
    KELVARO_EVENT_KIND("addDevice", noGroup);
};

struct MasterPasswordUpdate {
    std::int64_t deviceIndex = 0;
    QString masterPwd;
    DateTime date;
    KELVARO_EVENT_KIND("updateMasterPassword", noGroup);
};

// Not looked at by nextDeviceIndex(): with devices 1 and 2 added and 2 removed, the next index is
// still 3, so a removed device's index is not given out again while its addition is in the list.
struct DeviceRemovalEvent {
    std::int64_t index = 0;
    KELVARO_EVENT_KIND("removeDevice", noGroup);
};

// Trusted contacts and the backups exchanged with them.

struct TrustedContactAdditionEvent {
    QString contactRelationshipID;
    QString name;
    QString secretKey;
    KELVARO_EVENT_KIND("addTrustedContact", noGroup);
};

struct TrustedContactNameEditionEvent {
    QString contactRelationshipID;
    QString name;
    KELVARO_EVENT_KIND("editTrustedContactName", noGroup);
};

struct TrustedContactConfirmationEvent {
    QString contactRelationshipID;
    QString serverId;
    KELVARO_EVENT_KIND("confirmTrustedContact", noGroup);
};

struct TrustedContactDropEvent {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("dropTrustedContact", noGroup);
};

// This kind and several below hold the same single member, so only the type tells them apart; code
// that handles them must match on the kind.
struct MyDataBackup {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("myDataBackup", noGroup);
};

struct MyDataBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelMyDataBackup", noGroup);
};

struct ContactDataBackup {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("contactDataBackup", noGroup);
};

struct ContactDataBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelContactDataBackup", noGroup);
};

struct MyPasswordBackup {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("myPasswordBackup", noGroup);
};

struct MyPasswordBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelMyPasswordBackup", noGroup);
};

struct ContactPasswordBackup {
    QString contactRelationshipID;
    // Not part of ContactPasswordBackupEventView, so code that needs the key must take this struct
    // from the event.
    QString passwordBackupKey;
    KELVARO_EVENT_KIND("contactPasswordBackup", contactPasswordBackup);
};

struct ContactPasswordBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelContactPasswordBackup", contactPasswordBackup);
};

// Shared vaults.

struct SharedVaultCreationEvent {
    QString elId;
    QString serverId;
    QString secretKey;
    KELVARO_EVENT_KIND("createSharedVault", noGroup);
};

// Carries no data: its presence in the log is the whole message, and its text form under its own
// tag is KelvaroEvent.sharedVaultSetUniqueElement().
struct SharedVaultUniqueElementSet {
    KELVARO_EVENT_KIND("sharedVaultSetUniqueElement", noGroup);
};

// Outside the edition group, whose view needs an elId and a date that this kind lacks.
struct SharedVaultNameEditionEvent {
    QString name;
    KELVARO_EVENT_KIND("sharedVaultEditName", noGroup);
};

struct SharedVaultRecipientAdditionEvent {
    // Starts at 0 so that a default-made event has a defined value; 0 does not mark a missing
    // index.
    std::int64_t idx = 0;
    QString serverId;
    QString name;
    KELVARO_EVENT_KIND("sharedVaultAddRecipient", noGroup);
};

struct SharedVaultRecipientRemovalEvent {
    std::int64_t idx = 0;
    KELVARO_EVENT_KIND("sharedVaultRemoveRecipient", noGroup);
};

struct SharedVaultDropEvent {
    QString elId;
    KELVARO_EVENT_KIND("dropSharedVault", noGroup);
};

struct GiveSharedVaultOwnershipEvent {
    std::int64_t idx = 0;
    KELVARO_EVENT_KIND("giveSharedVaultOwnership", noGroup);
};

struct RemoveSharedVaultOwnershipEvent {
    std::int64_t idx = 0;
    KELVARO_EVENT_KIND("removeSharedVaultOwnership", noGroup);
};

// Both ids are QStrings, so the compiler will not notice one given in place of the other.
struct SharedVaultMoveToFolder {
    QString sharedVaultId;
    QString elId;
    KELVARO_EVENT_KIND("moveSharedVaultIntoFolder", noGroup);
};

}  // namespace kelvaro
