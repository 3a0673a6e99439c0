// ProSynchro::_launchProSharedVaultSynchro: one shared vault synchronised from its pro vault,
// then its offline copy and its recipient count; and the factory of the real orchestrators.
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_pending_events_store.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/shared/pro_shared_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/sync_lock.h"

#include <stdexcept>

namespace kelvaro {

namespace {

QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> openReal(
    ProSharedVaultRemoteData remote, SharingKeyPair pair, std::shared_ptr<ProVaultOrchestrator> owner) {
    co_return ProSharedVaultOrchestrator::open(remote, pair, owner);
}

}  // namespace

ProSharedVaultFactory proSharedVaultFactory() {
    return [](ProSharedVaultRemoteData remote, SharingKeyPair pair, std::shared_ptr<ProVaultOrchestrator> owner) {
        return openReal(std::move(remote), std::move(pair), std::move(owner));
    };
}

ProSharedVaultOrchestrator::Context ProSharedVaultOrchestrator::contextOf(
    const std::shared_ptr<ProVaultOrchestrator>& owner) {
    const auto environment = owner->_environment();
    return Context{environment->cryptography, owner, environment->reporter};
}

std::shared_ptr<ProSharedVaultOrchestrator> ProSharedVaultOrchestrator::open(
    const ProSharedVaultRemoteData& remote, const SharingKeyPair& sharingKeyPair,
    const std::shared_ptr<ProVaultOrchestrator>& owner) {
    if (!owner) throw std::logic_error("a shared vault is opened without its pro vault");
    return fromRemoteData(remote, sharingKeyPair, contextOf(owner));
}

QCoro::Task<void> ProSynchro::_sharedVaultSynchroBody(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self,
                                                      std::int64_t sharedVaultId) {
    if (!self->isUnlocked()) throw VaultLockedException();
    auto shared = std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(self->sharing().sharedVault(sharedVaultId));
    if (!shared) throw std::logic_error("the shared vault to synchronise is not held");
    const std::uint64_t token = self->_unlockToken();
    auto environment = self->_environment();
    auto api = self->_proApi;
    auto cache = self->_services->offlineCache;
    const std::int64_t index = self->_publicDescription.index;
    const QString password = self->password()._heldPassword();
    co_await shared->synchroniseSharedVault(
        &scope, environment->syncLock, api, [weak = std::weak_ptr<ProVaultOrchestrator>(self)](const QString& password) {
            const auto vault = weak.lock();
            return vault ? vault->getPasswordOccurencesCount(password) : 0;
        });
    // The queue saved at a lock (or restored at the unlock) must not offer again what the
    // server now holds, also when the vault locked during the upload.
    try {
        auto store = self->_services->pendingEventsStore;
        auto update = store->changeShared(
            index, password, password,
            [sharedVaultId, remaining = shared->queueToSave()](ProPendingEventsStore::SharedQueues& file) {
                if (file.count(sharedVaultId)) file[sharedVaultId] = remaining;
            },
            false);
        co_await std::move(update);
    } catch (...) {
        self->_report(QStringLiteral("ProSynchro.saveQueue"), std::current_exception());
    }
    if (!self->_unlockedSince(token)) co_return;
    co_await cache->updateProSharedVaultOfflineCache(self->allowedOffline(), shared->getCachableSharedVaultData(),
                                                     index);
    if (!self->_unlockedSince(token)) co_return;
    const auto recipients = co_await api->getRecipientsForSharedVaults(sharedVaultId);
    if (!self->_unlockedSince(token)) co_return;
    self->setNbRecipients(sharedVaultId, int(recipients.size()));
}

QCoro::Task<void> ProSynchro::_launchProSharedVaultSynchro(std::int64_t sharedVaultId, SyncScope* parent) {
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_await lock->synchronized(parent, &ProSynchro::_sharedVaultSynchroBody, _vault.shared_from_this(), sharedVaultId);
}

}  // namespace kelvaro
