// ProSynchro: the synchronisation of a pro vault with its server, and the loads of its data at
// an online or an offline unlock.
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_made_ahead.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/sync_lock.h"

#include <boost/json.hpp>

#include <QSet>

namespace kelvaro {

namespace {

RawProVaultContent contentFromText(const QString& text) {
    return RawProVaultContent::fromJson(json::asObject(json::parse(text.toStdString())));
}

// The event's own table followed by the merge's table (keyed by ids in the content's numbering).
IdRemapTable composed(const IdRemapTable& own, const IdRemapTable& merge) {
    IdRemapTable result;
    for (auto it = own.cbegin(); it != own.cend(); ++it) result.insert(it.key(), merge.value(it.value(), it.value()));
    for (auto it = merge.cbegin(); it != merge.cend(); ++it)
        if (!own.contains(it.key())) result.insert(it.key(), it.value());
    return result;
}

// Gives every creation of the queue the next number of the content (the events after it
// follow the new id through their tables), so that they cannot collide with elements the
// content received from elsewhere. Folds each event into the content when `fold` is set.
void renumberOnto(std::vector<PendingProEvent>& queue, RawProVaultContent& content, IdRemapTable& merge, bool fold) {
    for (auto& entry : queue) {
        if (const auto creation = asCreationEvent(entry.event)) {
            const QString current = entry.remap.value(creation->elId, creation->elId);
            merge.insert(current, content.nextElementID());
        }
        entry.remap = composed(entry.remap, merge);
        if (fold) content.applyEvent(entry.event, entry.remap);
    }
}

void removeTokens(std::vector<PendingProEvent>& queue, const QSet<QString>& tokens) {
    std::erase_if(queue, [&tokens](const PendingProEvent& entry) { return tokens.contains(entry.token); });
}

// The saved queue less what the server now holds (built outside the coroutine that runs it).
std::function<void(std::vector<PendingProEvent>&)> savedQueueChange(QSet<QString> folded, IdRemapTable merge,
                                                                    RawProVaultContent* mergedCopy) {
    return [folded = std::move(folded), merge = std::move(merge), mergedCopy](std::vector<PendingProEvent>& saved) {
        removeTokens(saved, folded);
        IdRemapTable table = merge;
        if (mergedCopy) renumberOnto(saved, *mergedCopy, table, false);
    };
}

// The room made ahead in the UI thread's heap for showing a content (its lists, trees and rows):
// as large as its text, as for a personal vault.
std::size_t showingHeapBytes(const QString& text) {
    return std::size_t(text.size());
}

QSet<QString> tokensOf(const std::vector<PendingProEvent>& queue) {
    QSet<QString> tokens;
    for (const auto& entry : queue) tokens.insert(entry.token);
    return tokens;
}

}  // namespace

// The steps of the synchronisation, with access to the orchestrator's fields.
struct ProSynchroSteps {
    struct Opening {
        std::optional<RawProVaultContent> content;
        std::shared_ptr<ProVaultMadeAhead> madeAhead;
        std::exception_ptr failure;
        // The room made in the UI thread's heap to show the content, held until it is shown.
        HeapRoom showingRoom;
    };

