// ProSharedVaultMethods: creating, renaming, deleting and leaving pro shared vaults, and their
// recipients and access levels. The level a change needs is checked before any server call;
// a change that would leave a shared vault without an owner is refused before it is made. All of
// them live on the server alone: while the device knows the server cannot answer, each is
// refused at once as forbidden offline, instead of after a request's whole time limit.
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/events/pro_vault_events_steps.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/shared/pro_shared_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <boost/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

namespace {

using Recipients = std::vector<ProSharedVaultRecipientWithEmail>;

// The user's own entry: the first whose address is the vault's.
const ProSharedVaultRecipientWithEmail* ownEntry(const Recipients& recipients, const QString& email) {
    // The comparison is case-sensitive. The result points into the given list, so it must not
    // outlive that list.
    const auto found = std::find_if(recipients.begin(), recipients.end(),
                                    [&email](const auto& recipient) { return recipient.email == email; });
    return found == recipients.end() ? nullptr : &*found;
}

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether an owner is left once `changed` have the level `level` (none: they are removed).
bool ownerRemains(const Recipients& recipients, const std::vector<std::int64_t>& changed,
                  std::optional<AccessLevel> level) {
    // With recipient 1 as owner and 2 at BlindAccess, removing {1} leaves only 2 and gives false;
    // giving {1} OwnerAccess gives true. An empty level never equals OwnerAccess, so removed
    // recipients do not count. Ids that are not in the list have no effect.
    return std::any_of(recipients.begin(), recipients.end(), [&](const auto& recipient) {
        if (!contains(changed, recipient.id)) return recipient.accessLevel == AccessLevel::OwnerAccess;
        return level == AccessLevel::OwnerAccess;
    });
}

}  // namespace

void ProSharedVaultMethods::checkSharedVaultAccess(std::int64_t sharedVaultId, SharedVaultOperation operation) const {
    if (!_vault.isUnlocked()) throw VaultLockedException();
    const auto held = sharedVault(sharedVaultId);
    // A shared vault that is not held is judged as BlindAccess, so an unknown id gets the policy's
    // answer for that level and no error of its own.
    if (!AccessPolicy::allows(held ? held->accessLevel() : AccessLevel::BlindAccess, operation))
        throw SharedVaultAccessDeniedException();
}

void ProSharedVaultMethods::checkSharedVaultAccess(const QString& elementId, SharedVaultOperation operation) const {
    if (!_vault.isUnlocked()) throw VaultLockedException();
    // Same check for an element: the vault works out the level that applies to its id.
    if (!AccessPolicy::allows(_vault.accessLevel(elementId), operation)) throw SharedVaultAccessDeniedException();
}

QCoro::Task<std::int64_t> ProSharedVaultMethods::createSharedFolder(std::optional<QString> name,
                                                                    bool withStateRebuild) {
    // Known offline: no shared vault is asked of the server.
    ProVaultEventsSteps::requireOnline(_vault);
    // The connection was checked first, so a vault that is both offline and locked reports the
    // offline refusal.
    if (!_vault.isUnlocked()) throw VaultLockedException();
    // The coroutine reaches the vault through a reference; this shared pointer keeps it alive
    // across the suspensions.
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto api = _vault._proApi;
    auto cache = _vault._services->offlineCache;
    // Must be taken before the first suspension: later checks against it tell whether the vault
    // has been locked since this point, even if it was unlocked again.
    const std::uint64_t token = _vault._unlockToken();
    const std::int64_t index = _vault._publicDescription.index;

    SecretBytes key = environment->cryptography->generateSecretKeyForEncryption();
    // The new vault's secret key is sealed with the user's own public sharing key, so the server
    // stores it without being able to read it, and the user's other devices can open it.
    const QString encryptedKey =
        KelvaroCryptographyV2::encryptWithPublicKey(key.toBase64(), _vault.rawContent().sharingKeyPair.publicKey);
    // The flag is true exactly when the caller gave no name.
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(!name.has_value());
    const QString encryptedData = environment->cryptography->encryptWithSecretKey(
        QString::fromStdString(boost::json::serialize(content.toJson())), key);
    // The server call takes a plain string, so a missing name travels as "-", and the local
    // orchestrator holds that same text.
    const QString serverName = name.value_or(QStringLiteral("-"));

    const auto [sharedVaultId, lastUpdatedAt] =
        co_await api->createProSharedVault(encryptedData, encryptedKey, serverName);
    // Locked meanwhile: the next unlock receives it from the server.
    if (!_vault._unlockedSince(token)) throw VaultLockedException();
    // The creator starts as owner. Content and key are moved in here, so neither may be used
    // below; the encrypted forms were made before.
    auto orchestrator = std::make_shared<ProSharedVaultOrchestrator>(
        AccessLevel::OwnerAccess, encryptedKey, lastUpdatedAt, serverName, std::move(content), sharedVaultId,
        std::move(key), ProSharedVaultOrchestrator::contextOf(self));
    _vault._sharedVaultOrchestrators.emplace_back(sharedVaultId, orchestrator);
    // The local pointer keeps the orchestrator valid during this write, even if the vault's list
    // is emptied meanwhile.
    co_await cache->updateProSharedVaultOfflineCache(_vault.allowedOffline(),
                                                     orchestrator->getCachableSharedVaultData(), index);
    // Writing the cache suspends, so the earlier check no longer suffices. A caller that passes
    // false has to rebuild the state itself.
    if (withStateRebuild && _vault._unlockedSince(token)) _vault.rebuildFullState();
    co_return sharedVaultId;
}

