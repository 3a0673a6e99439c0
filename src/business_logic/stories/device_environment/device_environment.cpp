/*
 * Builds the object graph of one device, claims its files directory while the device lives, and
 * connects the parts that have to call back into it. Creation runs the constructor, then fills the
 * service functions, follows the current vault and installs the pro vaults and the auto-lock; the
 * vault list is read later, in a separate asynchronous step. The service functions keep only a
 * weak pointer to the device, because a strong one would make the device own itself and its
 * directory would stay claimed. They look a vault up by its index at each call, so they work on
 * the list's present entry.
 */
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/setup/pro_config_methods.h"

#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/flags/emergency_message_banner_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_state/vault_list/vault_list_store.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/business_to_ui_model/flags/master_password_flags.h"
#include "business_logic/business_to_ui_model/lists/list_state_services.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/business_to_ui_model/websites/website_list_state.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/keychain/biometry_persistor.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/persistors/device_uuid_persistor.h"
#include "business_logic/platform_and_web_services/persistors/gpo_configuration_persistor.h"
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"
#include "business_logic/platform_and_web_services/persistors/perso_vault_persistor.h"
#include "business_logic/platform_and_web_services/persistors/pro_vault_offline_cache_persistor.h"
#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/helpers/platform_flags.h"
#include "business_logic/stories/autolock/autolock_delay.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/forwarding_error_reporter.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/physical_data_transfer_methods.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/async.h"
#include "foundation/sync_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <mutex>
#include <stdexcept>

namespace kelvaro {

namespace {

// The directories of the live environments: one owner per directory.
struct DirectoryClaims {
    // Held over the whole check and insertion, so two environments created at the same time cannot
    // both find a directory free.
    std::mutex mutex;
    QSet<QString> claimed;
};
// The local static is built at first use, once even when several threads arrive together, and is
// shared by the whole process.
DirectoryClaims& directoryClaims() {
    static DirectoryClaims claims;
    return claims;
}

// The canonical path resolves symbolic links and dot parts, so two spellings of one directory,
// such as data and data/../data, give the same key. The key is returned for the destructor to
// remove exactly what was inserted.
QString claimDirectory(KelvaroFiles& files) {
    const QString directory = QDir(files.filesDir()).canonicalPath();
    auto& claims = directoryClaims();
    std::lock_guard lock(claims.mutex);
    if (claims.claimed.contains(directory))
        throw std::logic_error("another device environment already owns this files directory");
    claims.claimed.insert(directory);
    return directory;
}

// A pro vault of the list while pro vaults cannot be opened by this build: always locked.
class LockedProVault final : public ProVaultOrchestratorInterface {
public:
    explicit LockedProVault(ProVaultPublicDescription description) : _description(std::move(description)) {}
    ProVaultPublicDescription publicDescription() const override { return _description; }
    bool isUnlocked() const override { return false; }
    // The vault has no unlocked state to clear, so the task is finished at once.
    QCoro::Task<void> lock(SyncScope*) override { co_return; }

private:
    ProVaultPublicDescription _description;
};

// Handed to the vault list, which belongs to the device, so it refers back to the device weakly;
// creating a vault after the device is gone throws.
class EnvironmentOrchestratorFactory final : public VaultOrchestratorFactory {
public:
    explicit EnvironmentOrchestratorFactory(std::weak_ptr<DeviceEnvironment> environment)
        : _environment(std::move(environment)) {}

