#pragma once
// Everything one installation of the program owns: its files directory and the one settings
// store over it, every persistor with its lock, the server client, the cryptography with its
// Argon2 limits, clock and timers, the synchronisation lock, the state roots over their cascade
// registry, the vault list with its orchestrators, the list and flag states that screens read,
// and the error reporter the engine reports to. Engine code receives its environment (or the
// parts it needs) and reaches nothing process-wide, so a test runs several devices side by side.
//
// The program builds one in its composition root and hands it to the screens it builds.

#include "business_logic/business_state/flags/app_flavor.h"
#include "business_logic/services/cryptography/crypto_random.h"
#include "business_logic/services/cryptography/cryptography_parameters.h"
#include "foundation/clock.h"
#include "foundation/observable.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class AppWindow;
class AutolockDelayStates;
class BiometricStore;
class BiometryFlags;
struct BiometryServices;
class CascadeStateNotifier;
class ConnectivitySource;
class DeviceIndicators;
class DeviceMetadataProvider;
class DeviceStates;
class ErrorReporter;
class FolderTreeStates;
class HasPasswordPersistor;
class KelvaroApi;
class KelvaroConnectivity;
class KelvaroCryptographyV2;
class KelvaroFiles;
struct ListStateServices;
class LocalLogger;
class MasterPasswordFlags;
class PersoSharedVaultPersistor;
class PersoVaultOrchestrator;
class PersoVaultPersistor;
class PhysicalTransferStories;
class PlatformFlags;
class ProVaultOfflineCachePersistor;
class ProVaultOrchestratorInterface;
struct ProVaultServices;
struct ProVaultPublicDescription;
struct PersoVaultPublicDescription;
class RawVaultListPersistor;
class SimpleStorage;
class StateRoots;
class SyncLock;
class DeviceUUIDPersistor;
struct EmergencyMessageBannerState;
class GpoConfigurationPersistor;
class VaultFileStore;
class VaultListOrchestrator;
class VaultListStates;
struct VaultServices;
class WebsiteListState;

class DeviceEnvironment : public std::enable_shared_from_this<DeviceEnvironment> {
public:
    struct Options {
        // Required: the device's files directory.
        std::shared_ptr<KelvaroFiles> files;
        CryptographyParameters cryptographyParameters = CryptographyParameters::production();
        std::shared_ptr<RandomSource> random = sodiumRandomSource();
        std::shared_ptr<const Clock> clock = sharedSystemClock();
        std::shared_ptr<TimerFactory> timers = sharedQtTimerFactory();
        // None: the companion's biometric keychain.
        std::shared_ptr<BiometricStore> biometry;
        // None: the vault file persistor over the files directory.
        std::shared_ptr<VaultFileStore> vaultFiles;
        // None: the reporter installed for the process.
        std::shared_ptr<ErrorReporter> reporter;
        QString appVersion = QStringLiteral("0.0.0");
        // The personal server client's base URL; empty: this run's (persoServerBaseUrl()).
        QString persoServerBaseUrl;
        // None: this machine's description.
        std::shared_ptr<DeviceMetadataProvider> deviceMetadata;
        // The build flavour, written by the start-up (none: not written).
        std::optional<AppFlavor> appFlavor;
        // Tells when the network goes and comes back; none: the platform's network information.
        std::shared_ptr<ConnectivitySource> connectivitySource;
    };

    // A second live environment over the same directory is refused (std::logic_error): two
    // settings stores or persistor locks over one directory would overwrite each other.
    static std::shared_ptr<DeviceEnvironment> create(Options options);
    ~DeviceEnvironment();
    DeviceEnvironment(const DeviceEnvironment&) = delete;
    DeviceEnvironment& operator=(const DeviceEnvironment&) = delete;

    // Run once by the program's start-up: reads the vault list (repaired when it lost vaults
    // whose files are here) and builds one locked orchestrator per vault.
    QCoro::Task<void> _initVaultList();

    // The personal vault orchestrator of that index in this device's vault list, or null.
    std::shared_ptr<PersoVaultOrchestrator> personalVault(std::int64_t index) const;
    // A new locked orchestrator of this device (not yet in the vault list).
    std::shared_ptr<PersoVaultOrchestrator> newPersoVaultOrchestrator(const PersoVaultPublicDescription& description);

    // Whether the device is online, listening to its source from the first use on.
    KelvaroConnectivity& connectivity();
    // Runs the work, without waiting, each time the network comes back, until the subscription
    // ends. Does not start listening: the network is heard once connectivity() is first used.
    Subscription whenConnectivityRestored(std::function<QCoro::Task<void>()> work);

