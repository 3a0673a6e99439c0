/*
 * Carries the element, folder and move operations of a pro vault from their first test to their
 * last. An operation takes the token of the current unlocked period, tests access, routes events
 * to the container their ids name, then ends by rebuilding the state and passing on what failed.
 * The token matters because the vault can be locked while a coroutine is suspended. Moves between
 * containers also fold the queues before copying and take their copies back when the upload fails.
 * The pending queues, the raw content and the unlocked state are shared with the vault, which
 * changes them in place.
 */
#include "business_logic/stories/pro_vault/events/pro_vault_events_steps.h"

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/perso_vault/methods/folder_walk.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

// Call it before the first suspension and keep the token: a later test against it also catches a
// vault that was locked and then unlocked again, which testing isUnlocked() alone would miss.
std::uint64_t ProVaultEventsSteps::requireUnlocked(const ProVaultOrchestrator& vault) {
    if (!vault.isUnlocked() || !vault.unlockedState()) throw VaultLockedException();
    return vault._unlockToken();
}

void ProVaultEventsSteps::ensureUnlockedSince(const ProVaultOrchestrator& vault, std::uint64_t token) {
    if (!vault._unlockedSince(token)) throw VaultLockedException();
}

void ProVaultEventsSteps::requireOnline(const ProVaultOrchestrator& vault) {
    if (vault.serverKnownUnreachable()) throw ForbiddenOperationWhenOffline();
}

// The order decides what the caller sees: the rebuild comes first, so the state is current even
// when the operation failed, and a failure wins over the lock exception. Without a failure, a lock
// in the meantime still ends in VaultLockedException.
void ProVaultEventsSteps::endOperation(ProVaultOrchestrator& vault, std::uint64_t token, std::exception_ptr failure,
                                       bool rebuild) {
    if (rebuild && vault._unlockedSince(token)) vault.rebuildFullState();
    if (failure) std::rethrow_exception(failure);
    ensureUnlockedSince(vault, token);
}

DateTime ProVaultEventsSteps::now(const ProVaultOrchestrator& vault) {
    return vault._environment()->clock->now();
}

std::shared_ptr<ProSharedVaultOrchestratorInterface> ProVaultEventsSteps::sharedVaultOf(
    const ProVaultOrchestrator& vault, const QString& elementId) {
    // The id alone tells the container: "sv7/3" gives 7, which must be among the shared vaults
    // held now. An id of the vault itself gives none and throws as well, so callers test isShared
    // first.
    const auto id = ElementIDX::parentProSharedVaultID(elementId);
    auto held = id ? vault.sharing().sharedVault(*id) : nullptr;
    if (!held) throw std::out_of_range("the pro vault holds no shared vault of that id");
    return held;
}

// An element of the vault itself passes without a test, as access levels belong to shared vaults.
// An id in a shared vault that is not held throws std::out_of_range from the lookup.
void ProVaultEventsSteps::requireAccess(const ProVaultOrchestrator& vault, const QString& elementId,
                                        SharedVaultOperation operation) {
    if (!ElementIDX::isShared(elementId)) return;
    if (AccessPolicy::allows(sharedVaultOf(vault, elementId)->accessLevel(), operation)) return;
    throw std::logic_error("the access level in the shared vault does not allow " +
                           AccessPolicy::operationName(operation).toStdString());
}

// The counter belongs to the container, so an id is only unique there; the shared vault's prefix
// makes it unique in the state. If shared vault 7 hands out 4, the result is "sv7/4".
QString ProVaultEventsSteps::nextIdIn(ProVaultOrchestrator& vault, const QString& folderId) {
    if (!ElementIDX::isShared(folderId)) return vault.mutableRawContent().nextElementID();
    auto held = sharedVaultOf(vault, folderId);
    return stateID(held->id(), QString::number(held->nextElementID()));
}