    // Reads the decrypted content on a worker and makes its elements, their counts and their
    // tree there too: for a large vault that is more than a frame's work.
    static QCoro::Task<std::shared_ptr<Opening>> readAway(std::shared_ptr<ProVaultOrchestrator> self, QString text) {
        // What shows the vault once open (its lists, trees and rows) is made on this thread, and
        // weighing its strengths starts the background threads from here: both are readied
        // while the worker reads.
        HeapRoom showingRoom = prepareToShowLargeWork(showingHeapBytes(text));
        auto read = [text = std::move(text), counts = self->_passwordOccurenceMap.emptyAlike(),
                     rootName = rootFolderName()]() mutable {
            auto opening = std::make_shared<Opening>();
            try {
                opening->content.emplace(contentFromText(text));
                auto made = std::make_shared<ProVaultMadeAhead>();
                made->state = ProVaultStateUnlocked::rebuild(*opening->content, {});
                made->counts.emplace(std::move(counts));
                for (const auto& account : made->state->internetAccounts) made->counts->add(account->password);
                const ProVaultStateUnlocked& state = *made->state;
                made->tree = FolderTreeStates::makeTreeAhead(made->state, state.folders, state.internetAccounts,
                                                             state.secureCodes, state.connectorAccounts, rootName);
                opening->madeAhead = std::move(made);
            } catch (...) {
                opening->failure = std::current_exception();
            }
            text.fill(QChar(u'\0'));
            return opening;
        };
        auto reading = onWorker(std::move(read));
        std::shared_ptr<Opening> opening = co_await std::move(reading);
        if (opening->failure) std::rethrow_exception(opening->failure);
        opening->showingRoom = std::move(showingRoom);
        co_return opening;
    }

    enum class Revocation { none, byAdmin, device };

    static QCoro::Task<void> synchro(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self, bool onlyIfNeeded) {
        if (onlyIfNeeded && self->_pendingEvents.empty()) co_return;
        if (!self->_rawProVaultContent) co_return;
        const std::uint64_t token = self->_unlockToken();
        auto& content = *self->_rawProVaultContent;
        // Folding again what an earlier attempt folded changes nothing.
        for (const auto& entry : self->_pendingEvents) content.applyEvent(entry.event, entry.remap);
        const QSet<QString> folded = tokensOf(self->_pendingEvents);
        if (!self->password()._masterPassword) co_return;
        // Shown and kept: the queue waits on the device for the server to answer again.
        if (self->serverKnownUnreachable()) {
            co_await keepQueue(self, token, self->password()._heldPassword());
            self->ensureServerReachable(QStringLiteral("update-vault-data"));
        }
        QByteArray text = content.toJsonText();
        const QString password = self->password()._heldPassword();
        auto environment = self->_environment();
        auto cryptography = environment->cryptography;
        auto api = self->_proApi;
        if (!self->_lastUpdatedAt) throw std::logic_error("a pro vault is uploaded before it was loaded");
        const QString stamp = *self->_lastUpdatedAt;
        const VaultStats stats = self->_stats();
        auto sealing = cryptography->encryptUtf8WithPassword(std::move(text), password, true);
        const QString encrypted = co_await std::move(sealing);
        if (!self->_unlockedSince(token)) co_return;

        std::exception_ptr failure;
        bool outdated = false;
        QString newStamp;
        auto watch = self->watchServer();
        try {
            newStamp = co_await api->updateVaultData(stamp, encrypted, stats);
        } catch (const OutdatedDataException&) {
            outdated = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            watch.failed(failure);
            co_await keepQueue(self, token, password);
            std::rethrow_exception(failure);
        }
        if (outdated) {
            co_await merge(scope, self, token, password);
            co_return;
        }
        if (self->_unlockedSince(token)) self->_lastUpdatedAt = newStamp;
        co_await uploaded(self, token, password, folded, {}, nullptr);
        if (!self->_unlockedSince(token)) co_return;
        auto cache = self->_services->offlineCache;
        co_await cache->updateProVaultOfflineCache(self->allowedOffline(), newStamp, encrypted,
                                                   self->_publicDescription.index);
    }

    // After an accepted upload: exactly the events folded into the uploaded copy leave the queue
    // (in memory and on disk); the others follow the merge's renumbering, if any.
    static QCoro::Task<void> uploaded(std::shared_ptr<ProVaultOrchestrator> self, std::uint64_t token, QString password,
                                      QSet<QString> folded, IdRemapTable merge, RawProVaultContent* mergedCopy) {
        auto store = self->_services->pendingEventsStore;
        const std::int64_t index = self->_publicDescription.index;
        if (self->_unlockedSince(token)) {
            removeTokens(self->_pendingEvents, folded);
            if (mergedCopy) renumberOnto(self->_pendingEvents, *mergedCopy, merge, false);
            co_await store->write(index, self->_pendingEvents, password);
            co_return;
        }
        // Locked meanwhile: the lock saved the queue; the copy on disk must not offer again what
        // the server now holds.
        co_await store->change(index, password, savedQueueChange(std::move(folded), std::move(merge), mergedCopy));
    }

