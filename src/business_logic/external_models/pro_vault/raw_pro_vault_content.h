#pragma once
// The decrypted document of a professional vault: a mutable holder owned by the vault's
// orchestrator while the vault is unlocked. It keeps the document it was read from, so that
// writing it back keeps, in place, the top-level keys that a newer version added.

#include "business_logic/external_models/elements/connector_account_dto.h"
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/device_password_backup_public_key.h"
#include "business_logic/external_models/elements/folder_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/elements/secure_code_dto.h"
#include "business_logic/external_models/events/immutable_json_object.h"
#include "business_logic/external_models/pro_vault/content_fold_error.h"
#include "business_logic/external_models/pro_vault/shared_vault_parent_map.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <boost/json/fwd.hpp>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro {

class KelvaroEvent;

class RawProVaultContent {
public:
    RawProVaultContent() = default;
    RawProVaultContent(RawProVaultContent&&) noexcept = default;
    RawProVaultContent& operator=(RawProVaultContent&&) noexcept = default;
    RawProVaultContent(const RawProVaultContent&) = delete;
    RawProVaultContent& operator=(const RawProVaultContent&) = delete;

    // In the order of the written keys.
    Base64KeyPair sharingKeyPair;       // receives the keys of the shared vaults
    std::int64_t lastElementIndex = 0;  // the last number used for an element id
    std::vector<DevicePasswordBackupPublicKey> devicePasswordBackupPublicKeyList;
    std::vector<CreditCardDTO> creditCardList;
    std::vector<IbanDTO> ibanList;
    std::vector<FolderDTO> folderList;
    std::vector<SecureCodeDTO> secureCodeList;
    std::vector<InternetAccountDTO> internetAccountList;
    std::vector<ConnectorAccountDTO> connectorAccountList;
    std::vector<PasswordHistoryEntry> passwordHistory;         // in the order recorded
    std::optional<SharedVaultParentMap> sharedVaultParentMap;  // none: the document never had it
    // The document last read (empty for a new vault): the base of toJson, never written itself.
    ImmutableJsonObject sourceJson;

    // Throws JsonFormatError (or a record reader's error) on a malformed document; nothing
    // is half-read. Secure codes, then internet accounts, that reuse an id are repaired,
    // drawing fresh ids from the counter.
    static RawProVaultContent fromJson(const boost::json::object& json);
    // The document read, key for key and in its order, with the known keys replaced by the
    // current values; known keys it lacked come last, in field order.
    boost::json::object toJson() const;
    // The UTF-8 text of toJson(), byte for byte as boost::json::serialize writes it, written
    // straight from the lists: a vault of thousands of elements is written before each upload.
    QByteArray toJsonText() const;

    // A vault set up from scratch: only the current device's backup key, an empty folder
    // map and the counter at 0.
    static RawProVaultContent empty(const QString& deviceId, const QString& publicKey, Base64KeyPair sharingKeyPair);

    // Advances the counter and returns it as decimal text: "1", "2", ...
    QString nextElementID();

    // Folds one event in place. Element ids, parents and history ids go through `remap`.
    // Throws ContentFoldError for the kinds a professional vault cannot hold, leaving the
    // content as the events folded before made it.
    void applyEvent(const KelvaroEvent& event, const IdRemapTable& remap = {});
    // The table's entry for the id, else the id itself.
    static QString remappedId(const IdRemapTable& remap, const QString& id);

    // The queue folded before an upload, oldest first; its ids were drawn from this content,
    // so they are taken as they are. Folding the same queue again changes nothing.
    void foldQueue(const std::vector<KelvaroEvent>& queue);
    // The queue folded over this content when it is a newer copy from the server: every
    // queued creation takes the next number after the counter (and the events after it
    // follow the new id), so that it cannot collide with elements created elsewhere.
    void foldQueueWithNewIds(const std::vector<KelvaroEvent>& queue);
};

// The writer's merge: every key of base in base's order, then the keys of fresh that base
// lacks in fresh's order; a key that fresh holds takes fresh's value.
boost::json::object rawProVaultContentMergeMaps(const boost::json::object& base, const boost::json::object& fresh);

}  // namespace kelvaro