void ProVaultEventsSteps::foldQueues(ProVaultOrchestrator& vault) {
    if (!vault._rawProVaultContent) throw VaultLockedException();
    // Folding again what was folded changes nothing; the synchronisation folds them as well.
    for (const auto& entry : vault._pendingEvents) vault._rawProVaultContent->applyEvent(entry.event, entry.remap);
    // The shared vaults fold theirs before the rebuild, since the state shows their elements too.
    // The vault's queue is not emptied here: its events still have to be uploaded.
    for (const auto& [id, orchestrator] : vault.sharedVaultOrchestrators()) orchestrator->foldPendingEvents();
    vault.rebuildFullState();
}

// The id chooses the container, so it must be the id the event itself carries. Self is held by
// value, which keeps the orchestrator alive while the coroutine is suspended.
QCoro::Task<void> ProVaultEventsSteps::route(Self self, KelvaroEvent event, QString elementId, bool synchronise) {
    if (ElementIDX::isShared(elementId)) {
        const std::int64_t sharedVaultId = sharedVaultOf(*self, elementId)->id();
        auto step = self->sharing()._applyAndSyncEventForSharedVault(sharedVaultId, withInnerIds(std::move(event)),
                                                                     synchronise);
        co_await std::move(step);
        co_return;
    }
    // Queued before the synchronisation starts, so a failed upload is thrown to the caller after
    // the event has entered the queue.
    self->queueEvent(std::move(event));
    if (synchronise) co_await self->synchro()._launchProVaultSynchro();
}

QCoro::Task<void> ProVaultEventsSteps::synchroniseContainerOf(Self self, QString elementId) {
    if (ElementIDX::isShared(elementId)) {
        auto held = sharedVaultOf(*self, elementId);
        co_await held->launchSynchro(nullptr);
    } else {
        co_await self->synchro()._launchProVaultSynchro();
    }
}

// Needs a non-null failure, and so never returns normally: the last step always throws. Callers
// can treat awaiting it as the end of the move.
QCoro::Task<void> ProVaultEventsSteps::refuseMove(Self self, std::uint64_t token, QString folderId, Copies copies,
                                                  std::exception_ptr failure) {
    // After a lock the content may be gone, so nothing is taken back and only the refusal remains.
    if (self->_unlockedSince(token) && !copies.empty()) {
        if (ElementIDX::isShared(folderId)) {
            if (const auto id = ElementIDX::parentProSharedVaultID(folderId)) {
                // Looked up without sharedVaultOf, whose exception would replace the refusal if
                // the shared vault is no longer held.
                if (auto held = self->sharing().sharedVault(*id)) {
                    std::vector<ProSharedVaultOrchestratorInterface::Withdrawal> inner;
                    for (auto& [copyId, deletion] : copies)
                        inner.emplace_back(ElementIDX::elementIDInSharedVault(copyId),
                                           withInnerIds(std::move(deletion)));
                    held->withdrawCreations(inner);
                }
            }
        } else {
            auto& queue = self->_pendingEvents;
            auto& content = *self->_rawProVaultContent;
            // Only creations whose id is one of the copies leave the queue; edits and other events
            // waiting there stay for the next synchronisation.
            std::erase_if(queue, [&copies, &content](const PendingProEvent& entry) {
                const auto creation = asCreationEvent(entry.event);
                if (!creation) return false;
                for (const auto& [copyId, deletion] : copies) {
                    if (copyId != creation->elId) continue;
                    // Folded by the failed synchronisation: numbered as the creation was.
                    content.applyEvent(deletion, entry.remap);
                    return true;
                }
                return false;
            });
            // The failed synchronisation saved the queue with the copies in it.
            try {
                auto store = self->_services->pendingEventsStore;
                co_await store->write(self->_publicDescription.index, self->_pendingEvents,
                                      self->password()._heldPassword());
            } catch (...) {
                // Reported and not thrown, so that the caller still gets the reason the move was
                // refused.
                self->_report(QStringLiteral("ProSynchro.saveQueue"), std::current_exception());
            }
        }
    }
    // Rethrown only to learn its type: a transport error or a timeout becomes
    // ForbiddenOperationWhenOffline, anything else is passed on unchanged.
    bool unreachable = false;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpTransportException&) {
        unreachable = true;
    } catch (const TimeOutAPIException&) {
        unreachable = true;
    } catch (...) {
    }
    endOperation(*self, token, unreachable ? std::make_exception_ptr(ForbiddenOperationWhenOffline()) : failure, true);
}