    // An upload refused other than as outdated keeps the queue, in memory and on disk, until the
    // server has it. A revocation met here (by the user or by an administrator) removes nothing
    // yet: the next read of the vault data meets it and takes what it forbids.
    static QCoro::Task<void> keepQueue(std::shared_ptr<ProVaultOrchestrator> self, std::uint64_t token,
                                       QString password) {
        if (!self->_unlockedSince(token)) co_return;  // the lock saved it
        auto store = self->_services->pendingEventsStore;
        try {
            co_await store->write(self->_publicDescription.index, self->_pendingEvents, password);
        } catch (...) {
            self->_report(QStringLiteral("ProSynchro.saveQueue"), std::current_exception());
        }
    }

    // Whether the failure is a revocation of this device; when it is, the local data it forbids
    // goes: revoked by an administrator, the offline copy and the open vault; revoked, the
    // whole vault of this device.
    static QCoro::Task<bool> revoked(SyncScope* scope, std::shared_ptr<ProVaultOrchestrator> self,
                                     std::exception_ptr failure, bool revocationCallback) {
        Revocation revocation = Revocation::none;
        try {
            std::rethrow_exception(failure);
        } catch (const RevokedByAdminException&) {
            revocation = Revocation::byAdmin;
        } catch (const ProDeviceRevokedException&) {
            revocation = Revocation::device;
        } catch (...) {
        }
        auto services = self->_services;
        const std::int64_t index = self->_publicDescription.index;
        if (revocation == Revocation::byAdmin) {
            co_await self->lock(scope);
            co_await services->offlineCache->removeOfflineCache(index);
        } else if (revocation == Revocation::device) {
            if (revocationCallback && services->onProVaultRevokedUIEffect)
                co_await services->onProVaultRevokedUIEffect();
            if (services->deleteProVaultFromVaultListAndLocalData) {
                co_await services->deleteProVaultFromVaultListAndLocalData(self, scope);
            } else {
                co_await self->_deleteLocally(scope);
            }
        }
        co_return revocation != Revocation::none;
    }

    static QCoro::Task<ProDataResponse> fetch(SyncScope* scope, std::shared_ptr<ProVaultOrchestrator> self,
                                              bool revocationCallback) {
        auto api = self->_proApi;
        std::exception_ptr failure;
        try {
            co_return co_await api->getVaultData();
        } catch (...) {
            failure = std::current_exception();
        }
        co_await revoked(scope, self, failure, revocationCallback);
        std::rethrow_exception(failure);
    }

