#pragma once
// The events that are not about a credential: devices, master password, password-backup
// keys, trusted contacts and their backups, shared vaults. Every field is required.

#include "business_logic/external_models/events/event_schema.h"

namespace kelvaro {

// Devices and master password.

struct PasswordBackupKeyGenerationEvent {
    QString passwordBackupKey;
    KELVARO_EVENT_KIND("generatePasswordBackupKey", noGroup);
    static constexpr auto fields() {
        using E = PasswordBackupKeyGenerationEvent;
        namespace s = event_schema;
        return std::tuple{s::secretText("passwordBackupKey", &E::passwordBackupKey)};
    }
};

struct DeviceAdditionEvent {
    std::int64_t deviceIndex = 0;
    QString name;
    QString appVersion;
    DateTime date;
    KELVARO_EVENT_KIND("addDevice", noGroup);
    static constexpr auto fields() {
        using E = DeviceAdditionEvent;
        namespace s = event_schema;
        return std::tuple{s::integer("deviceIndex", &E::deviceIndex), s::text("name", &E::name),
                          s::text("appVersion", &E::appVersion), s::dateTime("date", &E::date)};
    }
};

struct MasterPasswordUpdate {
    std::int64_t deviceIndex = 0;
    QString masterPwd;
    DateTime date;
    KELVARO_EVENT_KIND("updateMasterPassword", noGroup);
    static constexpr auto fields() {
        using E = MasterPasswordUpdate;
        namespace s = event_schema;
        return std::tuple{s::integer("deviceIndex", &E::deviceIndex), s::secretText("masterPwd", &E::masterPwd),
                          s::dateTime("date", &E::date)};
    }
};

struct DeviceRemovalEvent {
    std::int64_t index = 0;
    KELVARO_EVENT_KIND("removeDevice", noGroup);
    static constexpr auto fields() {
        using E = DeviceRemovalEvent;
        namespace s = event_schema;
        return std::tuple{s::integer("index", &E::index)};
    }
};

// Trusted contacts and the backups exchanged with them.

struct TrustedContactAdditionEvent {
    QString contactRelationshipID;
    QString name;
    QString secretKey;
    KELVARO_EVENT_KIND("addTrustedContact", noGroup);
    static constexpr auto fields() {
        using E = TrustedContactAdditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID), s::text("name", &E::name),
                          s::secretText("secretKey", &E::secretKey)};
    }
};

struct TrustedContactNameEditionEvent {
    QString contactRelationshipID;
    QString name;
    KELVARO_EVENT_KIND("editTrustedContactName", noGroup);
    static constexpr auto fields() {
        using E = TrustedContactNameEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID), s::text("name", &E::name)};
    }
};

struct TrustedContactConfirmationEvent {
    QString contactRelationshipID;
    QString serverId;
    KELVARO_EVENT_KIND("confirmTrustedContact", noGroup);
    static constexpr auto fields() {
        using E = TrustedContactConfirmationEvent;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID),
                          s::text("serverId", &E::serverId)};
    }
};

