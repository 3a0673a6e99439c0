#pragma once
// The folders of one pro vault: their creation, renaming, deletion with what they hold, moves
// within and across containers (the vault or one of its shared vaults), and their sharing.
// Owned by its vault, whose content, queues and shared vaults it works on.

#include "business_logic/stories/elements/folder_operations.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kelvaro {

class ProVaultOrchestrator;

class ProVaultFolders final : public FolderOperations {
public:
    explicit ProVaultFolders(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProVaultFolders(const ProVaultFolders&) = delete;
    ProVaultFolders& operator=(const ProVaultFolders&) = delete;

    // Every operation refuses a locked vault with VaultLockedException before it queues anything.
    QCoro::Task<void> createFolder(QString name, QString parentId) override;
    // The root folder of a shared folder renames its shared vault.
    QCoro::Task<void> editFolderName(QString id, QString name) override;
    // Deletes the folder and what it holds, each element in its own container. A shared vault
    // shown inside it is never deleted for its members: it moves to the folder's parent.
    QCoro::Task<void> deleteFolder(QString id, bool withSync, bool withStateRebuild) override;
    // Refuses to run offline (ForbiddenOperationWhenOffline). A folder showing a shared vault is
    // not moved into a shared vault (MoveSharedVaultInsideSharedVaultException); a shared
    // folder's root moved into a folder of the vault is placed there.
    QCoro::Task<void> moveFolder(QString id, QString targetFolderId, bool withSync, bool withStateRebuild) override;
    // idInSharedVault: any id inside the shared vault ("sv7/0_0", "sv7/3").
    QCoro::Task<void> moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                bool withSync = true) override;
    QCoro::Task<void> makeFolderShared(QString folderId, QString folderName, QString parentId);
    // A colleague is known by the company's directory: the member name is not used.
    QCoro::Task<void> shareFolder(QString folderId, QString folderName, QString parentId,
                                  std::optional<QString> memberName) override;

private:
    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