    static QCoro::Task<void> merge(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self, std::uint64_t token,
                                   QString password) {
        auto services = self->_services;
        auto api = self->_proApi;
        auto environment = self->_environment();
        auto cryptography = environment->cryptography;
        const std::int64_t index = self->_publicDescription.index;
        const ProDataResponse answer = co_await fetch(&scope, self, true);
        if (!self->_unlockedSince(token)) co_return;
        const auto opened =
            co_await KelvaroCryptographyV2::decryptWithPassword(answer.encryptedData, password, self->_reporter);
        if (!self->_unlockedSince(token)) co_return;
        if (!opened.authenticationSuccess || !opened.value) throw WrongMasterPasswordException();
        self->_allowedOffline = answer.allowedOffline;
        self->_allowedToExport = answer.allowedToExport;
        RawProVaultContent copy = contentFromText(*opened.value);

        if (!self->_pendingEvents.empty()) {
            // Replay: every queued creation takes a number above the server's counter.
            std::vector<PendingProEvent> replayed = self->_pendingEvents;
            IdRemapTable table;
            renumberOnto(replayed, copy, table, true);
            const QSet<QString> replayedTokens = tokensOf(replayed);
            auto sealing = cryptography->encryptUtf8WithPassword(copy.toJsonText(), password, true);
            const QString encrypted = co_await std::move(sealing);
            if (!self->_unlockedSince(token)) co_return;
            QString newStamp;
            std::exception_ptr failure;
            try {
                newStamp = co_await api->updateVaultData(answer.lastUpdatedAt, encrypted, self->_statsOf(copy));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                co_await keepQueue(self, token, password);
                std::rethrow_exception(failure);
            }
            const bool stillUnlocked = self->_unlockedSince(token);
            if (stillUnlocked) {
                self->_rawProVaultContent = std::move(copy);
                self->_lastUpdatedAt = newStamp;
            }
            // The events queued during the upload follow the renumbering onto the installed copy.
            co_await uploaded(self, token, password, replayedTokens, table,
                              stillUnlocked ? &*self->_rawProVaultContent : &copy);
            if (!self->_unlockedSince(token)) co_return;
            co_await services->offlineCache->updateFullOfflineCache(answer.allowedOffline, answer.allowedToExport,
                                                                    newStamp, encrypted, answer.sharedVaults, index);
        } else {
            // Adoption of the newer copy with its shared vaults; nothing changes unless all open.
            ProVaultOrchestrator::SharedVaults fresh;
            for (const auto& remote : answer.sharedVaults) {
                auto orchestrator = co_await services->sharedVaultFactory(remote, copy.sharingKeyPair, self);
                if (!self->_unlockedSince(token)) co_return;
                fresh.emplace_back(remote.id, std::move(orchestrator));
            }
            for (auto& [id, orchestrator] : fresh) {
                const auto previous = self->sharing().sharedVault(id);
                if (previous && !previous->pendingEvents().empty()) {
                    auto& queue = orchestrator->pendingEvents();
                    auto& kept = previous->pendingEvents();
                    queue.insert(queue.begin(), std::make_move_iterator(kept.begin()),
                                 std::make_move_iterator(kept.end()));
                    kept.clear();
                }
            }
            self->_sharedVaultOrchestrators = std::move(fresh);
            self->_rawProVaultContent = std::move(copy);
            self->_lastUpdatedAt = answer.lastUpdatedAt;
            co_await services->offlineCache->updateFullOfflineCache(answer.allowedOffline, answer.allowedToExport,
                                                                    answer.lastUpdatedAt, answer.encryptedData,
                                                                    answer.sharedVaults, index);
        }
        if (!self->_unlockedSince(token)) co_return;
        if (services->applyServerAutolockDelays)
            co_await services->applyServerAutolockDelays(answer.defaultAutolockDelay, answer.maxAutolockDelay, index);
    }

