#pragma once
// What the shared-vault stories ask of a pro vault: its shared-vault operations, and the folder
// moves and renames of its events. The pro vault engine implements it; the stories hold it
// through the dependency that finds a pro vault by index.

#include "business_logic/external_models/elements/access_level.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro {

class ProSharedVaultStoryPort {
public:
    virtual ~ProSharedVaultStoryPort() = default;

    // --- ProSharedVaultMethods ---
    // Without a recipient id, the user's own is looked up by the vault's e-mail.
    virtual QCoro::Task<void> leaveSharedVault(std::int64_t sharedVaultId, std::optional<QString> recipientId) = 0;
    // The new recipient starts blind.
    virtual QCoro::Task<void> inviteRecipientToSharedVault(std::int64_t sharedVaultId, QString email) = 0;
    virtual QCoro::Task<void> updateRecipientsRightsOnSharedVault(std::vector<QString> recipientIds,
                                                                  std::int64_t sharedVaultId, AccessLevel level) = 0;
    virtual QCoro::Task<void> deleteSharedVault(std::int64_t sharedVaultId) = 0;
    virtual QCoro::Task<void> unshareSharedInternetAccount(QString id, QString parentFolderId) = 0;
    virtual QCoro::Task<void> unshareSharedSecureCode(QString id, QString parentFolderId) = 0;
    virtual QCoro::Task<void> unshareSharedConnectorAccount(QString id, QString parentFolderId) = 0;
    virtual QCoro::Task<void> createSharedFolder(QString name) = 0;

    // --- ProVaultOrchestrator ---
    virtual QCoro::Task<void> removeRecipientsFromSharedVault(std::vector<QString> recipientIds,
                                                              std::int64_t sharedVaultId) = 0;

    // --- ProVaultEventsMethods ---
    virtual QCoro::Task<void> moveSharedVaultIntoFolder(QString elementId, QString folderId) = 0;
    // For a shared vault's root folder the new name goes to the server.
    virtual QCoro::Task<void> editFolderName(QString elementId, QString name) = 0;
};

}  // namespace kelvaro
