// The personal vault's shared vaults: creation, sharing one credential, the list of shared
// vault orchestrators kept from the vault's events, access levels, recipients, ownership,
// leaving, deletion for all and unsharing.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <algorithm>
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

QString rootOf(const QString& sharedVaultId) {
    return sharedVaultId + QLatin1Char('/') + QLatin1String(kRootFolderId);
}

}  // namespace

std::shared_ptr<PersoSharedVaultOrchestrator> SharedVaultMethods::persoSharedVault(const QString& id) const {
    const QString sharedVaultId = ElementIDX::parentSharedVaultID(id);
    for (const auto& [key, orchestrator] : sharedVaultOrchestrators)
        if (key == sharedVaultId)
            if (auto found = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(orchestrator)) return found;
    throw std::out_of_range("no personal shared vault is open under that id");
}

std::vector<KelvaroEvent> SharedVaultMethods::allSharedVaultEvents(const QString& sharedVaultId) const {
    return eventSource(sharedVaultId)->allSharedVaultEvents();
}

// --- creation ---

QCoro::Task<QString> SharedVaultMethods::createSharedVault(std::optional<QString> name, QString creatorName,
                                                           bool withSyncAndStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto environment = _vault._environment();
    co_await _vault.synchro().ensureVaultServerRegistration();
    _vault._ensureUnlockedSince(token);
    const QString elId = _vault.events().nextElementID();
    const PersoVaultMetadata metadata = _vault.mutableRawContent().metadata;
    const QString syncId = metadata.syncID.value_or(QString());
    auto api = environment->api;
    const QString serverId =
        co_await api->createSharedVault(syncId, metadata.syncAuthCode, metadata.currentDeviceIndex);
    _vault._ensureUnlockedSince(token);
    const QString secretKey = environment->cryptography->generateRandomSecretKey();
    _vault.mutableRawContent().eventQueue.push_back(SharedVaultCreationEvent{elId, serverId, secretKey});
    auto shared = PersoSharedVaultOrchestrator::create(
        environment, _vault._publicDescription.index, syncId, metadata.syncAuthCode, elId, serverId, secretKey,
        std::move(name), std::move(creatorName), metadata.currentDeviceIndex);
    sharedVaultOrchestrators.emplace_back(elId, shared);
    // The key lives nowhere else yet: saved before anything can fail.
    co_await _vault.file().persist();
    co_await shared->sync().synchronizeSharedVault(nullptr);
    if (withSyncAndStateRebuild) {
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
    auto move = moveOfKind(vault, kind, id, std::move(targetFolderId), false, false);
    co_await std::move(move);
    // The deletion for all ends with the device synchronisation and the rebuild.
    auto deletion = vault->sharing().deleteSharedVaultForAllRecipients(std::move(id));
    co_await std::move(deletion);
}

QCoro::Task<void> SharedVaultMethods::setupSharedVaultWithUniqueInternetAccount(QString id, QString parentId,
                                                                                QString creatorName) {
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

QCoro::Task<void> SharedVaultMethods::refreshSharedVaultList() {
    auto self = _vault.shared_from_this();
    if (!_vault._rawContent) co_return;
    const auto token = _vault._lockCount;
    auto environment = _vault._environment();
    const PersoVaultMetadata metadata = _vault._rawContent->metadata;
    const auto registered = [this](const QString& elId) {
        return std::any_of(sharedVaultOrchestrators.begin(), sharedVaultOrchestrators.end(),
                           [&](const auto& entry) { return entry.first == elId; });
    };
    // Read in place: nothing below suspends, and a large log is not copied at every synchronisation.
    const auto follow = [&](const KelvaroEvent& event) {
        if (const auto* created = std::get_if<SharedVaultCreationEvent>(&event.variant())) {
            if (registered(created->elId)) return;
            // The id names the shared vault's file: one that is no element id stays out.
            if (!PersoSharedVaultPersistor::isValidSharedVaultId(created->elId) || !metadata.syncID ||
                metadata.syncID->isEmpty()) {
                _vault._report(listTag(), std::make_exception_ptr(
                                              std::invalid_argument("a shared vault of the log cannot be opened")));
                return;
            }
            sharedVaultOrchestrators.emplace_back(
                created->elId,
                std::make_shared<PersoSharedVaultOrchestrator>(
                    environment, _vault._publicDescription.index, created->elId, created->serverId, created->secretKey,
                    *metadata.syncID, metadata.syncAuthCode, metadata.currentDeviceIndex));
        } else if (const auto* dropped = std::get_if<SharedVaultDropEvent>(&event.variant())) {
            std::erase_if(sharedVaultOrchestrators, [&](const auto& entry) { return entry.first == dropped->elId; });
        }
    };
    for (const auto& [index, event] : _vault._rawContent->eventList) follow(event);
    for (const KelvaroEvent& event : _vault._rawContent->eventQueue) follow(event);
    // One file after the other; a lock meanwhile ends the walk.
    const auto snapshot = sharedVaultOrchestrators;
    for (const auto& [id, orchestrator] : snapshot) {
        auto shared = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(orchestrator);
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
    // The creations and drops of shared vaults, copied: the log may change while a clean-up is
    // awaited. The other events of a large log are not copied at every synchronisation.
    std::vector<KelvaroEvent> accepted;
    for (const auto& [index, event] : _vault._rawContent->eventList)
        if (std::holds_alternative<SharedVaultDropEvent>(event.variant()) ||
            std::holds_alternative<SharedVaultCreationEvent>(event.variant()))
            accepted.push_back(event);
    for (const KelvaroEvent& event : accepted) {
        const auto* dropped = std::get_if<SharedVaultDropEvent>(&event.variant());
        if (!dropped) continue;
        const auto creation = std::find_if(accepted.begin(), accepted.end(), [&](const KelvaroEvent& e) {
            const auto* created = std::get_if<SharedVaultCreationEvent>(&e.variant());
            return created && created->elId == dropped->elId;
        });
        // One damaged log entry must not stop every synchronisation: reported, passed over.
        if (creation == accepted.end()) {
            _vault._report(cleanUpTag(), std::make_exception_ptr(
                                             std::out_of_range("a dropped shared vault has no creation in the log")));
            continue;
        }
        const auto& created = std::get<SharedVaultCreationEvent>(creation->variant());
        auto step = PersoSharedVaultMethods::cleanUpRemovedSharedVault(
            environment,
            PersoSharedVaultPlace{_vault._publicDescription.index, created.elId, metadata.syncID.value_or(QString()),
                                  metadata.syncAuthCode, metadata.currentDeviceIndex, created.serverId});
        co_await std::move(step);
    }
    if (!_vault._rawContent) co_return;
    auto rebuilding = _vault.publisher().rebuildFullStateInTurns();
    co_await std::move(rebuilding);
}

// --- access levels ---

AccessLevel PersoEventMethods::accessLevel(const QString& id) const {
    if (!ElementIDX::isShared(id)) return AccessLevel::OwnerAccess;
    try {
        return _vault.sharing().persoSharedVault(id)->methods().myAccessLevel();
    } catch (const std::out_of_range&) {
        return AccessLevel::ReaderAccess;
    }
}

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
    if (!contact->serverId) co_return false;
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
    auto shared = vault->sharing().persoSharedVault(id);
    shared->addEvent(std::move(event));
    co_await shared->sync().synchronizeSharedVault(nullptr);
    auto sync = vault->synchro().launchDeviceSynchroThenRefreshState(nullptr);
    co_await std::move(sync);
}

QCoro::Task<void> SharedVaultMethods::addRecipientOwnershipOnSharedVault(QString id, std::int64_t recipientIndex) {
    auto self = _vault.shared_from_this();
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
    const std::optional<std::int64_t> mine = shared->myRecipientIndex();
    if (recipientIndex) co_await shared->methods().removeRecipientWithSync(*recipientIndex);
    _vault._ensureUnlockedSince(token);
    std::exception_ptr failure;
    if (recipientIndex == mine) {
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
    co_await shared->methods().removeAllRecipients();
    _vault._ensureUnlockedSince(token);
    _vault.mutableRawContent().eventQueue.push_back(SharedVaultDropEvent{sharedVaultId});
    std::erase_if(sharedVaultOrchestrators, [&](const auto& entry) { return entry.first == sharedVaultId; });
    co_await shared->methods().cleanUpForRemoval();
    std::exception_ptr failure;
    try {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

}  // namespace kelvaro
