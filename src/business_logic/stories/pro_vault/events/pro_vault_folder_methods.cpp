// The folders of a pro vault (ProVaultEventsMethods): moves of its elements and folders between
// folders and containers (the vault and its shared vaults), and the sharing of a folder.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/perso_vault/methods/folder_walk.h"
#include "business_logic/stories/pro_vault/events/pro_vault_events_steps.h"
#include "foundation/exceptions/exceptions.h"

#include <map>
#include <stdexcept>

namespace kelvaro {

namespace {

using Steps = ProVaultEventsSteps;

bool isSharedRoot(const QString& id) {
    return ElementIDX::isShared(id) && ElementIDX::elementIDInSharedVault(id) == ProVaultEventsSteps::root();
}

std::shared_ptr<const CredentialElementState> findElement(const ProVaultStateUnlocked& state, CredentialKind kind,
                                                          const QString& id) {
    const auto find = [&id](const auto& list) -> std::shared_ptr<const CredentialElementState> {
        for (const auto& element : list)
            if (element->id == id) return element;
        throw std::out_of_range("the pro vault's state holds no element of that id");
    };
    switch (kind) {
        case CredentialKind::internetAccount:
            return find(state.internetAccounts);
        case CredentialKind::secureCode:
            return find(state.secureCodes);
        case CredentialKind::connectorAccount:
            return find(state.connectorAccounts);
        case CredentialKind::folder:
            return find(state.folders);
    }
    throw std::logic_error("unknown credential kind");
}

// Whether the walk shows a shared vault (a shared folder's root, or the element of a
// one-element shared vault) below its first folder.
bool showsSharedVault(const std::vector<FolderWalkStep>& steps) {
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const auto& step = steps[i];
        if (!step.element) continue;
        if (step.kind == FolderWalkStep::Kind::enter && static_cast<const FolderState&>(*step.element).isSharedVault)
            return true;
        if (step.kind == FolderWalkStep::Kind::element && step.element->isOneElementSharedVault) return true;
    }
    return false;
}

void requireMoveAccess(const ProVaultOrchestrator& vault, const QString& id, const QString& targetFolderId) {
    if (inSameContainer(id, targetFolderId)) {
        Steps::requireAccess(vault, id, SharedVaultOperation::moveWithin);
    } else {
        Steps::requireAccess(vault, id, SharedVaultOperation::moveOut);
        Steps::requireAccess(vault, targetFolderId, SharedVaultOperation::addElement);
    }
}

// The element's copy in the destination folder's container, not synchronised; its new id.
QCoro::Task<QString> copyInto(std::shared_ptr<ProVaultOrchestrator> self, const CredentialElementState& element,
                              QString folderId) {
    const QString newId = Steps::nextIdIn(*self, folderId);
    auto step = Steps::route(self, copyCreationEvent(element, newId, folderId, Steps::now(*self)), newId, false);
    co_await std::move(step);
    co_return newId;
}

QCoro::Task<void> moveElement(std::shared_ptr<ProVaultOrchestrator> self, CredentialKind kind, QString id,
                              QString targetFolderId, bool withSync, bool withStateRebuild) {
    Steps::requireOnline(*self);
    const auto token = Steps::requireUnlocked(*self);
    requireMoveAccess(*self, id, targetFolderId);
    if (inSameContainer(id, targetFolderId)) {
        // The element keeps its id and its history. Once queued the move is held here: a failed
        // synchronisation sends it later, so the state shows it moved.
        std::exception_ptr failure;
        try {
            auto step = Steps::route(self, moveEvent(kind, id, targetFolderId, Steps::now(*self)), id, withSync);
            co_await std::move(step);
        } catch (...) {
            failure = std::current_exception();
        }
        Steps::endOperation(*self, token, failure, withStateRebuild);
        co_return;
    } else {
        // The copy must carry the edits still queued for the element: its source id is deleted.
        Steps::foldQueues(*self);
        const auto element = findElement(*self->unlockedState(), kind, id);
        // The copy reaches the server before the source is deleted. When it does not (the
        // server went before the device knew), the move is refused and the copy taken back:
        // sent later on its own, it would leave the element in both places.
        Steps::Copies copies;
        std::exception_ptr failure;
        try {
            auto copy = copyInto(self, *element, targetFolderId);
            const QString copyId = co_await std::move(copy);
            copies.emplace_back(copyId, deletionEvent(kind, copyId));
            auto upload = Steps::synchroniseContainerOf(self, targetFolderId);
            co_await std::move(upload);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            auto refusal = Steps::refuseMove(self, token, targetFolderId, std::move(copies), failure);
            co_await std::move(refusal);
            co_return;
        }
        // From here on a failure leaves the element in both places, never in none.
        Steps::ensureUnlockedSince(*self, token);
        // A moved connector account lives on as its copy: its partner is not asked.
        auto removal = Steps::route(self, deletionEvent(kind, id), id, withSync);
        co_await std::move(removal);
    }
    // A failure above is passed on without a rebuild.
    Steps::endOperation(*self, token, nullptr, withStateRebuild);
}

}  // namespace

