/*
 * Creates a pro vault's orchestrator, publishes its state, locks it, and carries out its first
 * set-up on the server. The held raw content is what makes the vault unlocked: set-up fills it,
 * rebuildFullState turns it and the shared vaults into the published state, and _wipe takes it
 * away. Each wipe also raises a lock counter, which set-up compares after suspending so that a
 * lock made meanwhile wins. The server client is replaced at each lock, so code that suspends on a
 * call first takes its own pointer to the client.
 */
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_authentication_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_password_backup_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_made_ahead.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/session/shown_vault_release.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/report_to.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <boost/json.hpp>

#include <algorithm>
#include <optional>

#include <stdexcept>

namespace kelvaro {

namespace {

// Takes the weak pointer by value so that the coroutine's frame has its own copy. Once the
// services are gone it answers with no key pair instead of failing.
QCoro::Task<std::optional<Base64KeyPair>> readAuthenticationKeyPair(std::weak_ptr<ProVaultServices> weak,
                                                                    std::int64_t vaultIndex) {
    auto services = weak.lock();
    if (!services) co_return std::nullopt;
    auto keyPairs = services->authenticationKeyPairs;
    co_return co_await keyPairs->get(vaultIndex);
}

// The device key pairs are read through the services at each request, so the services
// decide where they are kept.
KelvaroProApiDependencies dependenciesOf(const std::shared_ptr<ProVaultServices>& services,
                                         std::weak_ptr<DeviceEnvironment> environment,
                                         std::shared_ptr<ErrorReporter> reporter) {
    auto dependencies = proApiDependencies(
        services->authenticationKeyPairs,
        [environment] {
            // The client may outlive the device environment; the version is then the empty string.
            auto env = environment.lock();
            return env ? env->appVersion : QString();
        },
        std::move(reporter));
    // A strong pointer captured below would keep the services alive for as long as anything holds
    // the function.
    const std::weak_ptr<ProVaultServices> weak = services;
    dependencies.deviceAuthenticationKeyPair = [weak](std::int64_t vaultIndex) {
        return readAuthenticationKeyPair(weak, vaultIndex);
    };
    return dependencies;
}

}  // namespace

// Fills the stores only. The function slots declared directly in ProVaultServices stay empty here,
// so code that uses one has to test it first, as setupVirginData does. Both key pair persistors
// share one protector.
std::shared_ptr<ProVaultServices> makeProVaultServices(const DeviceEnvironment& environment) {
    auto services = std::make_shared<ProVaultServices>();
    services->offlineCache =
        std::make_shared<ProVaultOfflineCache>(environment.proVaultOfflineCachePersistor, environment.reporter);
    services->pendingEventsStore =
        std::make_shared<ProPendingEventsStore>(environment.files, environment.cryptography, environment.reporter);
    auto protector = UserDataProtector::forCurrentUser();
    services->authenticationKeyPairs =
        std::make_shared<ProDeviceAuthenticationKeyPairPersistor>(environment.files, protector);
    services->passwordBackupKeyPairs =
        std::make_shared<ProDevicePasswordBackupKeyPairPersistor>(environment.files, protector);
    return services;
}

// Subscribing happens here and not in the constructor because the listeners need a weak pointer to
// the finished object, which no shared pointer owns during construction. The listeners must stay
// weak: the vault stores their subscriptions itself, and a strong capture would make it keep
// itself alive.
std::shared_ptr<ProVaultOrchestrator> ProVaultOrchestrator::create(std::shared_ptr<DeviceEnvironment> environment,
                                                                   std::shared_ptr<ProVaultServices> services,
                                                                   ProVaultPublicDescription description) {
    auto orchestrator = std::make_shared<ProVaultOrchestrator>(Private{}, std::move(environment), std::move(services),
                                                               std::move(description));
    // The counts first, so that every derived list reads them up to date.
    const std::weak_ptr<ProVaultOrchestrator> weak = orchestrator;
    orchestrator->_ownListeners.push_back(orchestrator->subscribe([weak] {
        if (auto self = weak.lock()) self->recomputePasswordOccurenceMap();
    }));
    orchestrator->_ownListeners.push_back(orchestrator->subscribe([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto environment = self->_weakEnvironment.lock()) environment->roots->vaultStateDidUpdate();
    }));
    return orchestrator;
}