QCoro::Task<void> ProSharedVaultMethods::deleteSharedVault(std::int64_t sharedVaultId, bool withStateRebuild) {
    ProVaultEventsSteps::requireOnline(_vault);
    checkSharedVaultAccess(sharedVaultId, SharedVaultOperation::deleteSharedVault);
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    auto cache = _vault._services->offlineCache;
    const std::uint64_t token = _vault._unlockToken();
    // The server goes first: if it refuses, the exception leaves the local list and the offline
    // copy as they were.
    co_await api->deleteSharedVaultData(sharedVaultId);
    // The deletion itself succeeded, so a lock in between is no failure; there is just no open
    // state left to update.
    if (!_vault._unlockedSince(token)) co_return;
    std::erase_if(_vault._sharedVaultOrchestrators,
                  [sharedVaultId](const auto& entry) { return entry.first == sharedVaultId; });
    co_await cache->removeProSharedVaultOfflineCache(_vault.allowedOffline(), sharedVaultId,
                                                     _vault._publicDescription.index);
    if (withStateRebuild && _vault._unlockedSince(token)) _vault.rebuildFullState();
}

QCoro::Task<void> ProSharedVaultMethods::renameSharedVault(std::int64_t sharedVaultId, QString newName) {
    ProVaultEventsSteps::requireOnline(_vault);
    checkSharedVaultAccess(sharedVaultId, SharedVaultOperation::renameSharedVault);
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    auto cache = _vault._services->offlineCache;
    const std::uint64_t token = _vault._unlockToken();
    co_await api->renameSharedVaultData(newName, sharedVaultId);
    if (!_vault._unlockedSince(token)) co_return;
    // Looked up after the request, since the list may have changed during it. The cast is needed
    // because the lookup returns the interface while the name is set on the concrete class.
    auto held = std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(sharedVault(sharedVaultId));
    if (!held) throw std::logic_error("the renamed shared vault is not held");
    // Set before the cacheable data is read below, so that the offline copy gets the new name.
    held->setName(newName);
    co_await cache->updateProSharedVaultOfflineCache(_vault.allowedOffline(), held->getCachableSharedVaultData(),
                                                     _vault._publicDescription.index);
    if (_vault._unlockedSince(token)) _vault.rebuildFullState();
}

