#pragma once
// The decrypted document of a professional shared vault: a mutable holder owned by the
// shared vault's orchestrator. Ids inside it carry no prefix; the vault's state shows them
// as "sv<id>/<element id>". Like the professional vault's content, it writes back the
// top-level keys of the document it was read from.

#include "business_logic/external_models/elements/connector_account_dto.h"
#include "business_logic/external_models/elements/folder_dto.h"
#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/elements/secure_code_dto.h"
#include "business_logic/external_models/elements/vault_stats.h"
#include "business_logic/external_models/events/immutable_json_object.h"
#include "business_logic/external_models/pro_vault/content_fold_error.h"
#include "business_logic/external_models/pro_vault/shared_vault_content_details.h"

#include <boost/json/fwd.hpp>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

class KelvaroEvent;

class RawProSharedVaultContent {
public:
    RawProSharedVaultContent() = default;
    RawProSharedVaultContent(std::int64_t lastElementID, std::vector<FolderDTO> folderList,
                             std::vector<InternetAccountDTO> internetAccountList,
                             std::vector<ConnectorAccountDTO> connectorAccountList,
                             std::vector<SecureCodeDTO> secureCodeList,
                             std::vector<PasswordHistoryEntry> passwordHistory, std::optional<bool> isOneElementVault);
    RawProSharedVaultContent(RawProSharedVaultContent&&) noexcept = default;
    RawProSharedVaultContent& operator=(RawProSharedVaultContent&&) noexcept = default;
    RawProSharedVaultContent(const RawProSharedVaultContent&) = delete;
    RawProSharedVaultContent& operator=(const RawProSharedVaultContent&) = delete;

    // In the order of the written keys.
    std::int64_t lastElementID = 0;  // the last number used for an element id
    std::vector<FolderDTO> folderList;
    std::vector<InternetAccountDTO> internetAccountList;
    std::vector<ConnectorAccountDTO> connectorAccountList;
    std::vector<SecureCodeDTO> secureCodeList;
    std::vector<PasswordHistoryEntry> passwordHistory;  // in the order recorded
    std::optional<bool> isOneElementVault;              // none: the document never had it
    // The document last read (empty for a content built here): the base of toJson.
    ImmutableJsonObject sourceJson;

    // A new shared vault: true when it shares a single element, false for a named folder.
    static RawProSharedVaultContent empty(bool isOneElementVault);

    // Throws JsonFormatError (or a record reader's error) on a malformed document. Every
    // account whose current password has no history entry gets one dated 12 July 2023,
    // put in front of the history; then secure codes and internet accounts that reuse an id
    // are repaired with fresh ids from the counter.
    static RawProSharedVaultContent fromJson(const boost::json::object& json);
    // The document read with the known keys replaced in place; missing known keys last.
    boost::json::object toJson() const;
    // The UTF-8 text of toJson(), byte for byte, written straight from the lists.
    QByteArray toJsonText() const;

    // Advances the counter and returns it as decimal text; ContentFoldError when the counter
    // is at the largest 64-bit integer.
    QString nextElementID();

    // Folds one event in place. Ids may come bare ("5") or prefixed ("sv12/5"); both name
    // element "5", after `remap`. Throws ContentFoldError for the kinds a shared vault
    // cannot hold, leaving the content as the events folded before made it.
    void applyEvent(const KelvaroEvent& event, const IdRemapTable& remap = {});
    // The part of the id after its last "/", then the table's entry for it if any.
    static QString remappedUnprefixedId(const QString& id, const IdRemapTable& remap = {});

    // The queue folded before an upload, oldest first. A history entry already present is not
    // added again, so a queue folded again after a failed upload changes nothing more.
    void foldQueue(const std::vector<KelvaroEvent>& queue);
    // The queue folded over this content when it is a newer copy from the server: queued
    // creations take the numbers after the counter, the events after them follow.
    void foldQueueWithNewIds(const std::vector<KelvaroEvent>& queue);

    // The summary sent with an upload: connector accounts, then internet accounts, then
    // codes. The summary leaves the device unencrypted, so every url goes through
    // `withoutSensitiveData` (the services' reduction to scheme and host).
    SharedVaultContentDetails getContentDetailsForServerView(
        const std::function<QString(const QString&)>& withoutSensitiveData) const;
    // occurrences: for a password, how many internet accounts of the professional vault,
    // its shared vaults included, use it.
    VaultStats getStats(const QHash<QString, int>& occurrences, const AccountStrengthFunction& strength) const;
};

}  // namespace kelvaro
