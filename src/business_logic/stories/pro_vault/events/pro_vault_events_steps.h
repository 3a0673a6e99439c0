#pragma once
// What the element, folder and move operations of a pro vault share: the lock test, where an
// event goes (its container), new ids, the connectivity test and the rebuild at the end.
//
// Events are built with the ids the state shows ("sv7/3" for an element of shared vault 7);
// routing turns them into ids inside their shared vault.

#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace kelvaro {

struct ProVaultEventsSteps {
    using Self = std::shared_ptr<ProVaultOrchestrator>;

    // "0_0", the root folder of every container. (Not the element-id header's constant: the
    // folder-tree header defines another variable under the same name, and the linker may
    // keep either.)
    static QString root() { return QStringLiteral("0_0"); }

    // VaultLockedException unless the vault is unlocked; the token of this unlocked period.
    static std::uint64_t requireUnlocked(const ProVaultOrchestrator& vault);
    // VaultLockedException when a lock came since the token was taken.
    static void ensureUnlockedSince(const ProVaultOrchestrator& vault, std::uint64_t token);
    // ForbiddenOperationWhenOffline while the device knows the server cannot answer (offline,
    // or the server silent).
    static void requireOnline(const ProVaultOrchestrator& vault);
    // Rebuilds when asked and still in the same unlocked period, then passes the failure on.
    static void endOperation(ProVaultOrchestrator& vault, std::uint64_t token, std::exception_ptr failure,
                             bool rebuild);
    static DateTime now(const ProVaultOrchestrator& vault);

    // The held shared vault that holds the element; std::out_of_range when none.
    static std::shared_ptr<ProSharedVaultOrchestratorInterface> sharedVaultOf(const ProVaultOrchestrator& vault,
                                                                              const QString& elementId);
    // std::logic_error, before anything is queued, when the element is in a shared vault where
    // the user's access level does not allow the operation (the stories refuse it first).
    static void requireAccess(const ProVaultOrchestrator& vault, const QString& elementId,
                              SharedVaultOperation operation);
    // A new element id (as the state shows it) in the container of that folder.
    static QString nextIdIn(ProVaultOrchestrator& vault, const QString& folderId);

    // Folds every queued event (the vault's and its shared vaults') into the contents and
    // rebuilds the state, so that a copy made from the state carries the edits not yet uploaded.
    static void foldQueues(ProVaultOrchestrator& vault);

    // Queues the event in the container of `elementId` and synchronises that container when asked.
    static QCoro::Task<void> route(Self self, KelvaroEvent event, QString elementId, bool synchronise);
    static QCoro::Task<void> synchroniseContainerOf(Self self, QString elementId);
    // The copies a move between containers queued in the destination: each copy's id as the
    // state shows it, with the deletion that undoes it.
    using Copies = std::vector<std::pair<QString, KelvaroEvent>>;
    // The end of a move whose copies did not reach the server: they are taken back (out of the
    // destination's queue, its saved copy and the content that shows them), so that nothing
    // sends them later; the state is rebuilt and the move refused, as forbidden offline when the
    // server could not be reached.
    static QCoro::Task<void> refuseMove(Self self, std::uint64_t token, QString folderId, Copies copies,
                                        std::exception_ptr failure);

    // Queues, in the vault, the placement of the shared vault holding `idInSharedVault`.
    static void placeSharedVault(ProVaultOrchestrator& vault, const QString& idInSharedVault, const QString& folderId);

    // Deletes the folder's content and then the folder itself (synchronising its container when
    // asked); a shared vault shown inside moves to the folder's parent instead. askPartners: a
    // connector account is deleted only when its partner confirms.
    static QCoro::Task<void> deleteFolderTree(Self self, QString folderId, bool synchronise, bool rebuild,
                                              bool askPartners);
};

}  // namespace kelvaro