// The method families receive the vault while it is still being built: the server client is null
// until the body runs, and families declared later do not exist yet. Their constructors must
// therefore not call back into those. The client is made in the body because it needs the
// description and the services already in their members.
ProVaultOrchestrator::ProVaultOrchestrator(Private, std::shared_ptr<DeviceEnvironment> environment,
                                           std::shared_ptr<ProVaultServices> services,
                                           ProVaultPublicDescription description)
    : Observable<ProVaultState>(ProVaultStateLocked::make()),
      AutolockedVault(environment->timers, environment->reporter),
      _weakEnvironment(environment),
      _reporter(environment->reporter),
      _services(std::move(services)),
      _publicDescription(std::move(description)),
      _biometry(std::make_unique<ProBiometryMethods>(*this)),
      _eventsMethods(std::make_unique<ProVaultEventsMethods>(*this)),
      _importExport(std::make_unique<ProImportExportMethods>(*this)),
      _synchro(std::make_unique<ProSynchro>(*this)),
      _sharing(std::make_unique<ProSharedVaultMethods>(*this)),
      _password(std::make_unique<PasswordResetMethods>(*this)) {
    _proApi =
        KelvaroProApi::create(_publicDescription, dependenciesOf(_services, _weakEnvironment, environment->reporter));
}

ProVaultOrchestrator::~ProVaultOrchestrator() = default;

// The index selects the vault's key pairs and saved queues, so a description with another index is
// refused before anything changes. The existing client is kept and only told the new address.
void ProVaultOrchestrator::setPublicDescription(ProVaultPublicDescription description) {
    if (description.index != _publicDescription.index) throw std::logic_error("a pro vault keeps its index");
    _publicDescription = std::move(description);
    _proApi->setNewServerUrl(_publicDescription.serverUrl);
}

const RawProVaultContent& ProVaultOrchestrator::rawContent() const {
    if (!_rawProVaultContent) throw std::logic_error("the pro vault's content is read while none is held");
    return *_rawProVaultContent;
}

// The reference points into the optional that _wipe empties, so it must not be kept across a
// suspension; ask for it again after each one. A locked vault gives VaultLockedException here,
// where rawContent gives std::logic_error.
RawProVaultContent& ProVaultOrchestrator::mutableRawContent() {
    if (!_rawProVaultContent) throw VaultLockedException();
    return *_rawProVaultContent;
}

// Returns shared ownership, so a caller can go on reading the state it was given after a lock has
// published the locked one.
std::shared_ptr<const ProVaultStateUnlocked> ProVaultOrchestrator::unlockedState() const {
    const auto* unlocked = std::get_if<std::shared_ptr<const ProVaultStateUnlocked>>(&value());
    return unlocked ? *unlocked : nullptr;
}

// _wipe does not clear this answer, so it can still be read after a lock; the exception concerns a
// vault for which the server's answer was never stored.
bool ProVaultOrchestrator::allowedOffline() const {
    if (!_allowedOffline) throw std::logic_error("allowedOffline is read before the vault was opened");
    return *_allowedOffline;
}

// Only appends to the queue in memory. An event still there when the vault locks is handed by lock
// to the pending events store.
void ProVaultOrchestrator::queueEvent(KelvaroEvent event) {
    if (!_rawProVaultContent) throw VaultLockedException();
    _pendingEvents.push_back(PendingProEvent::make(std::move(event)));
}

void ProVaultOrchestrator::rebuildFullState() {
    if (!_rawProVaultContent) return;
    std::vector<std::shared_ptr<const ProSharedVaultState>> shared;
    shared.reserve(_sharedVaultOrchestrators.size());
    for (const auto& [id, orchestrator] : _sharedVaultOrchestrators)
        shared.push_back(ProSharedVaultState::fromRawContent(id, orchestrator->content(), orchestrator->name()));
    // The elements that read as in the states made ahead, else as in the state shown, keep
    // their states. What was made ahead is held until the new state is published: the counts
    // and the tree are taken then.
    const std::shared_ptr<ProVaultMadeAhead> madeAhead = _madeAhead;
    auto environment = _weakEnvironment.lock();
    // The tree has to be offered before setValue below, since the listeners that use it run during
    // the publication. It is moved out, so the reset keeps it from being offered twice.
    if (madeAhead && madeAhead->tree && environment) {
        environment->folderTreeStates->offerTree(std::move(*madeAhead->tree));
        madeAhead->tree.reset();
    }
    // Owns the earlier state for the length of the rebuild, which gets only a raw pointer to it.
    // It is null on a first rebuild with nothing made ahead.
    const auto former = madeAhead ? madeAhead->state : unlockedState();
    auto rebuilt = ProVaultStateUnlocked::rebuild(*_rawProVaultContent, shared, former.get());
    // Nothing changed since the opening's worker made its state: that very state is published,
    // and with it the tree made from it.
    if (madeAhead && madeAhead->state && rebuilt->sameElementsAs(*madeAhead->state)) rebuilt = madeAhead->state;
    setValue(std::move(rebuilt));
    // Serves one rebuild only: later ones compare with the state then shown.
    _madeAhead.reset();
    if (environment && environment->browserExtensionRefresh) environment->browserExtensionRefresh();
}