struct TrustedContactDropEvent {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("dropTrustedContact", noGroup);
    static constexpr auto fields() {
        using E = TrustedContactDropEvent;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

struct MyDataBackup {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("myDataBackup", noGroup);
    static constexpr auto fields() {
        using E = MyDataBackup;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

struct MyDataBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelMyDataBackup", noGroup);
    static constexpr auto fields() {
        using E = MyDataBackupCancellation;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

struct ContactDataBackup {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("contactDataBackup", noGroup);
    static constexpr auto fields() {
        using E = ContactDataBackup;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

struct ContactDataBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelContactDataBackup", noGroup);
    static constexpr auto fields() {
        using E = ContactDataBackupCancellation;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

struct MyPasswordBackup {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("myPasswordBackup", noGroup);
    static constexpr auto fields() {
        using E = MyPasswordBackup;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

struct MyPasswordBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelMyPasswordBackup", noGroup);
    static constexpr auto fields() {
        using E = MyPasswordBackupCancellation;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

struct ContactPasswordBackup {
    QString contactRelationshipID;
    QString passwordBackupKey;
    KELVARO_EVENT_KIND("contactPasswordBackup", contactPasswordBackup);
    static constexpr auto fields() {
        using E = ContactPasswordBackup;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID),
                          s::secretText("passwordBackupKey", &E::passwordBackupKey)};
    }
};

struct ContactPasswordBackupCancellation {
    QString contactRelationshipID;
    KELVARO_EVENT_KIND("cancelContactPasswordBackup", contactPasswordBackup);
    static constexpr auto fields() {
        using E = ContactPasswordBackupCancellation;
        namespace s = event_schema;
        return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
    }
};

// Shared vaults.

struct SharedVaultCreationEvent {
    QString elId;
    QString serverId;
    QString secretKey;
    KELVARO_EVENT_KIND("createSharedVault", noGroup);
    static constexpr auto fields() {
        using E = SharedVaultCreationEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("serverId", &E::serverId),
                          s::secretText("secretKey", &E::secretKey)};
    }
};

struct SharedVaultUniqueElementSet {
    KELVARO_EVENT_KIND("sharedVaultSetUniqueElement", noGroup);
    static constexpr auto fields() { return std::tuple<>{}; }
};

struct SharedVaultNameEditionEvent {
    QString name;
    KELVARO_EVENT_KIND("sharedVaultEditName", noGroup);
    static constexpr auto fields() {
        using E = SharedVaultNameEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("name", &E::name)};
    }
};

struct SharedVaultRecipientAdditionEvent {
    std::int64_t idx = 0;
    QString serverId;
    QString name;
    KELVARO_EVENT_KIND("sharedVaultAddRecipient", noGroup);
    static constexpr auto fields() {
        using E = SharedVaultRecipientAdditionEvent;
        namespace s = event_schema;
        return std::tuple{s::integer("idx", &E::idx), s::text("serverId", &E::serverId), s::text("name", &E::name)};
    }
};

struct SharedVaultRecipientRemovalEvent {
    std::int64_t idx = 0;
    KELVARO_EVENT_KIND("sharedVaultRemoveRecipient", noGroup);
    static constexpr auto fields() {
        using E = SharedVaultRecipientRemovalEvent;
        namespace s = event_schema;
        return std::tuple{s::integer("idx", &E::idx)};
    }
};

struct SharedVaultDropEvent {
    QString elId;
    KELVARO_EVENT_KIND("dropSharedVault", noGroup);
    static constexpr auto fields() {
        using E = SharedVaultDropEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId)};
    }
};

struct GiveSharedVaultOwnershipEvent {
    std::int64_t idx = 0;
    KELVARO_EVENT_KIND("giveSharedVaultOwnership", noGroup);
    static constexpr auto fields() {
        using E = GiveSharedVaultOwnershipEvent;
        namespace s = event_schema;
        return std::tuple{s::integer("idx", &E::idx)};
    }
};

struct RemoveSharedVaultOwnershipEvent {
    std::int64_t idx = 0;
    KELVARO_EVENT_KIND("removeSharedVaultOwnership", noGroup);
    static constexpr auto fields() {
        using E = RemoveSharedVaultOwnershipEvent;
        namespace s = event_schema;
        return std::tuple{s::integer("idx", &E::idx)};
    }
};

struct SharedVaultMoveToFolder {
    QString sharedVaultId;
    QString elId;
    KELVARO_EVENT_KIND("moveSharedVaultIntoFolder", noGroup);
    static constexpr auto fields() {
        using E = SharedVaultMoveToFolder;
        namespace s = event_schema;
        return std::tuple{s::text("sharedVaultId", &E::sharedVaultId), s::text("elId", &E::elId)};
    }
};

}  // namespace kelvaro