    std::shared_ptr<PersoVaultOrchestratorInterface> createPersoVaultOrchestrator(
        const PersoVaultPublicDescription& description) override {
        return _require().newPersoVaultOrchestrator(description);
    }
    std::shared_ptr<ProVaultOrchestratorInterface> createProVaultOrchestrator(
        const ProVaultPublicDescription& description) override {
        auto& environment = _require();
        // The slot is read at each creation, so it has to be filled before the list is read.
        // Filling it later does not change a vault already made here as a locked one.
        if (environment.proVaultOrchestratorFactory) return environment.proVaultOrchestratorFactory(description);
        return std::make_shared<LockedProVault>(description);
    }
    void startSilentProVaultRefresh(const std::shared_ptr<ProVaultOrchestratorInterface>& orchestrator) override {
        // A LockedProVault is not a ProVaultOrchestrator, so the cast gives null and no refresh
        // starts for it. The refresh is detached: the caller neither waits for it nor gets its
        // result.
        if (auto vault = std::dynamic_pointer_cast<ProVaultOrchestrator>(orchestrator))
            detach(_silentlyUpdateProConfig(vault), QStringLiteral("_silentlyUpdateProConfig"));
    }

private:
    DeviceEnvironment& _require() {
        auto environment = _environment.lock();
        if (!environment) throw std::logic_error("the device environment is gone");
        return *environment;
    }
    std::weak_ptr<DeviceEnvironment> _environment;
};

// A free function taking its arguments by value, because a coroutine copies its parameters into
// its frame, while the captures of a lambda stay in the lambda object and can vanish during a
// wait. A device that is gone answers false. Once locked, the strong pointer stays in the frame
// and keeps the device alive until the answer comes.
QCoro::Task<bool> isBiometryAvailableOn(std::weak_ptr<DeviceEnvironment> weak) {
    auto environment = weak.lock();
    if (!environment) co_return false;
    auto biometry = environment->biometry;
    co_return co_await biometry->isBiometryAvailable();
}

// Pro vaults are answered before the lookup, since the index is searched among the personal vaults
// only: pro vault 2 must not be taken for personal vault 2. A missing vault also answers false.
QCoro::Task<bool> isBiometrySetupOn(std::weak_ptr<DeviceEnvironment> weak, CurrentVault current) {
    auto environment = weak.lock();
    if (!environment || current.isPro) co_return false;
    auto vault = environment->personalVault(current.index);
    if (!vault) co_return false;
    co_return co_await vault->biometry().isBiometrySetup();
}

// The two queries above answer false when the device or the vault is missing. A setup throws
// instead, so the caller cannot take it for done.
QCoro::Task<void> setupAuthenticationOn(std::weak_ptr<DeviceEnvironment> weak, CurrentVault current,
                                        bool withBiometrics) {
    auto environment = weak.lock();
    if (!environment) throw std::logic_error("the device environment is gone");
    if (current.isPro) throw std::logic_error("pro vaults cannot use biometry in this build");
    auto orchestrator = environment->personalVault(current.index);
    if (!orchestrator) throw std::logic_error("no personal vault has that index");
    if (withBiometrics) {
        co_await orchestrator->biometry().setupAuthenticationWithBiometrics();
    } else {
        co_await orchestrator->biometry().setupAuthenticationWithoutBiometrics();
    }
}

// Takes the orchestrator already looked up, so the frame keeps it alive while the code is
// generated. An unknown index arrives here as null, and the exception reaches the caller when the
// task is awaited, not when the service function is called.
QCoro::Task<PhysicalDataTransferDTO> pairingCodeOf(std::shared_ptr<PersoVaultOrchestrator> vault) {
    if (!vault) throw std::logic_error("no personal vault has that index");
    co_return co_await vault->pairing().generateDevicePairingCode();
}

// Throws for a missing vault, because an empty list would look like a vault without devices.
QCoro::Task<std::vector<DeviceStatus>> deviceSyncStatusesOf(std::shared_ptr<PersoVaultOrchestrator> vault) {
    if (!vault) throw std::logic_error("no personal vault has that index");
    co_return co_await vault->devices().getDeviceSyncStatuses();
}

// Called by the initialiser of the first member, so missing files are refused before any persistor
// is built over them.
std::shared_ptr<KelvaroFiles> requireFiles(const DeviceEnvironment::Options& options) {
    if (!options.files) throw std::invalid_argument("a device environment needs a files directory");
    return options.files;
}

}  // namespace

// The one way to make a device: the constructor needs the private tag, which outside code cannot
// name. The steps after make_shared need a complete object that a shared pointer owns. When the
// directory is already claimed, the constructor throws and none of these steps runs.
std::shared_ptr<DeviceEnvironment> DeviceEnvironment::create(Options options) {
    auto environment = std::make_shared<DeviceEnvironment>(Private{}, std::move(options));
    environment->_fillServices();
    environment->_followCurrentVault();
    installProVaults(*environment);
    installAutolock(*environment);
    return environment;
}

// Members are initialised in the order the header declares them, whatever the order here, and
// later ones use earlier ones: settings takes localLogger, and roots takes registry. Moving a
// declaration in the header can therefore pass a pointer that is not yet set. The three service
// structs are still empty when the states receive them; _fillServices() sets their functions
// afterwards in the same shared objects, so the states' constructors cannot count on a service
// answering. Parts given in the options replace the defaults, as a scripted biometric store does.
DeviceEnvironment::DeviceEnvironment(Private, Options options)
    : files(requireFiles(options)),
      clock(options.clock),
      timers(options.timers),
      reporter(options.reporter ? options.reporter : std::make_shared<ForwardingErrorReporter>()),
      indicators(std::make_shared<DeviceIndicators>()),
      appVersion(options.appVersion),
      cryptography(std::make_shared<const KelvaroCryptographyV2>(options.cryptographyParameters, options.random)),
      localLogger(std::make_shared<LocalLogger>(files, clock)),
      settings(std::make_shared<SimpleStorage>(files, localLogger)),
      vaultListPersistor(std::make_shared<RawVaultListPersistor>(files, localLogger)),
      persoVaultPersistor(std::make_shared<PersoVaultPersistor>(files)),
      persoSharedVaultPersistor(std::make_shared<PersoSharedVaultPersistor>(files)),
      proVaultOfflineCachePersistor(std::make_shared<ProVaultOfflineCachePersistor>(files)),
      gpoConfigurationPersistor(std::make_shared<GpoConfigurationPersistor>(files)),
      deviceUuidPersistor(std::make_shared<DeviceUUIDPersistor>(files, clock)),
      hasPasswordPersistor(std::make_shared<HasPasswordPersistor>(settings)),
      vaultFiles(options.vaultFiles ? options.vaultFiles
                                    : std::make_shared<PersistorVaultFileStore>(persoVaultPersistor)),
      biometry(options.biometry ? options.biometry
                                : std::make_shared<PersistorBiometricStore>(
                                      std::make_shared<BiometryPersistor>(settings, reporter))),
      api(std::make_shared<KelvaroApi>(
          options.appVersion, reporter,
          options.persoServerBaseUrl.isEmpty() ? persoServerBaseUrl() : options.persoServerBaseUrl)),
      syncLock(std::make_shared<SyncLock>()),
      registry(std::make_shared<CascadeStateNotifier>()),
      roots(std::make_shared<StateRoots>(registry)),
      vaultListOrchestrator(std::make_shared<VaultListOrchestrator>(registry, reporter)),
      vaultServices(std::make_shared<VaultServices>()),
      listStateServices(std::make_shared<ListStateServices>()),
      biometryServices(std::make_shared<BiometryServices>()),
      vaultListStates(std::make_shared<VaultListStates>(*roots, *vaultListOrchestrator, vaultServices,
                                                        listStateServices, reporter)),
      folderTreeStates(std::make_shared<FolderTreeStates>(*roots, *vaultListStates, reporter)),
      masterPasswordFlags(std::make_shared<MasterPasswordFlags>(*roots, vaultServices)),
      deviceStates(std::make_shared<DeviceStates>(*roots, vaultServices, reporter)),
      websiteListState(std::make_shared<WebsiteListState>(*roots, vaultServices, reporter)),
      biometryFlags(std::make_shared<BiometryFlags>(*roots, biometryServices, indicators, reporter)),
      deviceMetadata(options.deviceMetadata ? options.deviceMetadata
                                            : std::make_shared<DeviceMetadataProvider>(reporter)),
      autolockDelayStates(std::make_shared<AutolockDelayStates>()),
      physicalTransfers(std::make_shared<PhysicalTransferStories>(api, reporter)),
      platformFlags(std::make_shared<PlatformFlags>()),
      emergencyMessageBannerState(std::make_shared<Observable<EmergencyMessageBannerState>>()),
      isAppVisibleNotifier(std::make_shared<Observable<bool>>(false)),
      _directory(claimDirectory(*files)),
      _connectivitySource(std::move(options.connectivitySource)) {
    localLogger->setAppVersion(appVersion);
    if (options.appFlavor) appFlavor.set(*options.appFlavor);
}

// Removes the stored key instead of resolving the path again, so the release matches the claim
// even if the directory was moved or deleted since. A second environment refused by
// claimDirectory() never gets here, because its construction did not finish, and so the first
// owner's claim stays.
DeviceEnvironment::~DeviceEnvironment() {
    auto& claims = directoryClaims();
    std::lock_guard lock(claims.mutex);
    claims.claimed.remove(_directory);
}

QCoro::Task<void> DeviceEnvironment::_initVaultList() {
    auto self = shared_from_this();  // alive across the read
    VaultListOrchestrator::Dependencies dependencies{
        std::make_shared<PersistorVaultListStore>(vaultListPersistor), files,
        std::make_shared<EnvironmentOrchestratorFactory>(weak_from_this())};
    co_await self->vaultListOrchestrator->startUp(std::move(dependencies));
}

std::shared_ptr<PersoVaultOrchestrator> DeviceEnvironment::personalVault(std::int64_t index) const {
    // The one route to a vault: the list's entry, which only this device's factory or its
    // creators put there, always one of our orchestrators.
    const auto entry = vaultListOrchestrator->personalVault(index);
    return entry ? entry->persoVaultOrchestrator() : nullptr;
}

// Needs a device already owned by a shared pointer, as create() ensures; called from the
// constructor, shared_from_this() would throw.
std::shared_ptr<PersoVaultOrchestrator> DeviceEnvironment::newPersoVaultOrchestrator(
    const PersoVaultPublicDescription& description) {
    return PersoVaultOrchestrator::create(shared_from_this(), description);
}

namespace {

// Calls the listeners added by whenConnectivityRestored(). The list is held weakly, so a report
// that comes after the device is gone ends quietly. Each listener starts its own detached work, so
// this task does not wait for that work to end.
QCoro::Task<void> runRestoredWork(std::weak_ptr<detail::ListenerList> work) {
    if (const auto held = work.lock()) held->notify("onConnectivityRestored");
    // This statement makes the function a coroutine; without it there would be no task to return.
    co_return;
}

// The platform's network information, or where it cannot tell, the device's requests.
std::shared_ptr<ConnectivitySource> platformConnectivitySource(std::shared_ptr<ErrorReporter> reporter,
                                                               std::shared_ptr<TimerFactory> timers) {
    QtConnectivitySource::Options options;
    options.reporter = std::move(reporter);
    options.timers = std::move(timers);
    return std::make_shared<QtConnectivitySource>(std::move(options));
}

}  // namespace

// A source given in the options is preferred to the platform's, and later calls return the same
// object. The callback captures the listener list weakly and not the device, so the connectivity
// object holds no pointer back to its owner through it.
KelvaroConnectivity& DeviceEnvironment::connectivity() {
    // Made at first use: a device that never asks starts no network listener.
    if (!_connectivity)
        _connectivity = std::make_shared<KelvaroConnectivity>(
            _connectivitySource ? _connectivitySource : platformConnectivitySource(reporter, timers), reporter,
            [work = std::weak_ptr<detail::ListenerList>(_connectivityRestored)] { return runRestoredWork(work); },
            timers);
    return *_connectivity;
}

// Wraps the work in a plain listener that starts it as a detached task, so work that waits does
// not hold back the next listener. An empty function is accepted and does nothing.
Subscription DeviceEnvironment::whenConnectivityRestored(std::function<QCoro::Task<void>()> work) {
    return Subscription(_connectivityRestored, _connectivityRestored->add([work = std::move(work)] {
        if (work) detach(work(), QStringLiteral("onConnectivityRestored"));
    }));
}

// Joins two halves: the subscription passes on later changes, and the direct call at the end
// passes on the vault that is current now. The callback holds the delay states weakly, so the root
// does not keep them alive.
void DeviceEnvironment::_followCurrentVault() {
    const std::weak_ptr<AutolockDelayStates> weakStates = autolockDelayStates;
    _autolockFollowsCurrentVault =
        roots->currentVault.subscribe([weakStates](const std::optional<CurrentVault>& current) {
            if (auto states = weakStates.lock()) states->currentVaultChanged(current);
        });
    // Without this call the delays would depend on a first change to learn the current vault.
    autolockDelayStates->currentVaultChanged(roots->currentVault.value());
}

// Has to run after construction: weak_from_this() gives an empty pointer until a shared pointer
// owns the device, and every service below would then behave as if the device were gone.
void DeviceEnvironment::_fillServices() {
    const std::weak_ptr<DeviceEnvironment> weak = weak_from_this();
    // Copied into the closures below. A device that is gone and an index that is not in the list
    // both give null, so the services built on it treat the two cases alike.
    auto vault = [weak](std::int64_t index) -> std::shared_ptr<PersoVaultOrchestrator> {
        auto environment = weak.lock();
        return environment ? environment->personalVault(index) : nullptr;
    };

    vaultServices->unlockedPersoVaultState = [vault](std::int64_t index) {
        auto orchestrator = vault(index);
        return orchestrator ? orchestrator->unlockedState() : nullptr;
    };
    // The vault is looked up when the service is called, and a null result is passed on for the
    // coroutine to turn into an exception.
    vaultServices->getDeviceSyncStatuses = [vault](std::int64_t index) { return deviceSyncStatusesOf(vault(index)); };
    vaultServices->generateDevicePairingCode = [vault](std::int64_t index) { return pairingCodeOf(vault(index)); };
    vaultServices->isCurrentDevice = [vault](std::int64_t index, std::int64_t deviceIndex) {
        auto orchestrator = vault(index);
        return orchestrator && orchestrator->devices().isCurrentDevice(deviceIndex);
    };
    // An empty list means either that the vault is missing or that no device has another master
    // password; callers cannot tell the two apart.
    vaultServices->getDevicesHavingOtherMasterPassword = [vault](std::int64_t index) {
        auto orchestrator = vault(index);
        if (!orchestrator) return QStringList();
        const std::vector<QString> names = orchestrator->passwordBackups().getDevicesHavingOtherMasterPassword();
        return QStringList(names.begin(), names.end());
    };
    // The order of the tests matters: password() is reached only for a vault that exists and is
    // unlocked, and a locked one answers false.
    vaultServices->hasPassword = [vault](std::int64_t index) {
        auto orchestrator = vault(index);
        return orchestrator && orchestrator->isUnlocked() && orchestrator->password().hasPassword();
    };
    // Goes through the device and not the helper above, which finds personal vaults only.
    vaultServices->proPublicDescription = [weak](std::int64_t index) -> std::optional<ProVaultPublicDescription> {
        auto environment = weak.lock();
        if (!environment) return std::nullopt;
        const auto orchestrator = environment->vaultListOrchestrator->proVault(index);
        if (!orchestrator) return std::nullopt;
        return orchestrator->publicDescription();
    };

    // The orchestrator is itself the observable, returned as its base class, so whoever keeps the
    // result keeps the whole orchestrator alive.
    listStateServices->persoVaultState = [vault](std::int64_t index) -> std::shared_ptr<Observable<PersoVaultState>> {
        return vault(index);
    };
    // The pro test comes first because the index alone does not tell the kind of vault: with index
    // 3 and isPro set the count is 0, even if personal vault 3 contains the password.
    listStateServices->passwordOccurrencesCount = [vault](const CurrentVault& current, const QString& password) {
        if (current.isPro) return 0;
        auto orchestrator = vault(current.index);
        return orchestrator ? orchestrator->accountChecks().getPasswordOccurencesCount(password) : 0;
    };
    // No value means either a missing vault or a vault that has no sync id.
    listStateServices->persoVaultSyncId = [vault](std::int64_t index) -> std::optional<QString> {
        auto orchestrator = vault(index);
        return orchestrator ? orchestrator->synchro().syncId() : std::nullopt;
    };

    // Coroutines without captures: the lambdas only hand their values over.
    biometryServices->isBiometryAvailable = [weak] { return isBiometryAvailableOn(weak); };
    // The current vault is passed by value into the coroutine's frame, so the answer concerns the
    // vault asked about, even if the user switches to another during the wait.
    biometryServices->isBiometrySetup = [weak](CurrentVault current) { return isBiometrySetupOn(weak, current); };
    // As a copy of the vault is handed over, a switch during the setup does not redirect it to
    // another vault.
    biometryServices->setupAuthentication = [weak](CurrentVault current, bool withBiometrics) {
        return setupAuthenticationOn(weak, current, withBiometrics);
    };
}

}  // namespace kelvaro