// --- folders ---

QCoro::Task<void> ProVaultEventsMethods::createFolder(QString name, QString parentId) {
    auto self = _vault.shared_from_this();
    const auto token = Steps::requireUnlocked(_vault);
    Steps::requireAccess(_vault, parentId, SharedVaultOperation::addElement);
    const QString id = Steps::nextIdIn(_vault, parentId);
    std::exception_ptr failure;
    try {
        auto step = Steps::route(self, FolderCreationEvent{id, name, parentId}, id, true);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    Steps::endOperation(_vault, token, failure, true);
}

QCoro::Task<void> ProVaultEventsMethods::editFolderName(QString id, QString name) {
    auto self = _vault.shared_from_this();
    const auto token = Steps::requireUnlocked(_vault);
    Steps::requireAccess(
        _vault, id, isSharedRoot(id) ? SharedVaultOperation::renameSharedVault : SharedVaultOperation::editElement);
    std::exception_ptr failure;
    try {
        if (isSharedRoot(id)) {
            const auto held = Steps::sharedVaultOf(_vault, id);
            const auto& rename = _vault._services->events.renameSharedVault;
            if (!rename) throw std::logic_error("renaming a shared vault is not available");
            auto step = rename(self, held->id(), name);
            co_await std::move(step);
        } else {
            auto step = Steps::route(self, FolderEditionEvent{id, name, Steps::now(_vault)}, id, true);
            co_await std::move(step);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    Steps::endOperation(_vault, token, failure, true);
}

QCoro::Task<void> ProVaultEventsMethods::deleteFolder(QString id, bool withSync, bool withStateRebuild) {
    return Steps::deleteFolderTree(_vault.shared_from_this(), std::move(id), withSync, withStateRebuild, true);
}

// --- moves ---

QCoro::Task<void> ProVaultEventsMethods::moveInternetAccount(QString id, QString targetFolderId, bool withSync,
                                                             bool withStateRebuild) {
    return moveElement(_vault.shared_from_this(), CredentialKind::internetAccount, std::move(id),
                       std::move(targetFolderId), withSync, withStateRebuild);
}

QCoro::Task<void> ProVaultEventsMethods::moveSecureCode(QString id, QString targetFolderId, bool withSync,
                                                        bool withStateRebuild) {
    return moveElement(_vault.shared_from_this(), CredentialKind::secureCode, std::move(id), std::move(targetFolderId),
                       withSync, withStateRebuild);
}

QCoro::Task<void> ProVaultEventsMethods::moveConnectorAccount(QString id, QString targetFolderId, bool withSync,
                                                              bool withStateRebuild) {
    return moveElement(_vault.shared_from_this(), CredentialKind::connectorAccount, std::move(id),
                       std::move(targetFolderId), withSync, withStateRebuild);
}

QCoro::Task<void> ProVaultEventsMethods::moveFolder(QString id, QString targetFolderId, bool withSync,
                                                    bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    Steps::requireOnline(_vault);
    const auto token = Steps::requireUnlocked(_vault);
    if (isSharedRoot(id)) {
        // A shared folder is only ever placed, in a folder of the vault.
        auto step = moveSharedVaultIntoFolder(id, targetFolderId, withSync);
        co_await std::move(step);
        co_return;
    }
    requireMoveAccess(_vault, id, targetFolderId);
    if (inSameContainer(id, targetFolderId)) {
        // The content keeps its ids and moves with the folder.
        auto step = Steps::route(self, FolderMoveEvent{id, targetFolderId, Steps::now(_vault)}, id, withSync);
        co_await std::move(step);
        Steps::endOperation(_vault, token, nullptr, withStateRebuild);
        co_return;
    }
    // Every step reads the tree as it was when the move began, with what is still queued.
    Steps::foldQueues(_vault);
    const auto steps = walkFolder(*_vault.unlockedState(), id);
    if (!steps.front().element) throw std::out_of_range("the pro vault's state holds no folder of that id");
    // Copied out of their shared vaults, they would be deleted for all their members.
    if (showsSharedVault(steps)) throw MoveSharedVaultInsideSharedVaultException();
    // Each folder is recreated in the destination with its content; the destination is
    // uploaded; only then is the source's content deleted, then the emptied source folder.
    std::map<QString, QString> copies;  // source folder id -> its copy's id
    std::vector<std::pair<KelvaroEvent, QString>> removals;
    // As for one element: copies that do not reach the server are taken back, never sent later.
    Steps::Copies made;
    std::exception_ptr failure;
    try {
        for (const auto& step : steps) {
            if (step.kind == FolderWalkStep::Kind::enter) {
                const QString parent = step.folderId == id ? targetFolderId : copies.at(step.parentId);
                auto copy = copyInto(self, *step.element, parent);
                const QString copyId = co_await std::move(copy);
                copies[step.folderId] = copyId;
                made.emplace_back(copyId, FolderDeletionEvent{copyId});
            } else if (step.kind == FolderWalkStep::Kind::element) {
                auto copy = copyInto(self, *step.element, copies.at(step.folderId));
                const QString copyId = co_await std::move(copy);
                made.emplace_back(copyId, deletionEvent(step.element->kind(), copyId));
                removals.emplace_back(deletionEvent(step.element->kind(), step.element->id), step.element->id);
            } else if (step.folderId != id) {
                removals.emplace_back(FolderDeletionEvent{step.folderId}, step.folderId);
            }
            Steps::ensureUnlockedSince(_vault, token);
        }
        auto upload = Steps::synchroniseContainerOf(self, targetFolderId);
        co_await std::move(upload);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto refusal = Steps::refuseMove(self, token, targetFolderId, std::move(made), failure);
        co_await std::move(refusal);
        co_return;
    }
    Steps::ensureUnlockedSince(_vault, token);
    for (auto& [removal, elementId] : removals) {
        auto step = Steps::route(self, std::move(removal), elementId, false);
        co_await std::move(step);
    }
    auto deletion = Steps::route(self, FolderDeletionEvent{id}, id, withSync);
    co_await std::move(deletion);
    Steps::endOperation(_vault, token, nullptr, withStateRebuild);
}

QCoro::Task<void> ProVaultEventsMethods::moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                                   bool withSync) {
    auto self = _vault.shared_from_this();
    // A shared vault is never shown inside a shared vault.
    if (ElementIDX::isShared(targetFolderId)) throw MoveSharedVaultInsideSharedVaultException();
    const auto token = Steps::requireUnlocked(_vault);
    // Each member places the shared vault in their own vault, never in the shared vault.
    Steps::placeSharedVault(_vault, idInSharedVault, targetFolderId);
    if (!withSync) co_return;
    std::exception_ptr failure;
    try {
        co_await _vault.synchro()._launchProVaultSynchro();
    } catch (...) {
        failure = std::current_exception();
    }
    Steps::endOperation(_vault, token, failure, true);
}

QCoro::Task<void> ProVaultEventsMethods::makeFolderShared(QString folderId, QString folderName, QString parentId) {
    auto self = _vault.shared_from_this();
    Steps::requireOnline(_vault);
    const auto token = Steps::requireUnlocked(_vault);
    if (ElementIDX::isShared(folderId))
        throw std::logic_error("Cannot share a folder that is already in a shared vault");
    if (_vault.unlockedState()->hasSharedVaultChild(folderId)) throw CannotShareAFolderAlreadyContainingASharedFolder();
    // The copies carry the edits still queued for the elements they replace.
    Steps::foldQueues(_vault);
    const auto state = _vault.unlockedState();
    const auto& create = _vault._services->events.createSharedFolder;
    if (!create) throw std::logic_error("sharing a folder is not available");
    auto creation = create(self, folderName);
    auto held = co_await std::move(creation);
    Steps::ensureUnlockedSince(_vault, token);
    if (!held) throw std::logic_error("the shared folder was not created");
    const std::int64_t sharedVaultId = held->id();
    if (!_vault.sharing().sharedVault(sharedVaultId))
        _vault._sharedVaultOrchestrators.emplace_back(sharedVaultId, held);

    // The content is copied from the state as it was before the shared folder existed. A
    // one-element shared vault inside is not copied: the deletion below places it outside.
    const auto steps = walkFolder(*state, folderId);
    std::map<QString, QString> copies{{folderId, stateID(sharedVaultId, ProVaultEventsSteps::root())}};
    for (const auto& step : steps) {
        if (step.kind == FolderWalkStep::Kind::enter && step.folderId != folderId) {
            auto copy = copyInto(self, *step.element, copies.at(step.parentId));
            copies[step.folderId] = co_await std::move(copy);
        } else if (step.kind == FolderWalkStep::Kind::element && !step.element->isOneElementSharedVault) {
            auto copy = copyInto(self, *step.element, copies.at(step.folderId));
            co_await std::move(copy);
        }
        Steps::ensureUnlockedSince(_vault, token);
    }
    if (!ElementIDX::isShared(parentId))
        _vault.queueEvent(SharedVaultMoveToFolder{QString::number(sharedVaultId), parentId});
    co_await held->launchSynchro(nullptr);
    Steps::ensureUnlockedSince(_vault, token);
    // The copies live on in the shared folder: the partners are not asked.
    auto removal = Steps::deleteFolderTree(self, folderId, true, true, false);
    co_await std::move(removal);
}

}  // namespace kelvaro
