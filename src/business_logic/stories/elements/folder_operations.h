#pragma once
// What a story does to the folders of a vault, whatever its kind: create, rename, delete, move
// and share them, and place a shared vault in one. The personal and the pro engines both
// implement it; the stories reach the current vault's through folderOperationsOf and never ask
// which kind of vault it is.
//
// Every operation refuses a locked vault with VaultLockedException. An id holding "/" names a
// folder inside a shared vault; its event goes to that shared vault.

#include "business_logic/business_state/state_roots/current_vault.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

class FolderOperations {
public:
    virtual ~FolderOperations() = default;

    virtual QCoro::Task<void> createFolder(QString name, QString parentId) = 0;
    // Renaming a shared vault's root folder renames the shared vault.
    virtual QCoro::Task<void> editFolderName(QString id, QString name) = 0;
    // The folder and what it holds, each element in its own container.
    virtual QCoro::Task<void> deleteFolder(QString id, bool withSync, bool withStateRebuild) = 0;
    virtual QCoro::Task<void> moveFolder(QString id, QString targetFolderId, bool withSync, bool withStateRebuild) = 0;
    // Places the shared vault holding the id in a folder of the vault (this member's own placement).
    virtual QCoro::Task<void> moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                        bool withSync = true) = 0;
    // Turns a folder of the vault into a shared vault. memberName is the user's name there when
    // the vault's sharing asks for one (ElementOperations::sharingNeedsMemberName).
    virtual QCoro::Task<void> shareFolder(QString folderId, QString folderName, QString parentId,
                                          std::optional<QString> memberName) = 0;
};

// The folder operations of that vault of the environment; std::logic_error when the vault list
// holds no orchestrator for it. Looked up again for each piece of work, as the vault list may
// have replaced the orchestrator meanwhile.
std::shared_ptr<FolderOperations> folderOperationsOf(const DeviceEnvironment& environment, CurrentVault vault);

}  // namespace kelvaro