// A QCoro task starts running at the call, so everything up to the first co_await, the wipe
// included, is done before the caller gets the task back. The order matters: take what must be
// saved, swap the client, wipe, start the writes, and only then wait for the disk and the server.
QCoro::Task<void> ProVaultOrchestrator::lock(SyncScope*) {
    // Keeps the vault alive through the suspensions, even if its last other owner lets it go
    // meanwhile.
    auto self = shared_from_this();
    // What the server has not received yet leaves memory with the rest; only a copy made
    // before the wipe, encrypted on a worker, reaches the disk.
    std::vector<PendingProEvent> queue = std::move(_pendingEvents);
    // So are the shared vaults' queues: each one's entry is replaced, the others' kept.
    ProPendingEventsStore::SharedQueues sharedQueues;
    // Has to be collected before _wipe, which empties the list of shared vaults.
    for (const auto& [id, orchestrator] : _sharedVaultOrchestrators) sharedQueues[id] = orchestrator->queueToSave();
    // Taken before _wipe drops the master password, because the saved queues are written with it.
    const QString password = _password->_heldPassword();
    // Read before the wipe, after which it would be false in every case. Locking a vault that is
    // already locked thus writes no queue.
    const bool hadContent = _rawProVaultContent.has_value();
    // The old client logs out with its own session; the new one starts without any, so an
    // unlock made meanwhile is not logged out by it.
    auto oldApi = std::exchange(
        _proApi,
        KelvaroProApi::create(_publicDescription, dependenciesOf(_services, _weakEnvironment, _proApi->reporter())));
    // _wipe clears the password of the client in _proApi, which is the new one by now, so the old
    // client needs its own call.
    oldApi->clearMasterPassword();
    _wipe();
    auto store = _services->pendingEventsStore;
    if (hadContent) {
        // Both writes take their place in the store's order now, ahead of what a synchronisation
        // still in flight changes once the server has its upload.
        const bool anyShared = std::any_of(sharedQueues.begin(), sharedQueues.end(),
                                           [](const auto& entry) { return !entry.second.empty(); });
        auto sharedWrite = store->changeShared(
            _publicDescription.index, password, password,
            [saved = std::move(sharedQueues)](ProPendingEventsStore::SharedQueues& file) {
                // Empty queues are assigned too and so replace older entries. With {3: [a], 7:
                // [b]} in the file and {3: []} saved here, the result is {3: [], 7: [b]}.
                for (const auto& [id, events] : saved) file[id] = events;
            },
            anyShared);
        // Started before either write is awaited, which gives it its place in the store's order.
        // The optional stays empty when the vault's own queue has no events.
        std::optional<QCoro::Task<void>> ownWrite;
        if (!queue.empty()) ownWrite.emplace(store->write(_publicDescription.index, std::move(queue), password));
        try {
            // Each write has its own try block: a failure is reported and neither stops the other
            // write nor skips the disconnection.
            co_await std::move(sharedWrite);
        } catch (...) {
            _report(QStringLiteral("ProVaultOrchestrator.lock"), std::current_exception());
        }
        if (ownWrite) {
            try {
                co_await std::move(*ownWrite);
            } catch (...) {
                _report(QStringLiteral("ProVaultOrchestrator.lock"), std::current_exception());
            }
        }
    }
    // Runs even when no content was held. It is outside the try blocks, so its failure reaches
    // whoever awaits the lock, at a point where memory is already wiped.
    co_await oldApi->disconnect();
}

// Nobody awaits this task, but the content is gone when the call returns, since lock wipes before
// it first suspends.
void ProVaultOrchestrator::_autolockVault() {
    detach(lock(nullptr), QStringLiteral("ProVaultOrchestrator.autolock"));
}