    // Opens the shared vaults of an unlock; the failures that do not prevent it go to `errors`.
    static QCoro::Task<ProVaultOrchestrator::SharedVaults> openSharedVaults(
        std::shared_ptr<ProVaultOrchestrator> self, std::vector<ProSharedVaultRemoteData> remotes, Base64KeyPair pair,
        bool online, std::vector<std::exception_ptr>* errors) {
        auto services = self->_services;
        const QString tag =
            online ? QStringLiteral("ProSynchro.initVaultData") : QStringLiteral("ProSynchro.initVaultDataOffline");
        ProVaultOrchestrator::SharedVaults opened;
        for (const auto& remote : remotes) {
            std::exception_ptr failure;
            bool undecryptable = false;
            bool unsealable = false;
            try {
                auto orchestrator = co_await services->sharedVaultFactory(remote, pair, self);
                opened.emplace_back(remote.id, std::move(orchestrator));
                continue;
            } catch (const SharedVaultSecretKeyDecryptionError&) {
                failure = std::current_exception();
                unsealable = true;
            } catch (const UnableToDecryptProSharedVaultException&) {
                failure = std::current_exception();
                undecryptable = true;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!online) {
                self->_report(tag, failure);
                errors->push_back(undecryptable ? failure : std::make_exception_ptr(DecryptionException()));
            } else if (unsealable) {
                errors->push_back(failure);
            } else if (undecryptable) {
                self->_report(tag, failure);
                try {
                    if (services->leaveSharedVault) {
                        co_await services->leaveSharedVault(self, remote.id);
                    } else {
                        co_await leave(self, remote.id);
                    }
                } catch (...) {
                    self->_report(tag, std::current_exception());
                }
            } else {
                self->_report(tag, failure);
                try {
                    std::rethrow_exception(failure);
                } catch (const KelvaroException&) {
                    errors->push_back(failure);
                } catch (...) {
                    errors->push_back(std::make_exception_ptr(UnknownError(failure)));
                }
            }
        }
        co_return opened;
    }

    static QCoro::Task<void> leave(std::shared_ptr<ProVaultOrchestrator> self, std::int64_t sharedVaultId) {
        auto api = self->_proApi;
        const QString email = self->_publicDescription.email;
        const auto recipients = co_await api->getRecipientsForSharedVaults(sharedVaultId);
        for (const auto& recipient : recipients) {
            if (recipient.email.compare(email, Qt::CaseInsensitive) != 0) continue;
            std::vector<std::int64_t> ids{recipient.id};
            co_await api->removeRecipientsFromSharedVault(std::move(ids), sharedVaultId);
            co_return;
        }
    }

    // Re-queues the saved queue of an earlier session, numbered onto the installed content.
    static QCoro::Task<void> restoreQueue(std::shared_ptr<ProVaultOrchestrator> self, std::uint64_t token) {
        auto store = self->_services->pendingEventsStore;
        std::vector<PendingProEvent> saved;
        try {
            saved = co_await store->read(self->_publicDescription.index, self->password()._heldPassword());
        } catch (...) {
            // The file stays as it is; the unlock goes on without it.
            self->_report(QStringLiteral("ProSynchro.restoreQueue"), std::current_exception());
            co_return;
        }
        if (!self->_unlockedSince(token) || saved.empty()) co_return;
        IdRemapTable table;
        renumberOnto(saved, *self->_rawProVaultContent, table, true);
        self->_pendingEvents.insert(self->_pendingEvents.begin(), std::make_move_iterator(saved.begin()),
                                    std::make_move_iterator(saved.end()));
    }

    // Re-queues the shared vaults' saved queues. The file keeps them until each shared vault's
    // next upload (or the next lock) replaces its entry; a shared vault not held keeps its entry.
    static QCoro::Task<void> restoreSharedQueues(std::shared_ptr<ProVaultOrchestrator> self, std::uint64_t token) {
        auto store = self->_services->pendingEventsStore;
        ProPendingEventsStore::SharedQueues saved;
        try {
            saved = co_await store->readShared(self->_publicDescription.index, self->password()._heldPassword());
        } catch (...) {
            self->_report(QStringLiteral("ProSynchro.restoreQueue"), std::current_exception());
            co_return;
        }
        if (!self->_unlockedSince(token)) co_return;
        for (const auto& [id, orchestrator] : self->_sharedVaultOrchestrators) {
            const auto found = saved.find(id);
            if (found != saved.end()) orchestrator->restoreSavedQueue(std::move(found->second));
        }
    }

