// The personal vault's shared vaults: creation, sharing one credential, the list of shared
// vault orchestrators kept from the vault's events, access levels, recipients, ownership,
// leaving, deletion for all and unsharing.

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace kelvaro {

namespace {

const QString& listTag() {
    static const QString tag = QStringLiteral("SharedVaultMethods._refreshSharedVaultList");
    return tag;
}

const QString& cleanUpTag() {
    static const QString tag = QStringLiteral("SharedVaultMethods.cleanUpRemovedSharedVaults");
    return tag;
}

// The path of a shared vault's root folder, which is what the moves below take as source or
// target.
QString rootOf(const QString& sharedVaultId) {
    return sharedVaultId + QLatin1Char('/') + QLatin1String(kRootFolderId);
}

}  // namespace

// Takes the id of the shared vault or of anything inside it. The shared pointer returned keeps the
// orchestrator alive even if the list is replaced while a caller waits. accessLevel relies on the
// out_of_range thrown when nothing is open there.
std::shared_ptr<PersoSharedVaultOrchestrator> SharedVaultMethods::persoSharedVault(const QString& id) const {
    const QString sharedVaultId = ElementIDX::parentSharedVaultID(id);
    for (const auto& [key, orchestrator] : sharedVaultOrchestrators)
        if (key == sharedVaultId)
            if (auto found = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(orchestrator)) return found;
    throw std::out_of_range("no personal shared vault is open under that id");
}

std::vector<KelvaroEvent> SharedVaultMethods::_allSharedVaultEvents(const QString& sharedVaultId) const {
    return eventSource(sharedVaultId)->allSharedVaultEvents();
}

// --- creation ---

QCoro::Task<QString> SharedVaultMethods::createSharedVault(std::optional<QString> name, QString creatorName,
                                                           bool withSyncAndStateRebuild) {
    auto self = _vault.shared_from_this();
    // Marks the present unlocked period. It is checked again after the waits that come before a
    // write, as the vault may have been locked meanwhile.
    const auto token = _vault._requireUnlocked();
    auto environment = _vault._environment();
    // Must come before the metadata is read: the server call below needs the syncID that
    // registration gives.
    co_await _vault.synchro()._ensureVaultServerRegistration();
    _vault._ensureUnlockedSince(token);
    const QString elId = _vault.events()._nextElementID();
    const PersoVaultMetadata metadata = _vault.mutableRawContent().metadata;
    const QString syncId = metadata.syncID.value_or(QString());
    auto api = environment->api;
    const QString serverId =
        co_await api->createSharedVault(syncId, metadata.syncAuthCode, metadata.currentDeviceIndex);
    _vault._ensureUnlockedSince(token);
    const QString secretKey = environment->cryptography->generateRandomSecretKey();
    // The queued event carries the new vault's key to the user's other devices; the orchestrator
    // below gets the same id, server id and key.
    _vault.mutableRawContent().eventQueue.push_back(SharedVaultCreationEvent{elId, serverId, secretKey});
    auto shared = PersoSharedVaultOrchestrator::create(
        environment, _vault._publicDescription.index, syncId, metadata.syncAuthCode, elId, serverId, secretKey,
        std::move(name), std::move(creatorName), metadata.currentDeviceIndex);
    // Listed at once, so persoSharedVault finds it before any refresh. A later refresh recognises
    // it by its server id and keeps this orchestrator.
    sharedVaultOrchestrators.emplace_back(elId, shared);
    // The key lives nowhere else yet: saved before anything can fail.
    co_await _vault.file().persist();
    co_await shared->sync().synchronizeSharedVault(nullptr);
    // A caller with further steps, such as setupUnique, passes false and leaves the
    // synchronisation and rebuild to its last step.
    if (withSyncAndStateRebuild) {
        // Carried out of the handler so that _endOperation runs after a failed synchronisation as
        // well as after a good one.
        std::exception_ptr failure;
        try {
            co_await _vault.synchro().launchDeviceSynchro(nullptr);
        } catch (...) {
            failure = std::current_exception();
        }
        _vault._endOperation(token, failure, true);
    }
    co_return elId;
}

namespace {

// Which move a one-credential sharing and its undoing use.
enum class SharedKind { internetAccount, secureCode, connectorAccount };

}  // namespace

// The parameters are taken by value because a coroutine keeps its own copies in its frame;
// references could dangle once it is suspended.
static QCoro::Task<void> moveOfKind(std::shared_ptr<PersoVaultOrchestrator> vault, SharedKind kind, QString id,
                                    QString target, bool withSync, bool withStateRebuild) {
    switch (kind) {
        case SharedKind::internetAccount:
            co_await vault->elements().moveInternetAccount(std::move(id), std::move(target), withSync,
                                                           withStateRebuild);
            break;
        case SharedKind::secureCode:
            co_await vault->elements().moveSecureCode(std::move(id), std::move(target), withSync, withStateRebuild);
            break;
        case SharedKind::connectorAccount:
            co_await vault->elements().moveConnectorAccount(std::move(id), std::move(target), withSync,
                                                            withStateRebuild);
            break;
    }
}

// The order matters: the shared vault must exist before it can be placed in the parent folder, and
// the element moves into its root last. Only that move synchronises and rebuilds, so the three
// steps end in one rebuild. A failure stops the sequence there, and the steps already done stay
// done.
static QCoro::Task<void> setupUnique(std::shared_ptr<PersoVaultOrchestrator> vault, SharedKind kind, QString id,
                                     QString parentId, QString creatorName) {
    auto creation = vault->sharing().createSharedVault(std::nullopt, std::move(creatorName), false);
    const QString sharedVaultId = co_await std::move(creation);
    auto placement = vault->folders().moveSharedVaultIntoFolder(rootOf(sharedVaultId), parentId, false);
    co_await std::move(placement);
    auto move = moveOfKind(vault, kind, std::move(id), rootOf(sharedVaultId), true, true);
    co_await std::move(move);
}

static QCoro::Task<void> unshare(std::shared_ptr<PersoVaultOrchestrator> vault, SharedKind kind, QString id,
                                 QString targetFolderId) {
    // The element leaves first, since the deletion that follows takes the shared vault away for
    // everybody. The id is copied here because the deletion needs it again, to find the shared
    // vault it names.
    auto move = moveOfKind(vault, kind, id, std::move(targetFolderId), false, false);
    co_await std::move(move);
    // The deletion for all ends with the device synchronisation and the rebuild.
    auto deletion = vault->sharing().deleteSharedVaultForAllRecipients(std::move(id));
    co_await std::move(deletion);
}

QCoro::Task<void> SharedVaultMethods::setupSharedVaultWithUniqueInternetAccount(QString id, QString parentId,
                                                                                QString creatorName) {
    // Not a coroutine itself: it hands back the task of setupUnique, whose shared pointer
    // parameter keeps the vault alive. The other setup and unshare methods below work the same
    // way.
    return setupUnique(_vault.shared_from_this(), SharedKind::internetAccount, std::move(id), std::move(parentId),
                       std::move(creatorName));
}

QCoro::Task<void> SharedVaultMethods::setupSharedVaultWithUniqueSecureCode(QString id, QString parentId,
                                                                           QString creatorName) {
    return setupUnique(_vault.shared_from_this(), SharedKind::secureCode, std::move(id), std::move(parentId),
                       std::move(creatorName));
}

QCoro::Task<void> SharedVaultMethods::setupSharedVaultWithUniqueConnectorAccount(QString id, QString parentId,
                                                                                 QString creatorName) {
    return setupUnique(_vault.shared_from_this(), SharedKind::connectorAccount, std::move(id), std::move(parentId),
                       std::move(creatorName));
}

QCoro::Task<void> SharedVaultMethods::unshareSharedInternetAccount(QString id, QString targetFolderId) {
    return unshare(_vault.shared_from_this(), SharedKind::internetAccount, std::move(id), std::move(targetFolderId));
}

QCoro::Task<void> SharedVaultMethods::unshareSharedSecureCode(QString id, QString targetFolderId) {
    return unshare(_vault.shared_from_this(), SharedKind::secureCode, std::move(id), std::move(targetFolderId));
}

QCoro::Task<void> SharedVaultMethods::unshareSharedConnectorAccount(QString id, QString targetFolderId) {
    return unshare(_vault.shared_from_this(), SharedKind::connectorAccount, std::move(id), std::move(targetFolderId));
}

// --- the list kept from the events ---

namespace {

// The events of a log that decide which shared vault an id names: the additions of devices
// (two devices of one index may both have made that id), the creations and the drops.
bool decidesSharedVaultIds(const KelvaroEvent& event) {
    const KelvaroEvent::Variant& kind = event.variant();
    return std::holds_alternative<DeviceAdditionEvent>(kind) ||
           std::holds_alternative<SharedVaultCreationEvent>(kind) || std::holds_alternative<SharedVaultDropEvent>(kind);
}

}  // namespace

QCoro::Task<void> SharedVaultMethods::_refreshSharedVaultList() {
    auto self = _vault.shared_from_this();
    if (!_vault._rawContent) co_return;
    // Compared after each wait: a different count means the vault was locked meanwhile, even if it
    // has been unlocked again and has content once more.
    const auto token = _vault._lockCount;
    auto environment = _vault._environment();
    const PersoVaultMetadata metadata = _vault._rawContent->metadata;
    // The shared vaults the log holds, by the ids the vault's state gives them: folded as the
    // state is, from the events that decide them. Read in place: nothing suspends meanwhile.
    std::vector<HeldSharedVault> held;
    // And every id it held on the way: an orchestrator of an id it never held is none of its
    // business, and stays.
    QSet<QString> everHeld;
    {
        PersoVaultFold fold;
        const auto follow = [&](const KelvaroEvent& event) {
            if (!decidesSharedVaultIds(event)) return;
            fold.applyEvent(event);
            // Asked after each creation and not only at the end, so that an id dropped later is
            // still known. After a creation and a drop of S, held is empty but everHeld contains
            // S, and its orchestrator leaves the list.
            if (std::holds_alternative<SharedVaultCreationEvent>(event.variant()))
                for (const HeldSharedVault& sharedVault : fold.heldSharedVaults()) everHeld.insert(sharedVault.id);
        };
        // The list comes before the queue: queued events have no server index yet and apply on top
        // of the logged ones.
        for (const auto& [index, event] : _vault._rawContent->eventList) follow(event);
        for (const KelvaroEvent& event : _vault._rawContent->eventQueue) follow(event);
        held = fold.heldSharedVaults();
    }
    // Each one keeps its orchestrator and its place, its orchestrator found by its id on the
    // server; one that the log gave another id is moved there, file included, before a shared
    // vault that takes its former id reads its own file. The new ones go last, in log order.
    const auto previous = sharedVaultOrchestrators;
    const auto serverIdOf = [](const std::shared_ptr<SharedVaultEventSource>& source) -> std::optional<QString> {
        const auto orchestrator = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(source);
        return orchestrator ? std::optional<QString>(orchestrator->place().serverId) : std::nullopt;
    };
    // For each previous orchestrator, the id the log gives it now, or none when no held shared
    // vault matches it. Example: the list has A (server id s1) and B (s2), and the log holds s1 as
    // C and s3 as A. The result is C and none; s1 moves to C, B goes if the log ever held it, and
    // s3 is added last as A.
    std::vector<std::optional<QString>> keptAs(previous.size());
    std::vector<HeldSharedVault> added;
    for (const HeldSharedVault& sharedVault : held) {
        std::size_t i = 0;
        for (; i < previous.size(); ++i) {
            // An orchestrator already matched is not offered again, so two held shared vaults
            // cannot end up sharing one.
            if (keptAs[i]) continue;
            const std::optional<QString> serverId = serverIdOf(previous[i].second);
            // The server id decides where there is one, because the local id may have changed; a
            // source of another type can be matched only by its local id.
            if (serverId ? *serverId == sharedVault.serverId : previous[i].first == sharedVault.id) break;
        }
        if (i < previous.size())
            keptAs[i] = sharedVault.id;
        else
            added.push_back(sharedVault);
    }
    std::vector<std::pair<QString, std::shared_ptr<SharedVaultEventSource>>> next;
    std::vector<std::pair<std::shared_ptr<PersoSharedVaultOrchestrator>, QString>> moves;
    for (std::size_t i = 0; i < previous.size(); ++i) {
        const auto& [id, source] = previous[i];
        if (!keptAs[i]) {
            // Not copying an entry into next is what removes it from the list.
            if (!everHeld.contains(id)) next.emplace_back(id, source);
            continue;
        }
        // Moves are only noted here. They suspend, and must wait until the new list is in place.
        if (*keptAs[i] != id)
            if (auto orchestrator = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(source))
                moves.emplace_back(orchestrator, *keptAs[i]);
        next.emplace_back(*keptAs[i], source);
    }
    for (const HeldSharedVault& sharedVault : added) {
        // The id names the shared vault's file: one that is no element id stays out.
        if (!PersoSharedVaultPersistor::isValidSharedVaultId(sharedVault.id) || !metadata.syncID ||
            metadata.syncID->isEmpty()) {
            _vault._report(listTag(), std::make_exception_ptr(
                                          std::invalid_argument("a shared vault of the log cannot be opened")));
            continue;
        }
        next.emplace_back(sharedVault.id, std::make_shared<PersoSharedVaultOrchestrator>(
                                              environment, _vault._publicDescription.index, sharedVault.id,
                                              sharedVault.serverId, sharedVault.secretKey, *metadata.syncID,
                                              metadata.syncAuthCode, metadata.currentDeviceIndex));
    }
    // Swapped in before the first wait, so whatever runs during the moves and file reads already
    // sees the ids of the log.
    sharedVaultOrchestrators = std::move(next);
    for (const auto& [orchestrator, id] : moves) {
        std::exception_ptr failure;
        // A failed move is reported and the next one still runs; the list keeps the new id either
        // way.
        try {
            co_await orchestrator->moveToId(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) _vault._report(listTag(), failure);
        if (!_vault._rawContent || _vault._lockCount != token) co_return;
    }
    // One file after the other; a lock meanwhile ends the walk.
    const auto snapshot = sharedVaultOrchestrators;
    for (const auto& [id, orchestrator] : snapshot) {
        auto shared = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(orchestrator);
        // Orchestrators kept from earlier refreshes are normally initialised already, so only
        // those not yet read cost a file access.
        if (!shared || shared->isInitialized()) continue;
        co_await shared->initFromFile();
        if (!_vault._rawContent || _vault._lockCount != token) co_return;
    }
}

QCoro::Task<void> SharedVaultMethods::cleanUpRemovedSharedVaults() {
    auto self = _vault.shared_from_this();
    if (!_vault._rawContent) co_return;
    auto environment = _vault._environment();
    const PersoVaultMetadata metadata = _vault._rawContent->metadata;
    // The shared vault each drop of the list let go, as the state names it when the drop comes,
    // collected before anything is awaited: the log may change while a clean-up is.
    std::vector<HeldSharedVault> dropped;
    {
        PersoVaultFold fold;
        QSet<QString> everHeld;
        // Only the list is walked: a drop still waiting in the queue cleans up nothing until it
        // has been sent.
        for (const auto& [index, event] : _vault._rawContent->eventList) {
            if (!decidesSharedVaultIds(event)) continue;
            // Looked up before the event is applied, because applying the drop makes the fold
            // forget the server id that the clean-up needs.
            if (const auto* drop = std::get_if<SharedVaultDropEvent>(&event.variant())) {
                // With a creation of S and two drops of it, the first drop is collected and the
                // second passes silently, since everHeld contains S. A drop of T without any
                // creation is reported.
                if (auto sharedVault = fold.heldSharedVault(drop->elId))
                    dropped.push_back(std::move(*sharedVault));
                else if (!everHeld.contains(drop->elId))
                    // One damaged log entry must not stop every synchronisation: reported, passed over.
                    _vault._report(cleanUpTag(), std::make_exception_ptr(std::out_of_range(
                                                     "a dropped shared vault has no creation in the log")));
            }
            fold.applyEvent(event);
            if (std::holds_alternative<SharedVaultCreationEvent>(event.variant()))
                for (const HeldSharedVault& sharedVault : fold.heldSharedVaults()) everHeld.insert(sharedVault.id);
        }
    }
    // Every drop still in the list is gone through again at each call, not only those that arrived
    // since the last one.
    for (const HeldSharedVault& sharedVault : dropped) {
        // Its id may name a shared vault held now, whose file it is.
        if (std::any_of(sharedVaultOrchestrators.begin(), sharedVaultOrchestrators.end(),
                        [&](const auto& entry) { return entry.first == sharedVault.id; }))
            continue;
        auto step = PersoSharedVaultMethods::cleanUpRemovedSharedVault(
            environment, _vault._publicDescription.index, sharedVault.id, metadata.syncID.value_or(QString()),
            metadata.syncAuthCode, metadata.currentDeviceIndex, sharedVault.serverId);
        co_await std::move(step);
    }
    // The vault may have been locked during the clean-ups, and then there is no state to rebuild.
    // Otherwise the rebuild runs even when no drop was found.
    if (!_vault._rawContent) co_return;
    auto rebuilding = _vault.publisher().rebuildFullStateInTurns();
    co_await std::move(rebuilding);
}

// --- access levels ---

AccessLevel SharedVaultMethods::accessLevel(const QString& id) const {
    // What lies outside a shared vault belongs to the user alone, hence full access.
    if (!ElementIDX::isShared(id)) return AccessLevel::OwnerAccess;
    try {
        return persoSharedVault(id)->methods().myAccessLevel();
    } catch (const std::out_of_range&) {
        // A shared vault that is not open gives read access and no more, so callers asking about
        // rights get an answer and not an exception. Exceptions of other types still pass through.
        return AccessLevel::ReaderAccess;
    }
}

AccessLevel PersoEventMethods::accessLevel(const QString& id) const {
    return _vault.sharing().accessLevel(id);
}

// Unlike accessLevel, this and getRecipientAccessLevel let the out_of_range of a shared vault that
// is not open reach the caller.
std::optional<std::int64_t> SharedVaultMethods::sharedVaultMyRecipientIndex(const QString& id) const {
    return persoSharedVault(id)->myRecipientIndex();
}

AccessLevel SharedVaultMethods::getRecipientAccessLevel(const QString& id, std::int64_t recipientIndex) const {
    return persoSharedVault(id)->methods().recipientAccessLevel(recipientIndex);
}

// --- recipients ---

QCoro::Task<bool> SharedVaultMethods::inviteConfirmedTrustedContactToShareVault(QString id,
                                                                                QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto shared = persoSharedVault(id);
    // Refused before a pending contact can answer false for a reader.
    if (!AccessPolicy::allows(shared->methods().myAccessLevel(), SharedVaultOperation::manageRecipients))
        throw NotSharedVaultOwnerError("You must be owner to invite a recipient.");
    const auto& contacts = _vault.contacts().trustedContacts();
    const auto contact = std::find_if(contacts.begin(), contacts.end(), [&](const TrustedContactCache& c) {
        return c.contactRelationshipID == contactRelationshipId;
    });
    if (contact == contacts.end()) throw std::out_of_range("no trusted contact has that relationship id");
    // A contact without a server id cannot be invited yet: nothing is sent and no operation is
    // ended.
    if (!contact->serverId) co_return false;
    // Copied before the wait, because the iterator points into the contact list, which may change
    // while the invitation is sent.
    const TrustedContactCache chosen = *contact;
    std::exception_ptr failure;
    try {
        auto invitation = shared->methods().inviteTrustedContactToShareVaultWithSync(
            chosen.contactRelationshipID, *chosen.serverId, chosen.name, chosen.secretKey);
        co_await std::move(invitation);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
    co_return true;
}

static QCoro::Task<void> changeOwnership(std::shared_ptr<PersoVaultOrchestrator> vault, QString id,
                                         KelvaroEvent event) {
    // Found before anything is added, so an id with no open shared vault throws and leaves no
    // event behind.
    auto shared = vault->sharing().persoSharedVault(id);
    shared->addEvent(std::move(event));
    // The shared vault goes first, so the refresh at the end builds the state from an ownership
    // change already exchanged with the server.
    co_await shared->sync().synchronizeSharedVault(nullptr);
    auto sync = vault->synchro().launchDeviceSynchroThenRefreshState(nullptr);
    co_await std::move(sync);
}

QCoro::Task<void> SharedVaultMethods::addRecipientOwnershipOnSharedVault(QString id, std::int64_t recipientIndex) {
    auto self = _vault.shared_from_this();
    // Called only for its check: this method writes nothing to the personal vault itself after a
    // wait, so it keeps no token.
    _vault._requireUnlocked();
    auto change = changeOwnership(self, std::move(id), GiveSharedVaultOwnershipEvent{recipientIndex});
    co_await std::move(change);
}

QCoro::Task<void> SharedVaultMethods::removeRecipientOwnershipOnSharedVault(QString id, std::int64_t recipientIndex) {
    auto self = _vault.shared_from_this();
    _vault._requireUnlocked();
    auto change = changeOwnership(self, std::move(id), RemoveSharedVaultOwnershipEvent{recipientIndex});
    co_await std::move(change);
}

QCoro::Task<void> SharedVaultMethods::removeRecipientFromSharedVault(QString id,
                                                                     std::optional<std::int64_t> recipientIndex) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto shared = persoSharedVault(id);
    const QString sharedVaultId = ElementIDX::parentSharedVaultID(id);
    // Read before the removal, which may change what the shared vault knows of this user.
    const std::optional<std::int64_t> mine = shared->myRecipientIndex();
    // An exception here reaches the caller before any drop is queued, so the shared vault stays in
    // the list.
    if (recipientIndex) co_await shared->methods().removeRecipientWithSync(*recipientIndex);
    _vault._ensureUnlockedSince(token);
    std::exception_ptr failure;
    // True when the user leaves. With own index 1, removing 1 also queues the drop, while removing
    // 3 only removes that recipient. Two empty optionals are equal as well: with no index given
    // and none known for this user, the server removal is skipped and the shared vault is just
    // dropped.
    if (recipientIndex == mine) {
        // The drop goes through the personal vault's own events, so the user's other devices let
        // go of the shared vault too.
        _vault.mutableRawContent().eventQueue.push_back(SharedVaultDropEvent{sharedVaultId});
        // Gone from the state at once, even when the synchronisation below fails.
        std::erase_if(sharedVaultOrchestrators, [&](const auto& entry) { return entry.first == sharedVaultId; });
        try {
            co_await _vault.synchro().launchDeviceSynchro(nullptr);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    _vault._endOperation(token, failure, true);
}

QCoro::Task<void> SharedVaultMethods::deleteSharedVaultForAllRecipients(QString id) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto shared = persoSharedVault(id);
    const QString sharedVaultId = ElementIDX::parentSharedVaultID(id);
    // Done before the drop is queued: if it fails, the exception leaves the shared vault listed
    // and the deletion can be tried again.
    co_await shared->methods().removeAllRecipients();
    _vault._ensureUnlockedSince(token);
    // Nothing suspends between the check, the queued drop and the removal from the list, so no
    // other task sees one without the other.
    _vault.mutableRawContent().eventQueue.push_back(SharedVaultDropEvent{sharedVaultId});
    std::erase_if(sharedVaultOrchestrators, [&](const auto& entry) { return entry.first == sharedVaultId; });
    // The local pointer keeps the orchestrator alive here, after its entry has left the list.
    co_await shared->methods().cleanUpForRemoval();
    std::exception_ptr failure;
    try {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached whether or not the synchronisation failed; the drop is already queued and the list
    // entry gone, so the rebuilt state no longer shows the shared vault.
    _vault._endOperation(token, failure, true);
}

}  // namespace kelvaro
