#pragma once
// The personal shared vaults a personal vault holds: their creation, their members and access
// levels, and the credentials shared alone or taken back. Owned by its vault, whose registry of
// shared vaults it works on.

#include "business_logic/external_models/elements/access_level.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class KelvaroEvent;
class PersoSharedVaultOrchestrator;
class PersoVaultOrchestrator;
class SharedVaultEventSource;

class SharedVaultMethods {
public:
    explicit SharedVaultMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    SharedVaultMethods(const SharedVaultMethods&) = delete;
    SharedVaultMethods& operator=(const SharedVaultMethods&) = delete;

    // The shared vault of an id is the one registered under its shared vault part; every
    // operation below fails with std::out_of_range when none is.

    // Registers a new shared vault on the server, queues its creation here and synchronises it;
    // gives its element id. Without a name it holds one credential.
    QCoro::Task<QString> createSharedVault(std::optional<QString> name, QString creatorName,
                                           bool withSyncAndStateRebuild = true);
    // Shares one credential: a new unnamed shared vault placed in the element's folder, then the
    // element moved into its root.
    QCoro::Task<void> setupSharedVaultWithUniqueInternetAccount(QString id, QString parentId, QString creatorName);
    QCoro::Task<void> setupSharedVaultWithUniqueSecureCode(QString id, QString parentId, QString creatorName);
    QCoro::Task<void> setupSharedVaultWithUniqueConnectorAccount(QString id, QString parentId, QString creatorName);
    // Owner outside shared vaults; else mine in the element's shared vault (reader when none
    // is registered or I am no recipient). Never fails.
    AccessLevel accessLevel(const QString& id) const;
    std::optional<std::int64_t> sharedVaultMyRecipientIndex(const QString& id) const;
    AccessLevel getRecipientAccessLevel(const QString& id, std::int64_t recipientIndex) const;
    // False, sending nothing, while the contact has not confirmed. Owner only.
    QCoro::Task<bool> inviteConfirmedTrustedContactToShareVault(QString id, QString contactRelationshipId);
    // Owner only; synchronise the shared vault, then this vault, and rebuild.
    QCoro::Task<void> addRecipientOwnershipOnSharedVault(QString id, std::int64_t recipientIndex);
    QCoro::Task<void> removeRecipientOwnershipOnSharedVault(QString id, std::int64_t recipientIndex);
    // My own index (or none when mine is none too) is leaving: the shared vault is dropped here.
    QCoro::Task<void> removeRecipientFromSharedVault(QString id, std::optional<std::int64_t> recipientIndex);
    // Owner only: every recipient removed on the server, the shared vault dropped here.
    QCoro::Task<void> deleteSharedVaultForAllRecipients(QString id);
    // Moves the credential back into a folder of this vault, then deletes its shared vault.
    QCoro::Task<void> unshareSharedInternetAccount(QString id, QString targetFolderId);
    QCoro::Task<void> unshareSharedSecureCode(QString id, QString targetFolderId);
    QCoro::Task<void> unshareSharedConnectorAccount(QString id, QString targetFolderId);
    // The shared vault's accepted events, then its queue.
    std::vector<KelvaroEvent> _allSharedVaultEvents(const QString& sharedVaultId) const;
    // The personal shared vault orchestrator of an id; std::out_of_range when none is registered.
    std::shared_ptr<PersoSharedVaultOrchestrator> persoSharedVault(const QString& id) const;
    // Drops the shared vaults whose drop event is in the log, then rebuilds the state.
    QCoro::Task<void> cleanUpRemovedSharedVaults();
    // One orchestrator per shared vault of the events.
    QCoro::Task<void> _refreshSharedVaultList();
    // The one registered under a shared vault id (the first part of its elements' ids);
    // std::out_of_range when none is.
    std::shared_ptr<SharedVaultEventSource> eventSource(const QString& sharedVaultId) const;

    // One per personal shared vault, by the element id of its creation event, in insertion order.
    std::vector<std::pair<QString, std::shared_ptr<SharedVaultEventSource>>> sharedVaultOrchestrators;

private:
    friend class PersoEventMethods;

    // Queues the event in the shared vault registered under the id and, with withSync,
    // synchronises it; std::out_of_range when none is registered.
    QCoro::Task<void> _applySharedEvent(QString sharedVaultId, KelvaroEvent event, bool withSync);

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