    // Edits an earlier session saved reach the server now; a refusal keeps them queued.
    static QCoro::Task<void> uploadRestoredSharedQueues(std::shared_ptr<ProVaultOrchestrator> self,
                                                        std::uint64_t token) {
        const auto sharedVaults = self->_sharedVaultOrchestrators;
        bool uploaded = false;
        for (const auto& [id, orchestrator] : sharedVaults) {
            if (!self->_unlockedSince(token)) co_return;
            if (orchestrator->pendingEvents().empty()) continue;
            try {
                co_await orchestrator->launchSynchro(nullptr);
                uploaded = true;
            } catch (...) {
                self->_report(QStringLiteral("ProSynchro.initVaultData"), std::current_exception());
            }
        }
        if (uploaded && self->_unlockedSince(token)) self->rebuildFullState();
    }
};

namespace {
QCoro::Task<void> synchroBody(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self, bool onlyIfNeeded) {
    co_await ProSynchroSteps::synchro(scope, std::move(self), onlyIfNeeded);
}

QCoro::Task<void> refreshBody(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self) {
    std::exception_ptr failure;
    try {
        co_await self->synchro()._launchProVaultSynchro(&scope, false);
    } catch (...) {
        failure = std::current_exception();
    }
    self->rebuildFullState();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> fullBody(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self, bool onlyIfNeeded) {
    std::exception_ptr failure;
    try {
        co_await self->synchro()._launchProVaultSynchro(&scope, onlyIfNeeded);
        // One after the other, in the map's order; a failure does not stop the others.
        const auto sharedVaults = self->sharedVaultOrchestrators();
        for (const auto& [id, orchestrator] : sharedVaults) {
            try {
                co_await orchestrator->launchSynchro(&scope);
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        auto services = self->services();
        if (services->getBrowserSetupPreferences) co_await services->getBrowserSetupPreferences(self);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    self->rebuildFullState();
    if (failure) std::rethrow_exception(failure);
}
}  // namespace

QCoro::Task<void> ProSynchro::_launchProVaultSynchro(SyncScope* parent, bool onlyIfNeededAfterOfflineChanges) {
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_await lock->synchronized(parent, synchroBody, _vault.shared_from_this(), onlyIfNeededAfterOfflineChanges);
}

QCoro::Task<void> ProSynchro::launchProVaultSynchroThenRefreshState(SyncScope* parent) {
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_await lock->synchronized(parent, refreshBody, _vault.shared_from_this());
}

QCoro::Task<void> ProSynchro::launchFullSynchro(SyncScope* parent, bool onlyIfNeededAfterOfflineChanges) {
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_await lock->synchronized(parent, fullBody, _vault.shared_from_this(), onlyIfNeededAfterOfflineChanges);
}

QCoro::Task<std::vector<std::exception_ptr>> ProSynchro::initVaultData(bool refreshBrowserExtensions) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto services = _vault._services;
    const std::int64_t index = _vault._publicDescription.index;
    const std::uint64_t token = _vault._lockCount;  // an unlock that a lock overtakes stops
    std::vector<std::exception_ptr> errors;
    const ProDataResponse answer = co_await ProSynchroSteps::fetch(nullptr, self, false);
    if (_vault._lockCount != token) throw VaultLockedException();
    auto opened = co_await KelvaroCryptographyV2::decryptWithPassword(
        answer.encryptedData, _vault.password()._heldPassword(), _vault._reporter);
    if (_vault._lockCount != token) throw VaultLockedException();
    if (!opened.authenticationSuccess || !opened.value) throw WrongMasterPasswordException();
    co_await services->offlineCache->updateFullOfflineCache(answer.allowedOffline, answer.allowedToExport,
                                                            answer.lastUpdatedAt, answer.encryptedData,
                                                            answer.sharedVaults, index);
    if (services->applyServerAutolockDelays)
        co_await services->applyServerAutolockDelays(answer.defaultAutolockDelay, answer.maxAutolockDelay, index);
    const std::shared_ptr<ProSynchroSteps::Opening> opening =
        co_await ProSynchroSteps::readAway(self, std::move(*opened.value));
    if (_vault._lockCount != token) throw VaultLockedException();
    RawProVaultContent content = std::move(*opening->content);
    auto sharedVaults =
        co_await ProSynchroSteps::openSharedVaults(self, answer.sharedVaults, content.sharingKeyPair, true, &errors);
    if (_vault._lockCount != token) throw VaultLockedException();
    _vault._lastUpdatedAt = answer.lastUpdatedAt;
    _vault._allowedOffline = answer.allowedOffline;
    _vault._allowedToExport = answer.allowedToExport;
    _vault._sharedVaultOrchestrators = std::move(sharedVaults);
    _vault._rawProVaultContent = std::move(content);
    _vault._madeAhead = opening->madeAhead;
    const std::uint64_t unlocked = _vault._unlockToken();
    co_await ProSynchroSteps::restoreQueue(self, unlocked);
    if (!_vault._unlockedSince(unlocked)) throw VaultLockedException();
    co_await ProSynchroSteps::restoreSharedQueues(self, unlocked);
    if (!_vault._unlockedSince(unlocked)) throw VaultLockedException();
    _vault.rebuildFullState();
    opening->showingRoom = {};
    if (services->registerPasswordBackupIfNeeded)
        co_await services->registerPasswordBackupIfNeeded(self, answer.needsPasswordBackup);
    if (refreshBrowserExtensions && environment->browserExtensionRefresh) environment->browserExtensionRefresh();
    if (_vault._unlockedSince(unlocked) && !_vault._pendingEvents.empty()) {
        // Edits saved by an earlier session reach the server now; if it refuses, they stay queued.
        try {
            co_await launchProVaultSynchroThenRefreshState();
        } catch (...) {
            _vault._report(QStringLiteral("ProSynchro.initVaultData"), std::current_exception());
        }
    }
    co_await ProSynchroSteps::uploadRestoredSharedQueues(self, unlocked);
    co_return errors;
}

QCoro::Task<std::vector<std::exception_ptr>> ProSynchro::initVaultDataOffline(RawProVaultOfflineCacheContent cache) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const std::uint64_t token = _vault._lockCount;
    std::vector<std::exception_ptr> errors;
    // The masked challenge is not needed to decrypt.
    auto opened = co_await KelvaroCryptographyV2::decryptWithPassword(
        cache.encryptedDataWithoutChallenge, _vault.password()._heldPassword(), _vault._reporter);
    if (_vault._lockCount != token) throw VaultLockedException();
    if (!opened.authenticationSuccess || !opened.value) throw WrongMasterPasswordException();
    const std::shared_ptr<ProSynchroSteps::Opening> opening =
        co_await ProSynchroSteps::readAway(self, std::move(*opened.value));
    if (_vault._lockCount != token) throw VaultLockedException();
    RawProVaultContent content = std::move(*opening->content);
    auto sharedVaults =
        co_await ProSynchroSteps::openSharedVaults(self, cache.sharedVaults, content.sharingKeyPair, false, &errors);
    if (_vault._lockCount != token) throw VaultLockedException();
    _vault._lastUpdatedAt = cache.lastUpdatedAt;
    _vault._allowedToExport = cache.allowedToExport;
    _vault._allowedOffline = true;
    _vault._sharedVaultOrchestrators = std::move(sharedVaults);
    _vault._rawProVaultContent = std::move(content);
    _vault._madeAhead = opening->madeAhead;
    const std::uint64_t unlocked = _vault._unlockToken();
    co_await ProSynchroSteps::restoreQueue(self, unlocked);
    if (!_vault._unlockedSince(unlocked)) throw VaultLockedException();
    co_await ProSynchroSteps::restoreSharedQueues(self, unlocked);
    if (!_vault._unlockedSince(unlocked)) throw VaultLockedException();
    _vault.rebuildFullState();
    opening->showingRoom = {};
    if (environment->browserExtensionRefresh) environment->browserExtensionRefresh();
    co_return errors;
}

}  // namespace kelvaro