void ProVaultOrchestrator::_wipe() {
    // Makes earlier tokens stale. If set-up took token 4 and a lock raises the count to 5, set-up
    // finds the difference after its upload and does not install its content, even though it was
    // never unlocked in between.
    ++_lockCount;
    auto environment = _weakEnvironment.lock();
    const ShownVaultRelease shown(environment.get());
    // The decrypted content, the queue and the state go right after, on a worker: the elements
    // of a large vault take a while to free.
    if (_madeAhead) releaseOnWorker(std::exchange(_madeAhead, nullptr));
    if (!_pendingEvents.empty()) releaseOnWorker(std::exchange(_pendingEvents, {}));
    if (_rawProVaultContent) releaseOnWorker(std::move(*_rawProVaultContent));
    // Moving out of an optional leaves it engaged, and isUnlocked tests has_value, so this reset
    // is what marks the vault as locked.
    _rawProVaultContent.reset();
    _passwordOccurenceMap.release();
    // Their contents and keys too: each key's guarded memory takes a system call or two to free.
    if (!_sharedVaultOrchestrators.empty()) releaseOnWorker(std::exchange(_sharedVaultOrchestrators, {}));
    _password->_masterPassword.reset();
    _proApi->clearMasterPassword();
    // Holds the state across setValue, which would otherwise drop what may be the last reference
    // and free the elements on the event loop.
    auto state = unlockedState();
    setValue(ProVaultStateLocked::make());
    if (state) releaseOnWorker(std::move(state));
    // Without a device environment there are no screens to reset; the secrets have been let go
    // above in either case.
    if (!environment) return;
    environment->deviceStates->resetProDevices();
    environment->folderTreeStates->resetFilter();
    environment->folderTreeStates->setSearch(QString());
    if (environment->browserExtensionRefresh) environment->browserExtensionRefresh();
    // Another vault may be the one on screen when this one locks, for instance by autolock, and it
    // then stays selected.
    const auto current = environment->roots->currentVault.value();
    if (current && current->index == _publicDescription.index) environment->roots->currentVault.setValue(std::nullopt);
}

// Holds the vault and the environment in the frame, because the removal takes the vault off the
// list that may have been its last owner.
QCoro::Task<void> ProVaultOrchestrator::_deleteLocally(SyncScope* scope) {
    auto self = shared_from_this();
    auto environment = _environment();
    // The one removal of a vault's local data: settings keys and keychain item included.
    auto removal = subStoryDeleteProVaultFromVaultListAndLocalData(environment, _publicDescription.index, scope);
    co_await std::move(removal);
}

// For operations that cannot do without the device. Wiping, rebuilding and logging test the weak
// pointer themselves, since they go on or do nothing when the device is gone.
std::shared_ptr<DeviceEnvironment> ProVaultOrchestrator::_environment() const {
    auto environment = _weakEnvironment.lock();
    if (!environment) throw std::logic_error("the vault's device environment is gone");
    return environment;
}

namespace {

QUrl serverAddressOf(const ProVaultPublicDescription& description, const QString& endpoint) {
    return KelvaroProApi::endpointUrl(description.serverUrl, endpoint);
}

// Online as the events slot says, else as the device's connectivity does.
bool deviceOnline(const ProVaultServices& services, const KelvaroConnectivity& connectivity) {
    return services.events.isOnline ? services.events.isOnline() : connectivity.value();
}

}  // namespace

bool ProVaultOrchestrator::serverKnownUnreachable() const {
    auto environment = _environment();
    const auto& connectivity = environment->connectivity();
    // Either condition is enough: an offline device, or an online one whose server is known to be
    // silent.
    return !deviceOnline(*_services, connectivity) ||
           connectivity.knownSilent(serverAddressOf(_publicDescription, QString()));
}

void ProVaultOrchestrator::ensureServerReachable(const QString& endpoint) const {
    if (!serverKnownUnreachable()) return;
    auto environment = _environment();
    // The flag tells the two causes apart: true when the device itself is offline, false when it
    // is online and only the server is silent.
    KelvaroConnectivity::throwNotSent(serverAddressOf(_publicDescription, endpoint),
                                      !deviceOnline(*_services, environment->connectivity()));
}

KelvaroConnectivity::RequestWatch ProVaultOrchestrator::watchServer() const {
    auto environment = _environment();
    // Built with an empty endpoint, like the address serverKnownUnreachable asks about; the two
    // must stay alike to concern the same server.
    return environment->connectivity().watch(serverAddressOf(_publicDescription, QString()));
}

