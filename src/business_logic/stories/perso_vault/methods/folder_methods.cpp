// Creation, renaming and sharing of the personal vault's folders.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/perso_vault/methods/folder_walk.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <map>
#include <stdexcept>

namespace kelvaro {

// The event carries only the name. Its other fields stay empty and the parent travels as a
// separate argument to _createElement, whose task is returned as it is.
QCoro::Task<void> PersoVaultFolders::createFolder(QString name, QString parentId) {
    KelvaroEvent event = FolderCreationEvent{{}, name, {}};
    return _vault.elements()._createElement(std::move(event), parentId, false, {});
}

// Renames a folder through one of two events, depending on whether the id names a shared vault's
// root or an ordinary folder. A locked vault throws before the try, so _endOperation is not
// reached in that case.
QCoro::Task<void> PersoVaultFolders::editFolderName(QString id, QString name) {
    // Holds the vault alive while the coroutine is suspended, as a caller may let go of it in the
    // meantime.
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        // Both tests are needed: a sub-folder inside a shared vault is shared too, but its name is
        // its own and takes the ordinary event below.
        if (ElementIDX::isShared(id) && ElementIDX::elementIDInSharedVault(id) == QLatin1String(kRootFolderId)) {
            // A shared vault's root folder is the shared vault: its name is the shared vault's.
            auto step = _vault.sharing()._applySharedEvent(ElementIDX::parentSharedVaultID(id),
                                                           SharedVaultNameEditionEvent{name}, true);
            co_await std::move(step);
        } else {
            auto step = _vault.elements()._routeElementEvent(FolderEditionEvent{id, name, _vault._now()}, id, true);
            co_await std::move(step);
        }
    } catch (...) {
        // The exception is kept instead of leaving at once, so that _endOperation runs on success
        // and on failure alike and receives the outcome.
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

// Turns a personal folder into a new shared vault: creates the vault, moves the content across
// step by step, records where the vault is placed, then deletes the emptied folder. With folder A
// holding sub-folder B, A becomes the root, B is recreated under that root, B's elements move into
// the copy, B is deleted, and A goes last.
QCoro::Task<void> PersoVaultFolders::makeFolderShared(QString folderId, QString folderName, QString memberName,
                                                      QString parentId) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    if (ElementIDX::isShared(folderId))
        throw std::runtime_error("Cannot share a folder that is already in a shared vault");
    // Both refusals come before the shared vault is created, so a refused call leaves nothing
    // behind.
    if (_vault.unlockedState()->hasSharedVaultChild(folderId)) throw CannotShareAFolderAlreadyContainingASharedFolder();
    auto creation = _vault.sharing().createSharedVault(folderName, std::move(memberName), false);
    // This await is outside the try: if the creation fails, the exception goes straight to the
    // caller and no content has been touched.
    const QString sharedVaultId = co_await std::move(creation);
    _vault._ensureUnlockedSince(token);
    const QString sharedRoot = sharedVaultId + QLatin1Char('/') + QLatin1String(kRootFolderId);
    std::exception_ptr failure;
    try {
        // The content goes into the shared vault's root, sub-folders recreated there; the tree is
        // read as it was before the first move. Moved connector accounts live on as their copies.
        const auto steps = walkFolder(*_vault.unlockedState(), folderId);
        // The shared folder is mapped to the root from the start, so its direct children find
        // their new parent like any deeper one.
        std::map<QString, QString> copies{{folderId, sharedRoot}};  // source folder -> its copy's full id
        for (const auto& step : steps) {
            if (step.kind == FolderWalkStep::Kind::enter) {
                // The folder itself needs no copy, because the new vault's root stands in for it.
                if (step.folderId == folderId) continue;
                if (!step.element) throw std::out_of_range("the state has no folder with that id");
                auto target = _vault.sharing().eventSource(sharedVaultId);
                const QString newId = target->nextSharedElementID();
                // The event names its parent by the id inside the shared vault, while the map
                // keeps full ids. The walk enters a parent before its children, so at() finds the
                // parent's entry.
                target->addEvent(copyCreationEvent(
                    *step.element, newId, ElementIDX::elementIDInSharedVault(copies.at(step.parentId)), _vault._now()));
                copies[step.folderId] = sharedVaultId + QLatin1Char('/') + newId;
            } else if (step.kind == FolderWalkStep::Kind::element) {
                auto move = _vault.elements()._moveElementAcross(step.element, copies.at(step.folderId), false);
                co_await std::move(move);
            } else if (step.folderId != folderId) {
                // On leaving a sub-folder its content has already moved, so only the empty folder
                // is deleted. The starting folder waits until after the synchronisation below.
                auto deletion =
                    _vault.elements()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
                co_await std::move(deletion);
            }
            _vault._ensureUnlockedSince(token);
        }
        // The placement goes into the personal queue, and only for a personal parent, since a
        // shared vault is not placed inside another.
        if (!ElementIDX::isShared(parentId))
            _vault.mutableRawContent().eventQueue.push_back(SharedVaultMoveToFolder{sharedVaultId, parentId});
        // The copies reach the server now or with the next synchronisation.
        try {
            auto sync = _vault.sharing().eventSource(sharedVaultId)->synchronizeSharedVault(nullptr);
            co_await std::move(sync);
        } catch (...) {
        }
        // Stands outside the inner try on purpose: a failed synchronisation is passed over, but a
        // vault locked meanwhile must stop the deletion.
        _vault._ensureUnlockedSince(token);
        auto deletion = _vault.elements()._routeElementEvent(FolderDeletionEvent{folderId}, folderId, true);
        co_await std::move(deletion);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

}  // namespace kelvaro
