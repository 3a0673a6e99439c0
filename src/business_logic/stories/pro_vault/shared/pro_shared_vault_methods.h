#pragma once
// What a pro vault shares with colleagues: its shared vaults (created, renamed, deleted, left),
// the credentials and folders it shares or takes back, the events queued in a shared vault,
// the invitation of recipients and their access levels. Owned by its vault, which holds the
// shared vaults' orchestrators and recipient counts (and the other recipient calls).

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/pro_vault/pro_shared_vault_slot.h"
#include "foundation/observable.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class ProVaultOrchestrator;

class ProSharedVaultMethods {
public:
    explicit ProSharedVaultMethods(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProSharedVaultMethods(const ProSharedVaultMethods&) = delete;
    ProSharedVaultMethods& operator=(const ProSharedVaultMethods&) = delete;

    // --- the shared vaults held (the vault's sharedVaultOrchestrators) ---
    // The held shared vault of that id, or null.
    std::shared_ptr<ProSharedVaultOrchestratorInterface> sharedVault(std::int64_t id) const;

    // --- what it shares ---

    // A new shared vault owned by the user; no name: a one-element shared vault named "-".
    QCoro::Task<std::int64_t> createSharedFolder(std::optional<QString> name, bool withStateRebuild = true);
    // Shares one credential of the vault (its id and the folder that holds it) alone.
    QCoro::Task<void> setupSharedVaultWithUniqueInternetAccount(QString elementId, QString folderId);
    QCoro::Task<void> setupSharedVaultWithUniqueSecureCode(QString elementId, QString folderId);
    QCoro::Task<void> setupSharedVaultWithUniqueConnectorAccount(QString elementId, QString folderId);
    // Owner only. The credential shared alone comes back into the vault's folder; the vault is
    // uploaded with it before the shared vault is deleted, so a failure between loses nothing.
    QCoro::Task<void> unshareSharedInternetAccount(QString elementId, QString destinationFolderId);
    QCoro::Task<void> unshareSharedSecureCode(QString elementId, QString destinationFolderId);
    QCoro::Task<void> unshareSharedConnectorAccount(QString elementId, QString destinationFolderId);
    // Owner only. Every element of the shared folder comes back into the vault, under a folder
    // of the shared folder's name in the destination, in the same order of steps.
    QCoro::Task<void> unshareSharedFolder(std::int64_t sharedVaultId, QString destinationFolderId);
    // Owner only: deletes the shared vault for every recipient.
    QCoro::Task<void> deleteSharedVault(std::int64_t sharedVaultId, bool withStateRebuild = true);
    QCoro::Task<void> renameSharedVault(std::int64_t sharedVaultId, QString newName);
    // Without an id, the user's own is looked up by the vault's e-mail. The last owner cannot
    // leave (LastOwnerException, before any change).
    QCoro::Task<void> leaveSharedVault(std::int64_t sharedVaultId, std::optional<std::int64_t> myRecipientId = {});
    // The colleague joins blind.
    QCoro::Task<void> inviteRecipientToSharedVault(std::int64_t sharedVaultId, QString emailAddress);
    // A change that would leave no owner fails with LastOwnerException before any change.
    QCoro::Task<void> updateRecipientsRightsOnSharedVault(std::vector<std::int64_t> recipientIds,
                                                          std::int64_t sharedVaultId, AccessLevel accessLevel);
    // SharedVaultAccessDeniedException when the user's level in the element's shared vault does
    // not allow the operation; an element outside shared vaults is the user's own.
    void checkSharedVaultAccess(const QString& elementId, SharedVaultOperation operation) const;
    void checkSharedVaultAccess(std::int64_t sharedVaultId, SharedVaultOperation operation) const;

private:
    friend class ProVaultOrchestrator;
    friend class ProSynchro;
    friend struct ProSynchroSteps;
    friend class ProVaultEventsMethods;

    // The element and folder events of a shared vault's elements go through here.
    friend struct ProVaultEventsSteps;

    // Queues the event (ids inside the shared vault) in that shared vault and, when asked,
    // synchronises it; neither folds it nor rebuilds the state. std::out_of_range, before
    // queuing, for a shared vault the vault does not hold.
    QCoro::Task<void> _applyAndSyncEventForSharedVault(std::int64_t sharedVaultId, KelvaroEvent event,
                                                       bool synchronise);
    QCoro::Task<void> _shareAlone(CredentialKind kind, QString elementId, QString folderId);
    QCoro::Task<void> _unshare(std::int64_t sharedVaultId, QString destinationFolderId);
    QCoro::Task<void> _unshareElement(QString elementId, QString destinationFolderId);

    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