void ProVaultOrchestrator::_report(const QString& tag, std::exception_ptr error) const {
    reportTo(*_reporter, tag, std::move(error));
}

// The message is dropped once the device is gone, whereas _report uses the reporter the vault
// keeps for itself.
void ProVaultOrchestrator::_addLog(const QString& message) const {
    if (auto environment = _weakEnvironment.lock()) environment->reporter->addLog(message);
}

// --- server calls and first use ---
QCoro::Task<void> ProVaultOrchestrator::checkDevice(QString code) {
    // A lock during the call replaces _proApi; this pointer keeps the client that is in use alive
    // until the call ends. The four calls below do the same.
    auto api = _proApi;
    co_await api->checkDevice(std::move(code));
}

QCoro::Task<std::vector<WebsiteConfig>> ProVaultOrchestrator::getUrlList() {
    auto api = _proApi;
    co_return co_await api->getUrlList();
}

QCoro::Task<std::vector<ProAuthorizedDevice>> ProVaultOrchestrator::getAuthorizedDevices() {
    auto api = _proApi;
    co_return co_await api->getAuthorizedDevices();
}

QCoro::Task<void> ProVaultOrchestrator::revokeDeviceAuthenticated(QString deviceId) {
    auto api = _proApi;
    co_await api->revokeAnyDeviceWhithFullAuthentication(std::move(deviceId));
}

QCoro::Task<void> ProVaultOrchestrator::renameDevice(QString deviceId, QString newName) {
    auto api = _proApi;
    co_await api->renameDevice(std::move(deviceId), std::move(newName));
}

// Builds an empty content, encrypts it, uploads it with the signed challenge, and only then holds
// and publishes it. Both device key pairs must already be stored for this index, otherwise it ends
// with std::logic_error before any upload.
QCoro::Task<void> ProVaultOrchestrator::setupVirginData(DeviceChallenge challenge, QString masterPassword) {
    auto self = shared_from_this();
    auto environment = _environment();
    auto services = _services;
    const std::int64_t index = _publicDescription.index;
    password().setMasterPassword(masterPassword);
    // The pair goes into the content that gets encrypted, while the upload carries only its public
    // key beside the ciphertext.
    const auto sharing = KelvaroCryptographyV2::generateEncryptionKeyPair();
    auto backupPairs = services->passwordBackupKeyPairs;
    const auto backupPair = co_await backupPairs->get(index);
    if (!backupPair) throw std::logic_error("the pro vault's password-backup key pair is missing");
    // Held only once the server has it: a failed first upload leaves no half-open vault.
    RawProVaultContent content = RawProVaultContent::empty(_publicDescription.deviceId, backupPair->publicKey, sharing);
    const std::uint64_t token = _unlockToken();
    auto cryptography = environment->cryptography;
    auto sealing = cryptography->encryptUtf8WithPassword(content.toJsonText(), masterPassword, true);
    const QString encrypted = co_await std::move(sealing);
    auto signingPairs = services->authenticationKeyPairs;
    const auto signingPair = co_await signingPairs->get(index);
    if (!signingPair) throw std::logic_error("the pro vault's device key pair is missing");
    const QString signedChallenge =
        KelvaroCryptographyV2::signWithPrivateKey(challenge.deviceChallenge, signingPair->privateKey);
    auto api = _proApi;
    const auto added = co_await api->addProVaultData(signedChallenge, encrypted, sharing.publicKey);
    // Compares the count alone, because _unlockedSince also requires held content and there is
    // none yet. The server already has the data at this point, but a lock made during the upload
    // still wins and the content is not installed.
    if (_lockCount != token) throw VaultLockedException();
    _rawProVaultContent.emplace(std::move(content));
    _lastUpdatedAt = added.lastUpdatedAt;
    _allowedOffline = added.allowedOffline;
    if (services->applyServerAutolockDelays)
        co_await services->applyServerAutolockDelays(added.defaultAutolockDelay, added.maxAutolockDelay, index);
    // Applying the delays may suspend, so a lock can have come again. The set-up itself succeeded,
    // hence a quiet return and not an exception.
    if (!_unlockedSince(token)) co_return;
    rebuildFullState();
    // Comes last, so the vault is already open and shown while the backups are registered, and a
    // failure here reaches the caller without undoing the set-up.
    if (services->registerPasswordBackups) co_await services->registerPasswordBackups(self);
}

}  // namespace kelvaro