QCoro::Task<void> ProSharedVaultMethods::leaveSharedVault(std::int64_t sharedVaultId,
                                                          std::optional<std::int64_t> myRecipientId) {
    ProVaultEventsSteps::requireOnline(_vault);
    // No access level is asked for: a recipient at any level may leave, apart from the last owner.
    if (!_vault.isUnlocked()) throw VaultLockedException();
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    auto cache = _vault._services->offlineCache;
    const std::uint64_t token = _vault._unlockToken();
    const auto held = sharedVault(sharedVaultId);
    // An owner may be the last one: the list tells before anything is removed.
    if (!myRecipientId || !held || held->accessLevel() == AccessLevel::OwnerAccess) {
        // A known recipient id with a held level below owner skips this request, because removing
        // a non-owner cannot take away the last owner.
        const Recipients recipients = co_await api->getRecipientsForSharedVaults(sharedVaultId);
        const auto* own = ownEntry(recipients, _vault._publicDescription.email);
        if (!myRecipientId) {
            if (!own) throw std::logic_error("the user is not among the shared vault's recipients");
            // The id is copied out because the list, and the pointer into it, end with this block.
            myRecipientId = own->id;
        }
        // Checked before the removal is sent: a sole owner with id 7 leaves nobody at OwnerAccess,
        // so the request is never made.
        if (!ownerRemains(recipients, {*myRecipientId}, std::nullopt)) throw LastOwnerException();
    }
    std::vector<std::int64_t> ids{*myRecipientId};
    co_await api->removeRecipientsFromSharedVault(std::move(ids), sharedVaultId);
    if (!_vault._unlockedSince(token)) co_return;
    std::erase_if(_vault._sharedVaultOrchestrators,
                  [sharedVaultId](const auto& entry) { return entry.first == sharedVaultId; });
    // What the user no longer receives leaves the offline copy too.
    co_await cache->removeProSharedVaultOfflineCache(_vault.allowedOffline(), sharedVaultId,
                                                     _vault._publicDescription.index);
    if (_vault._unlockedSince(token)) _vault.rebuildFullState();
}

QCoro::Task<void> ProSharedVaultMethods::inviteRecipientToSharedVault(std::int64_t sharedVaultId,
                                                                      QString emailAddress) {
    // Known offline: refused before the recipient's key is asked for.
    ProVaultEventsSteps::requireOnline(_vault);
    checkSharedVaultAccess(sharedVaultId, SharedVaultOperation::manageRecipients);
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    const std::uint64_t token = _vault._unlockToken();
    const auto recipient = co_await api->getRecipientPublicKey(std::move(emailAddress));
    // Throws here because nothing has been sent yet and the caller must learn that the invitation
    // was not made.
    if (!_vault._unlockedSince(token)) throw VaultLockedException();
    auto held = std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(sharedVault(sharedVaultId));
    if (!held) throw std::logic_error("the shared vault of the invitation is not held");
    // Sealing for the recipient's public key hands over the vault's secret key without showing it
    // to the server.
    const QString sealed = KelvaroCryptographyV2::encryptWithPublicKey(held->secretKeyBase64(), recipient.publicKey);
    // An invited recipient starts at BlindAccess; a higher level takes a separate call to
    // updateRecipientsRightsOnSharedVault.
    co_await api->addRecipientToSharedVault(AccessLevel::BlindAccess, sealed, recipient.id, sharedVaultId);
    // From here on the invitation stands, so a lock only skips the local count.
    if (!_vault._unlockedSince(token)) co_return;
    const auto counts = _vault._nbRecipientsBySharedVault->value();
    const auto known = counts.find(sharedVaultId);
    // Without a known count the user is taken to be the only recipient, which gives 2; a known 3
    // becomes 4.
    _vault.setNbRecipients(sharedVaultId, (known == counts.end() ? 1 : known->second) + 1);
}

QCoro::Task<void> ProSharedVaultMethods::updateRecipientsRightsOnSharedVault(std::vector<std::int64_t> recipientIds,
                                                                             std::int64_t sharedVaultId,
                                                                             AccessLevel accessLevel) {
    ProVaultEventsSteps::requireOnline(_vault);
    checkSharedVaultAccess(sharedVaultId, SharedVaultOperation::manageRecipients);
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    const std::uint64_t token = _vault._unlockToken();
    const Recipients recipients = co_await api->getRecipientsForSharedVaults(sharedVaultId);
    // With owners 1 and 2, lowering {1} passes because 2 remains, while lowering {1, 2} is
    // refused. The whole list is needed for this, not just the ids to change.
    if (!ownerRemains(recipients, recipientIds, accessLevel)) throw LastOwnerException();
    // The ids are not moved, because they are searched again below.
    co_await api->updateRecipientsRightsOnSharedVault(recipientIds, sharedVaultId, accessLevel);
    if (!_vault._unlockedSince(token)) co_return;
    // The list dates from before the change, which does no harm: only the id is read from it.
    const auto* own = ownEntry(recipients, _vault._publicDescription.email);
    if (!own) throw std::logic_error("the user is not among the shared vault's recipients");
    // Only the user's own level is held locally, so changes to others need nothing more. When his
    // own changed, the held vault must follow, or later access checks would go by the old level.
    if (!contains(recipientIds, own->id)) co_return;
    if (auto held = std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(sharedVault(sharedVaultId)))
        held->setAccessLevel(accessLevel);
}