// Only the shared vault's part of the id is used, so any id inside it will do. The event goes to
// the vault's own queue and is not synchronised here.
void ProVaultEventsSteps::placeSharedVault(ProVaultOrchestrator& vault, const QString& idInSharedVault,
                                           const QString& folderId) {
    vault.queueEvent(SharedVaultMoveToFolder{ElementIDX::parentSharedVaultID(idInSharedVault), folderId});
}

QCoro::Task<void> ProVaultEventsSteps::deleteFolderTree(Self self, QString folderId, bool synchronise, bool rebuild,
                                                        bool askPartners) {
    const auto token = requireUnlocked(*self);
    // The root of a shared folder stands for the shared vault of all its members.
    if (ElementIDX::isShared(folderId) && ElementIDX::elementIDInSharedVault(folderId) == root())
        throw std::invalid_argument("a shared folder is removed with its shared vault, not as a folder");
    requireAccess(*self, folderId, SharedVaultOperation::deleteElement);
    // Every step reads the state as it was when the deletion began.
    const auto steps = walkFolder(*self->unlockedState(), folderId);
    // The folder's parent takes the shared vaults found inside; the root folder does when the
    // state does not hold the folder.
    const QString outside = steps.front().element ? steps.front().parentId : root();
    std::optional<QString> skippedSharedFolder;
    // A failure among the content's deletions is passed on at once, without the folder's own
    // deletion and without a rebuild; what was queued before it stays queued.
    for (const auto& step : steps) {
        // Everything below a shared folder is passed over until the walk leaves that same folder,
        // so its members' elements and subfolders get no deletion event.
        if (skippedSharedFolder) {
            if (step.kind == FolderWalkStep::Kind::leave && step.folderId == *skippedSharedFolder)
                skippedSharedFolder.reset();
            continue;
        }
        if (step.kind == FolderWalkStep::Kind::enter) {
            const auto* folder = static_cast<const FolderState*>(step.element.get());
            if (step.folderId != folderId && folder && folder->isSharedVault) {
                // Its members keep it: it only leaves the deleted tree.
                placeSharedVault(*self, step.folderId, outside);
                skippedSharedFolder = step.folderId;
            }
            continue;
        }
        // Folders go after their content: for folder 5 holding folder 6 with element 9, the
        // deletions are queued as 9, 6, then 5. The last one is left to the end of the method,
        // which may synchronise.
        if (step.kind == FolderWalkStep::Kind::leave) {
            if (step.folderId == folderId) break;
            auto deletion = route(self, FolderDeletionEvent{step.folderId}, step.folderId, false);
            co_await std::move(deletion);
        } else if (step.element->isOneElementSharedVault) {
            placeSharedVault(*self, step.element->id, outside);
        } else if (askPartners && step.element->kind() == CredentialKind::connectorAccount) {
            // A partner that does not confirm keeps the account, and so does the vault.
            auto account = std::static_pointer_cast<const ConnectorAccountState>(step.element);
            // Neither synchronises nor rebuilds, as both belong to the end of the whole deletion.
            auto deletion = self->elements().deleteConnectorAccount(account, false, false);
            co_await std::move(deletion);
        } else {
            auto deletion = route(self, deletionEvent(step.element->kind(), step.element->id), step.element->id, false);
            co_await std::move(deletion);
        }
        // Tested after each deletion, because the vault may have been locked while it was awaited;
        // the remaining steps are then not queued.
        ensureUnlockedSince(*self, token);
    }
    std::exception_ptr failure;
    try {
        // Synchronising here uploads the deletions queued above in the same container along with
        // this one. A failure is kept so that the rebuild still runs and the state shows what is
        // queued.
        auto deletion = route(self, FolderDeletionEvent{folderId}, folderId, synchronise);
        co_await std::move(deletion);
    } catch (...) {
        failure = std::current_exception();
    }
    endOperation(*self, token, failure, rebuild);
}

}  // namespace kelvaro
