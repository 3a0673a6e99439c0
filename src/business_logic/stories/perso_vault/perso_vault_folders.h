#pragma once
// The folders of a personal vault: their creation, renaming, deletion with what they hold,
// moves within and across containers, and their sharing. Owned by its vault; it queues through
// the vault's element operations, each element in its own container.

#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/stories/elements/folder_operations.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace kelvaro {

class PersoVaultOrchestrator;

class PersoVaultFolders final : public FolderOperations {
public:
    explicit PersoVaultFolders(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoVaultFolders(const PersoVaultFolders&) = delete;
    PersoVaultFolders& operator=(const PersoVaultFolders&) = delete;

    // Every operation below fails with VaultLockedException on a locked vault, and when a lock
    // comes while it waits; an id holding "/" names a folder of that personal shared vault.

    // Both synchronise and rebuild. Renaming a shared vault's root folder renames the shared
    // vault.
    QCoro::Task<void> createFolder(QString name, QString parentId) override;
    QCoro::Task<void> editFolderName(QString id, QString name) override;

    // A connector account kept because its partner did not answer `done`.
    struct KeptConnectorAccount {
        QString id;
        DeletionStatus status;
        bool operator==(const KeptConnectorAccount&) const = default;
    };
    // Deletes what the state shows in the folder, depth first, then the folder; gives the
    // connector accounts that stayed (they keep their folder id).
    QCoro::Task<std::vector<KeptConnectorAccount>> deleteFolderKeepingRefused(QString id, bool withSync,
                                                                              bool withStateRebuild);
    // The same, for a story, which the connector accounts kept do not concern.
    QCoro::Task<void> deleteFolder(QString id, bool withSync, bool withStateRebuild) override;

    // Inside a container one move event; across containers the folder is recreated in the
    // target, its content moved into it, and only the emptied source folder is deleted.
    QCoro::Task<void> moveFolder(QString id, QString targetFolderId, bool withSync, bool withStateRebuild) override;
    // Places the shared vault holding the id in a personal folder (this member's own placement).
    QCoro::Task<void> moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                bool withSync = true) override;

    // Turns a personal folder into a personal shared vault (the shared-vault family's work).
    QCoro::Task<void> makeFolderShared(QString folderId, QString folderName, QString memberName, QString parentId);
    // std::invalid_argument without a member name.
    QCoro::Task<void> shareFolder(QString folderId, QString folderName, QString parentId,
                                  std::optional<QString> memberName) override;

private:
    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