QCoro::Task<void> ProVaultOrchestrator::removeRecipientsFromSharedVault(std::vector<std::int64_t> recipientIds,
                                                                        std::int64_t sharedVaultId) {
    ProVaultEventsSteps::requireOnline(*this);
    _sharing->checkSharedVaultAccess(sharedVaultId, SharedVaultOperation::manageRecipients);
    auto self = shared_from_this();
    auto api = _proApi;
    const std::uint64_t token = _unlockToken();
    const Recipients recipients = co_await api->getRecipientsForSharedVaults(sharedVaultId);
    if (!ownerRemains(recipients, recipientIds, std::nullopt)) throw LastOwnerException();
    co_await api->removeRecipientsFromSharedVault(recipientIds, sharedVaultId);
    if (!_unlockedSince(token)) co_return;
    // Counted from the list fetched before the removal, less the ids given. An id that is not in
    // it changes nothing: four recipients and the ids {2, 9}, with 9 absent, leave 3.
    const auto remaining = std::count_if(recipients.begin(), recipients.end(),
                                         [&](const auto& recipient) { return !contains(recipientIds, recipient.id); });
    setNbRecipients(sharedVaultId, int(remaining));
}

QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> ProVaultOrchestrator::getRecipientsForSharedVaults(
    std::int64_t sharedVaultId) {
    ProVaultEventsSteps::requireOnline(*this);
    // No shared pointer to the vault is taken here or in the next method, because neither touches
    // the vault after the suspension.
    auto api = _proApi;
    co_return co_await api->getRecipientsForSharedVaults(sharedVaultId);
}

QCoro::Task<QStringList> ProVaultOrchestrator::getMatchingEmailAddressesForSharing(QString emailAddressSearch) {
    ProVaultEventsSteps::requireOnline(*this);
    auto api = _proApi;
    co_return co_await api->getMatchingEmailAddressesForSharing(std::move(emailAddressSearch));
}

// Null when no entry has the id. The caller shares ownership of the result, so it stays valid even
// if the entry is erased later.
std::shared_ptr<ProSharedVaultOrchestratorInterface> ProSharedVaultMethods::sharedVault(std::int64_t id) const {
    for (const auto& [sharedId, orchestrator] : _vault._sharedVaultOrchestrators)
        if (sharedId == id) return orchestrator;
    return nullptr;
}

void ProVaultOrchestrator::setNbRecipients(std::int64_t sharedVaultId, int count) {
    // The map is copied, changed and set as a whole, which keeps the counts of the other shared
    // vaults; an id not seen before gets a new entry.
    auto counts = _nbRecipientsBySharedVault->value();
    counts[sharedVaultId] = count;
    _nbRecipientsBySharedVault->setValue(std::move(counts));
}

QString ProVaultOrchestrator::getSharedVaultName(const QString& elementId) const {
    const auto id = ElementIDX::parentProSharedVaultID(elementId);
    // An element without a parent shared vault and one whose shared vault is not held both end in
    // the exception below.
    const auto held = id ? _sharing->sharedVault(*id) : nullptr;
    if (!held) throw std::logic_error("the element's shared vault is not held");
    return held->name();
}

// Neither access level nor connection is checked here, so a caller that needs those checks makes
// them first.
QCoro::Task<void> ProSharedVaultMethods::_applyAndSyncEventForSharedVault(std::int64_t sharedVaultId,
                                                                          KelvaroEvent event, bool synchronise) {
    auto self = _vault.shared_from_this();
    auto held = sharedVault(sharedVaultId);
    if (!held) throw std::out_of_range("the pro vault holds no shared vault of that id");
    // The event is queued before the synchronisation starts, so that this run can include it.
    // Without synchronise it stays pending until a later launch.
    held->pendingEvents().push_back(std::move(event));
    if (synchronise) co_await held->launchSynchro(nullptr);
}

}  // namespace kelvaro
