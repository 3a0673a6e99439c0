// Moves of the personal vault's elements and folders between folders and containers (the
// personal vault, or one personal shared vault).

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/perso_vault/methods/folder_walk.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <map>
#include <stdexcept>

namespace kelvaro {

namespace {
// Searches the four lists in turn and throws when none has the id, so callers never receive null.
std::shared_ptr<const CredentialElementState> findElement(const PersoVaultStateUnlocked& state, const QString& id) {
    for (const auto& a : state.internetAccounts)
        if (a->id == id) return a;
    for (const auto& c : state.secureCodes)
        if (c->id == id) return c;
    for (const auto& a : state.connectorAccounts)
        if (a->id == id) return a;
    for (const auto& f : state.folders)
        if (f->id == id) return f;
    throw std::out_of_range("the state has no element with that id");
}
}  // namespace

// Moves one element to another container by creating a copy under a new id and deleting the
// original. If the copy fails, the exception leaves before the removal and the source stays. There
// is no _endOperation here: errors go to the calling move, which ends the operation once for all
// its steps.
QCoro::Task<void> PersoVaultElements::_moveElementAcross(std::shared_ptr<const CredentialElementState> element,
                                                         QString targetFolderId, bool withSync) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // The copy first (and synchronised, when asked), then the source's removal.
    if (ElementIDX::isShared(targetFolderId)) {
        const QString sharedVaultId = ElementIDX::parentSharedVaultID(targetFolderId);
        auto target = _vault.sharing().eventSource(sharedVaultId);
        // The new id comes from the target vault's own numbering, as the source's id belongs to
        // another container. For a target folder "S/7", the copy is created in vault S with 7 as
        // its parent.
        const QString newId = target->nextSharedElementID();
        auto copy = _vault.sharing()._applySharedEvent(
            sharedVaultId,
            copyCreationEvent(*element, newId, ElementIDX::elementIDInSharedVault(targetFolderId), _vault._now()),
            withSync);
        co_await std::move(copy);
    } else {
        const QString newId = nextElementID();
        _vault.mutableRawContent().eventQueue.push_back(
            copyCreationEvent(*element, newId, targetFolderId, _vault._now()));
        // Without a synchronisation the copy only waits in the queue, ahead of whatever is queued
        // after it.
        if (withSync) co_await _vault.synchro().launchDeviceSynchro(nullptr);
    }
    // The vault may have been locked during the await above; the source is then left in place.
    _vault._ensureUnlockedSince(token);
    // A moved connector account lives on as its copy: the partner is not asked.
    auto removal = _routeElementEvent(deletionEvent(element->kind(), element->id), element->id, withSync);
    co_await std::move(removal);
}