    // --- what the device owns ---
    const std::shared_ptr<KelvaroFiles> files;
    const std::shared_ptr<const Clock> clock;
    const std::shared_ptr<TimerFactory> timers;
    const std::shared_ptr<ErrorReporter> reporter;
    // The loader, the synchronisation indicator and the save-failure state this device shows.
    const std::shared_ptr<DeviceIndicators> indicators;
    const QString appVersion;
    const std::shared_ptr<const KelvaroCryptographyV2> cryptography;
    const std::shared_ptr<LocalLogger> localLogger;
    const std::shared_ptr<SimpleStorage> settings;  // the one store of the directory
    const std::shared_ptr<RawVaultListPersistor> vaultListPersistor;
    const std::shared_ptr<PersoVaultPersistor> persoVaultPersistor;
    const std::shared_ptr<PersoSharedVaultPersistor> persoSharedVaultPersistor;
    const std::shared_ptr<ProVaultOfflineCachePersistor> proVaultOfflineCachePersistor;
    const std::shared_ptr<GpoConfigurationPersistor> gpoConfigurationPersistor;
    const std::shared_ptr<DeviceUUIDPersistor> deviceUuidPersistor;
    const std::shared_ptr<HasPasswordPersistor> hasPasswordPersistor;
    const std::shared_ptr<VaultFileStore> vaultFiles;
    const std::shared_ptr<BiometricStore> biometry;
    const std::shared_ptr<KelvaroApi> api;
    const std::shared_ptr<SyncLock> syncLock;
    const std::shared_ptr<CascadeStateNotifier> registry;
    const std::shared_ptr<StateRoots> roots;
    const std::shared_ptr<VaultListOrchestrator> vaultListOrchestrator;
    const std::shared_ptr<VaultServices> vaultServices;
    const std::shared_ptr<ListStateServices> listStateServices;
    const std::shared_ptr<BiometryServices> biometryServices;
    const std::shared_ptr<VaultListStates> vaultListStates;
    const std::shared_ptr<FolderTreeStates> folderTreeStates;
    const std::shared_ptr<MasterPasswordFlags> masterPasswordFlags;
    const std::shared_ptr<DeviceStates> deviceStates;
    const std::shared_ptr<WebsiteListState> websiteListState;
    const std::shared_ptr<BiometryFlags> biometryFlags;
    // This computer's description; replaceable, so simulated devices describe themselves.
    std::shared_ptr<DeviceMetadataProvider> deviceMetadata;
    // The auto-lock delays of the current vault (they follow it) and of each vault.
    const std::shared_ptr<AutolockDelayStates> autolockDelayStates;
    // The receiving side of one-time transfers, with the transfer it last fetched.
    const std::shared_ptr<PhysicalTransferStories> physicalTransfers;
    // The platform's answers, asked once at start-up.
    const std::shared_ptr<PlatformFlags> platformFlags;
    // The build flavour, written once.
    AppFlavorValue appFlavor;
    // What the emergency-message banner shows (not visible, without a message, at first).
    const std::shared_ptr<Observable<EmergencyMessageBannerState>> emergencyMessageBannerState;
    // True while an unlock runs: the browser-extension bridge then answers an extension's unlock
    // request at once instead of opening a second dialog. A flag, not a lock.
    bool vaultUnlockInProgress = false;
    // Whether the application window is visible (false until the visibility listener starts).
    const std::shared_ptr<Observable<bool>> isAppVisibleNotifier;
    // The application window, set by the start-up runner (none on a device without one).
    std::shared_ptr<AppWindow> appWindow;

    // What the pro vaults of the device share (made when the environment is created).
    std::shared_ptr<ProVaultServices> proVaultServices;

    // --- slots filled by the parts built later ---
    // Tells the connected browser extensions to refresh their view of the vaults.
    std::function<void()> browserExtensionRefresh;
    // Builds the orchestrator of a pro vault of the list (none: a vault that stays locked).
    std::function<std::shared_ptr<ProVaultOrchestratorInterface>(const ProVaultPublicDescription&)>
        proVaultOrchestratorFactory;

private:
    struct Private {};

public:
    DeviceEnvironment(Private, Options options);

private:
    void _fillServices();
    void _followCurrentVault();
    QString _directory;
    Subscription _autolockFollowsCurrentVault;
    std::shared_ptr<ConnectivitySource> _connectivitySource;
    std::shared_ptr<KelvaroConnectivity> _connectivity;
    std::shared_ptr<detail::ListenerList> _connectivityRestored = std::make_shared<detail::ListenerList>();
};

}  // namespace kelvaro
