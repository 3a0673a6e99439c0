// ProSynchro::_launchProSharedVaultSynchro: one shared vault synchronised from its pro vault,
// then its offline copy and its recipient count; and the factory of the real orchestrators.
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_pending_events_store.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/shared/pro_shared_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/report_to.h"
#include "foundation/sync_lock.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// Parameters are taken by value so that the coroutine frame owns them, while open itself is
// synchronous and takes references. A throw from open reaches the caller when the task is awaited.
QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> openReal(
    ProSharedVaultRemoteData remote, Base64KeyPair pair, std::shared_ptr<ProVaultOrchestrator> owner) {
    co_return ProSharedVaultOrchestrator::open(remote, pair, owner);
}

// The shared vault's entry of the saved queues becomes `queue`; reported, never thrown.
QCoro::Task<void> saveSharedQueue(std::shared_ptr<ProVaultOrchestrator> self, std::int64_t sharedVaultId,
                                  std::vector<PendingProEvent> queue, QString password,
                                  std::shared_ptr<ErrorReporter> reporter) {
    auto store = self->services()->pendingEventsStore;
    // Read before the lambda below moves the queue out, after which queue.empty() could no longer
    // tell.
    const bool any = !queue.empty();
    try {
        co_await store->changeShared(
            self->publicDescription().index, password, password,
            [sharedVaultId, queue = std::move(queue)](ProPendingEventsStore::SharedQueues& file) {
                // An empty queue overwrites an existing entry but adds none. With entries for
                // vaults 4 and 9, an empty queue for 9 leaves 9 with an empty list, while one for
                // 12 changes nothing.
                if (!queue.empty() || file.count(sharedVaultId)) file[sharedVaultId] = queue;
            },
            any);
    } catch (...) {
        reportTo(*reporter, QStringLiteral("ProSynchro.saveQueue"), std::current_exception());
    }
}

}  // namespace

ProSharedVaultFactory proSharedVaultFactory() {
    return [](ProSharedVaultRemoteData remote, Base64KeyPair pair, std::shared_ptr<ProVaultOrchestrator> owner) {
        return openReal(std::move(remote), std::move(pair), std::move(owner));
    };
}

ProSharedVaultOrchestrator::Context ProSharedVaultOrchestrator::contextOf(
    const std::shared_ptr<ProVaultOrchestrator>& owner) {
    const auto environment = owner->_environment();
    return Context{environment->cryptography, owner, environment->reporter};
}

std::shared_ptr<ProSharedVaultOrchestrator> ProSharedVaultOrchestrator::open(
    const ProSharedVaultRemoteData& remote, const Base64KeyPair& sharingKeyPair,
    const std::shared_ptr<ProVaultOrchestrator>& owner) {
    // Checked before contextOf, which dereferences the owner.
    if (!owner) throw std::logic_error("a shared vault is opened without its pro vault");
    return fromRemoteData(remote, sharingKeyPair, contextOf(owner));
}

// Runs under the synchronisation lock: synchronise, update the saved queue, write the offline
// copy, then count the recipients. A failed synchronisation skips the last two. Holding self by
// value keeps the vault alive over the waits.
QCoro::Task<void> ProSynchro::_sharedVaultSynchroBody(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self,
                                                      std::int64_t sharedVaultId) {
    if (!self->isUnlocked()) throw VaultLockedException();
    auto shared = std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(self->sharing().sharedVault(sharedVaultId));
    if (!shared) throw std::logic_error("the shared vault to synchronise is not held");
    // Handed to _unlockedSince after the waits, since the vault can lock while this body is
    // suspended.
    const std::uint64_t token = self->_unlockToken();
    auto environment = self->_environment();
    auto api = self->_proApi;
    auto cache = self->_services->offlineCache;
    const std::int64_t index = self->_publicDescription.index;
    // Copied while the vault is open, because the queue update further down uses it even if the
    // vault has locked by then.
    const QString password = self->password()._heldPassword();
    // C++ allows no co_await in a catch handler, so the exception is kept here and the queue is
    // saved once the handler is left.
    std::exception_ptr failure;
    if (self->serverKnownUnreachable()) {
        // Shown and kept: the queue waits on the device for the server to answer again.
        shared->foldPendingEvents();
        try {
            self->ensureServerReachable(QStringLiteral("get-shared-vault-data"));
        } catch (...) {
            failure = std::current_exception();
        }
    } else {
        auto watch = self->watchServer();
        try {
            // The scope goes along with the lock because this body already runs under it. The
            // callback holds the vault weakly and answers 0 once the vault is gone.
            co_await shared->synchroniseSharedVault(
                &scope, environment->syncLock, api,
                [weak = std::weak_ptr<ProVaultOrchestrator>(self)](const QString& password) {
                    const auto vault = weak.lock();
                    return vault ? vault->getPasswordOccurencesCount(password) : 0;
                });
        } catch (...) {
            failure = std::current_exception();
        }
        // Called on success too, then with a null exception_ptr.
        watch.failed(failure);
    }
    if (failure) {
        // What the server did not take survives a quit or a crash, as the vault's own queue does.
        if (self->_unlockedSince(token))
            co_await saveSharedQueue(self, sharedVaultId, shared->queueToSave(), password, self->_reporter);
        // saveSharedQueue reports its own errors, so the caller gets the synchronisation's
        // exception and not one from the save.
        std::rethrow_exception(failure);
    }
    // The queue saved at a lock (or restored at the unlock) must not offer again what the
    // server now holds, also when the vault locked during the upload.
    try {
        auto store = self->_services->pendingEventsStore;
        auto update = store->changeShared(
            index, password, password,
            [sharedVaultId, remaining = shared->queueToSave()](ProPendingEventsStore::SharedQueues& file) {
                // With two events saved and none left to send, the entry becomes an empty list; a
                // shared vault without an entry gets none.
                if (file.count(sharedVaultId)) file[sharedVaultId] = remaining;
            },
            false);
        co_await std::move(update);
    } catch (...) {
        // A failed write does not hold back the offline copy and the recipient count.
        self->_report(QStringLiteral("ProSynchro.saveQueue"), std::current_exception());
    }
    // Tested after the queue update, not before it, so that a vault that has since locked still
    // gets its saved queue corrected.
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
    // shared_from_this gives the body an owning pointer, so the vault outlives the wait for the
    // lock as well as the work under it.
    co_await lock->synchronized(parent, &ProSynchro::_sharedVaultSynchroBody, _vault.shared_from_this(), sharedVaultId);
}

}  // namespace kelvaro