// Common path of the three public element moves. Inside one container a single move event is
// enough and the id stays the same; across containers the element gets a new id, so the old one no
// longer finds it.
QCoro::Task<void> PersoVaultElements::_moveElement(QString id, QString targetFolderId, bool withSync,
                                                   bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        // The shared pointer keeps the element readable through the awaits, even if the state is
        // replaced meanwhile.
        const auto element = findElement(*_vault.unlockedState(), id);
        if (inSameContainer(id, targetFolderId)) {
            auto step = _routeElementEvent(moveEvent(element->kind(), id, targetFolderId, _vault._now()), id, withSync);
            co_await std::move(step);
        } else {
            auto step = _moveElementAcross(element, targetFolderId, withSync);
            co_await std::move(step);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

// This method and the next two do the same thing: the element's kind is read from the state, not
// from the method called.
QCoro::Task<void> PersoVaultElements::moveInternetAccount(QString id, QString targetFolderId, bool withSync,
                                                          bool withStateRebuild) {
    return _moveElement(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
}

QCoro::Task<void> PersoVaultElements::moveSecureCode(QString id, QString targetFolderId, bool withSync,
                                                     bool withStateRebuild) {
    return _moveElement(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
}

QCoro::Task<void> PersoVaultElements::moveConnectorAccount(QString id, QString targetFolderId, bool withSync,
                                                           bool withStateRebuild) {
    return _moveElement(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
}

// Within a container one event moves the folder. Across containers the tree is rebuilt: if A holds
// account x and sub-folder B, and goes to "S/3", A is copied under 3, say as "S/8", x moves into
// "S/8", B is copied under 8, B's elements follow, B is deleted, and A is deleted last.
QCoro::Task<void> PersoVaultFolders::moveFolder(QString id, QString targetFolderId, bool withSync,
                                                bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        if (inSameContainer(id, targetFolderId)) {
            // The content keeps its ids and moves with the folder.
            auto step =
                _vault.elements()._routeElementEvent(FolderMoveEvent{id, targetFolderId, _vault._now()}, id, withSync);
            co_await std::move(step);
        } else {
            // Called only for its exception: an unknown id stops the move before any event is
            // made.
            findElement(*_vault.unlockedState(), id);
            // Every step reads the tree as it was when the move began. Each folder is recreated
            // in the target, its content moved into the copy, and the emptied source folder
            // alone is deleted: its content is gone already, and a connector account that only
            // moved must not be deleted at its partner.
            const auto steps = walkFolder(*_vault.unlockedState(), id);
            std::map<QString, QString> copies;  // source folder id -> its copy's full id
            const bool toShared = ElementIDX::isShared(targetFolderId);
            const QString sharedVaultId = toShared ? ElementIDX::parentSharedVaultID(targetFolderId) : QString();
            for (const auto& step : steps) {
                if (step.kind == FolderWalkStep::Kind::enter) {
                    // The starting folder goes directly under the target and each deeper one under
                    // its parent's copy, which the walk has already entered and recorded.
                    const QString parent = step.folderId == id ? targetFolderId : copies.at(step.parentId);
                    if (!step.element) throw std::out_of_range("the state has no folder with that id");
                    if (toShared) {
                        auto target = _vault.sharing().eventSource(sharedVaultId);
                        const QString newId = target->nextSharedElementID();
                        target->addEvent(copyCreationEvent(*step.element, newId,
                                                           ElementIDX::elementIDInSharedVault(parent), _vault._now()));
                        // The full id is stored, with the vault in front, because
                        // _moveElementAcross tells a shared target from a personal one by the id
                        // alone.
                        copies[step.folderId] = sharedVaultId + QLatin1Char('/') + newId;
                    } else {
                        const QString newId = _vault.elements().nextElementID();
                        _vault.mutableRawContent().eventQueue.push_back(
                            copyCreationEvent(*step.element, newId, parent, _vault._now()));
                        // A personal id has no vault part, so it is stored as it is.
                        copies[step.folderId] = newId;
                    }
                } else if (step.kind == FolderWalkStep::Kind::element) {
                    // Passes false so that the steps do not each synchronise; the target's
                    // container is synchronised once after the loop.
                    auto move = _vault.elements()._moveElementAcross(step.element, copies.at(step.folderId), false);
                    co_await std::move(move);
                } else if (step.folderId != id) {
                    // Depth-first order means the sub-folder's elements and its own sub-folders
                    // were handled before this leave step. The starting folder is skipped here and
                    // deleted at the end.
                    auto deletion =
                        _vault.elements()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
                    co_await std::move(deletion);
                }
                // Checked after each step, so a vault locked during an await stops the move before
                // the next event.
                _vault._ensureUnlockedSince(token);
            }
            if (withSync) {
                // The target goes out before the starting folder's deletion. If this
                // synchronisation fails, the exception skips that deletion and the starting folder
                // remains.
                auto sync = _vault.elements()._synchronizeContainerOf(targetFolderId);
                co_await std::move(sync);
            }
            _vault._ensureUnlockedSince(token);
            auto deletion = _vault.elements()._routeElementEvent(FolderDeletionEvent{id}, id, withSync);
            co_await std::move(deletion);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

// Takes an id inside the shared vault and derives the vault from it; the vault's content and ids
// do not change.
QCoro::Task<void> PersoVaultFolders::moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                               bool withSync) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // A shared vault is never placed inside a shared vault.
    if (ElementIDX::isShared(targetFolderId)) throw MoveSharedVaultInsideSharedVaultException();
    // Each member records the placement in their own vault, never in the shared vault.
    _vault.mutableRawContent().eventQueue.push_back(
        SharedVaultMoveToFolder{ElementIDX::parentSharedVaultID(idInSharedVault), targetFolderId});
    // The placement then stays queued for a later synchronisation, and _endOperation is not
    // called.
    if (!withSync) co_return;
    std::exception_ptr failure;
    try {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    } catch (...) {
        // The event is already queued at this point, so a failed synchronisation is reported
        // through _endOperation without taking the placement back.
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

}  // namespace kelvaro
