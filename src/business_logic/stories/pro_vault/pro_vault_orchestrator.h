#pragma once
// The engine of one pro vault: a vault whose whole content is one ciphertext on the company's
// pro server. While the vault is unlocked it holds the decrypted content, the queue of local
// events not yet uploaded, one orchestrator per shared vault of the user (through its
// sharing), the master password (through its password) and the server client; it publishes
// the state rebuilt from the content (the value screens observe). What it does with them is
// done by its method families, each reached through an accessor: the events of its elements
// and folders (ProVaultEventsMethods), its import and export (ProImportExportMethods), its
// synchronisation with the server (ProSynchro), its shared vaults and recipients
// (ProSharedVaultMethods), its master password (PasswordResetMethods) and its biometric copy
// (ProBiometryMethods). The class itself answers the queries on its accounts (password counts,
// look-ups, statistics) and forwards the device and website calls to its server.
//
// Every operation runs on the event loop. After each suspension an operation checks that no
// lock came meanwhile; one that finds the vault locked stops without writing anything.

#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/business_state/vault_list/vault_orchestrator_interfaces.h"
#include "business_logic/business_state/vault_state/pro_vault_state.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/elements/vault_stats.h"
#include "business_logic/external_models/pro_server/authentication_challenges.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "business_logic/external_models/server_records/server_answer_enums.h"
#include "business_logic/external_models/server_records/website_config.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/password/password_occurrences.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/autolock/autolocked_vault.h"
#include "business_logic/stories/elements/element_operations.h"
#include "business_logic/stories/pro_vault/biometry_auth_result.h"
#include "business_logic/stories/pro_vault/events/pro_vault_events_methods.h"
#include "business_logic/stories/pro_vault/events/pro_vault_events_slots.h"
#include "business_logic/stories/pro_vault/password_reset_methods.h"
#include "business_logic/stories/pro_vault/pro_biometry_methods.h"
#include "business_logic/stories/pro_vault/pro_import_export_methods.h"
#include "business_logic/stories/pro_vault/pro_pending_events_store.h"
#include "business_logic/stories/pro_vault/pro_shared_vault_slot.h"
#include "business_logic/stories/pro_vault/pro_synchro.h"
#include "business_logic/stories/pro_vault/shared/pro_shared_vault_methods.h"
#include "foundation/observable.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class ErrorReporter;
class KelvaroProApi;
class ProDeviceAuthenticationKeyPairPersistor;
class ProDevicePasswordBackupKeyPairPersistor;
class ProVaultOfflineCache;
class ProVaultOrchestrator;
class SecretBytes;
struct ExportStructure;
struct RawProVaultOfflineCacheContent;

// What the pro vaults of one device share: the offline copies, the saved queues, the device key
// pairs, how shared vaults are opened, and the slots of the families and stories built
// elsewhere (an empty slot does nothing).
struct ProVaultServices {
    std::shared_ptr<ProVaultOfflineCache> offlineCache;
    std::shared_ptr<ProPendingEventsStore> pendingEventsStore;
    std::shared_ptr<ProDeviceAuthenticationKeyPairPersistor> authenticationKeyPairs;
    std::shared_ptr<ProDevicePasswordBackupKeyPairPersistor> passwordBackupKeyPairs;
    ProSharedVaultFactory sharedVaultFactory = proSharedVaultFactory();

    // The server's auto-lock delays (seconds) for the vault of that index; never fails.
    std::function<QCoro::Task<void>(std::optional<std::int64_t> defaultDelay, std::optional<std::int64_t> maxDelay,
                                    std::int64_t vaultIndex)>
        applyServerAutolockDelays;
    // Returns the screens to the root once a revoked vault is gone.
    std::function<QCoro::Task<void>()> onProVaultRevokedUIEffect;
    // Locks the vault, deletes its local data and removes it from the vault list. Empty: the
    // vault's files and its entry of the list (deleteProVaultLocally).
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault, SyncScope* scope)>
        deleteProVaultFromVaultListAndLocalData;
    // Registers the master-password backups of the listed devices (after a first set-up).
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault)> registerPasswordBackups;
    // After an online unlock: registers this device's backup when the server asks for it or
    // when the content's backup key of this device differs from the stored one.
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault, bool needsPasswordBackup)>
        registerPasswordBackupIfNeeded;
    // Reads the vault's browser set-up preferences; never fails.
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault)> getBrowserSetupPreferences;
    // Removes this user from a shared vault whose content does not open. Empty: through the
    // vault's server client (recipient looked up by e-mail).
    std::function<QCoro::Task<void>(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId)>
        leaveSharedVault;
    // Connectivity and shared-folder operations for the element, folder and move operations.
    ProVaultEventsSlots events;
};

// The services of a device over its files, cryptography and reporter.
std::shared_ptr<ProVaultServices> makeProVaultServices(const DeviceEnvironment& environment);

class ProVaultOrchestrator final : public Observable<ProVaultState>,
                                   public ProVaultOrchestratorInterface,
                                   public AutolockedVault,
                                   public std::enable_shared_from_this<ProVaultOrchestrator> {
    struct Private {};

public:
    // A locked orchestrator of the device's vault.
    static std::shared_ptr<ProVaultOrchestrator> create(std::shared_ptr<DeviceEnvironment> environment,
                                                        std::shared_ptr<ProVaultServices> services,
                                                        ProVaultPublicDescription description);
    ProVaultOrchestrator(Private, std::shared_ptr<DeviceEnvironment> environment,
                         std::shared_ptr<ProVaultServices> services, ProVaultPublicDescription description);
    ~ProVaultOrchestrator() override;

    // --- what the vault list reads ---
    ProVaultPublicDescription publicDescription() const override { return _publicDescription; }
    bool isUnlocked() const override { return _rawProVaultContent.has_value(); }
    // Wipes the content, the queue, the shared vaults and the master password at once (a busy
    // or hung server never keeps them in memory), saves the queue that the server has not
    // received, then logs the device out with the session it had.
    QCoro::Task<void> lock(SyncScope* parent = nullptr) override;

    // --- fields ---
    using SharedVaults = std::vector<std::pair<std::int64_t, std::shared_ptr<ProSharedVaultOrchestratorInterface>>>;
    // One orchestrator per shared vault of the user while the vault is unlocked, in the server's
    // order; none while locked.
    const SharedVaults& sharedVaultOrchestrators() const { return _sharedVaultOrchestrators; }
    // The number of recipients of each shared vault, as last read from the server.
    const std::shared_ptr<Observable<SharedVaultRecipientCounts>>& nbRecipientsBySharedVault() const {
        return _nbRecipientsBySharedVault;
    }
    const std::shared_ptr<ProVaultServices>& services() const { return _services; }
    void setPublicDescription(ProVaultPublicDescription description);
    // std::logic_error while locked.
    const RawProVaultContent& rawContent() const;
    RawProVaultContent& mutableRawContent();  // VaultLockedException while locked
    // The unlocked state, null while locked.
    std::shared_ptr<const ProVaultStateUnlocked> unlockedState() const;
    const std::vector<PendingProEvent>& pendingEvents() const { return _pendingEvents; }
    const std::shared_ptr<KelvaroProApi>& proApi() const { return _proApi; }
    const std::optional<QString>& lastUpdatedAt() const { return _lastUpdatedAt; }
    // Whether the company lets this user export the vault, as its server last said (false until
    // it has said).
    bool allowedToExport() const { return _allowedToExport; }
    // std::logic_error before the first unlock or set-up.
    bool allowedOffline() const;

    // Queues an event of the vault itself (VaultLockedException while locked); the caller
    // synchronises afterwards.
    void queueEvent(KelvaroEvent event);

    // --- state ---
    // Publishes the state rebuilt from the content and the shared vaults; nothing while locked.
    void rebuildFullState();

    // --- its server, as the device knows it ---
    // Whether the device knows that the server cannot answer now: the device is offline (the
    // events slot's test, else the device's connectivity), or the server let a request run out of
    // time and has not answered since. Synchronisations then send nothing, and what must not run
    // offline is refused, at once instead of after a request's whole time limit.
    bool serverKnownUnreachable() const;
    // When serverKnownUnreachable, what a request to that endpoint ends with unsent (an
    // HttpTransportException); else nothing.
    void ensureServerReachable(const QString& endpoint) const;
    // Watches one request to the server from its start (KelvaroConnectivity::watch).
    KelvaroConnectivity::RequestWatch watchServer() const;

    // --- queries ---
    // Owner outside shared vaults; else the user's own level in the element's shared vault.
    AccessLevel accessLevel(const QString& elementId) const;
    // How many internet accounts of the unlocked state (the vault's and its shared vaults') use
    // each password; the listener that follows every state published, ahead of the lists.
    void recomputePasswordOccurenceMap();
    int getPasswordOccurencesCount(const QString& password) const;
    // Whether the candidate is the master password held while open (false while locked); constant time.
    bool checkPassword(const QString& candidate) const;
    // std::logic_error while locked.
    bool hasExistingSameAccount(const QString& url, const std::optional<QString>& login,
                                const std::optional<QString>& password) const;

    // --- recipients of its shared vaults (pro_shared_vault_methods.cpp) ---
    // Owner only; the last owner is never removed (LastOwnerException, before any change).
    QCoro::Task<void> removeRecipientsFromSharedVault(std::vector<std::int64_t> recipientIds,
                                                      std::int64_t sharedVaultId);
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(std::int64_t sharedVaultId);
    QCoro::Task<QStringList> getMatchingEmailAddressesForSharing(QString emailAddressSearch);
    // The name of the element's shared vault (std::logic_error when it is not held).
    QString getSharedVaultName(const QString& elementId) const;
    // A fresh copy of the counts, so that their listeners are told.
    void setNbRecipients(std::int64_t sharedVaultId, int count);

    // --- server calls, forwarded to the client ---
    QCoro::Task<void> checkDevice(QString code);
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList();
    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices();
    QCoro::Task<void> revokeDeviceAuthenticated(QString deviceId);
    QCoro::Task<void> renameDevice(QString deviceId, QString newName);

    // First use: the empty content, encrypted with the master password, becomes the vault's.
    QCoro::Task<void> setupVirginData(DeviceChallenge challenge, QString masterPassword);

    // Pro shared vaults: their synchronisation, operations and recipients
    friend class ProSharedVaultOrchestrator;

    // The copy of the master password behind the biometric prompt.
    ProBiometryMethods& biometry() const { return *_biometry; }
    // Its events: what the stories change in the vault's elements and folders (one family, asked
    // through either interface).
    ProVaultEventsMethods& elements() const { return *_eventsMethods; }
    ProVaultEventsMethods& folders() const { return *_eventsMethods; }
    // The import of a file and the rows of an export.
    ProImportExportMethods& importExport() const { return *_importExport; }
    // Its synchronisation with the server and the loads of its data at an unlock.
    ProSynchro& synchro() const { return *_synchro; }
    // Its shared vaults (the orchestrators it holds while unlocked and their recipient counts),
    // what it shares and with whom.
    ProSharedVaultMethods& sharing() const { return *_sharing; }
    // Its master password: the copy held while open, its change, backups and reset.
    PasswordResetMethods& password() const { return *_password; }

protected:
    void _autolockVault() override;

private:
    friend struct ProSynchroSteps;
    friend class ProBiometryMethods;
    friend class ProVaultEventsMethods;
    friend class ProImportExportMethods;
    friend struct ProVaultEventsSteps;
    friend class ProSynchro;
    friend class ProSharedVaultMethods;
    friend class PasswordResetMethods;
    friend QCoro::Task<void> subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestrator> vault);
    friend QCoro::Task<void> subStorySyncProVaultDeviceMetadata(std::shared_ptr<ProVaultOrchestrator> vault);

    std::shared_ptr<DeviceEnvironment> _environment() const;
    std::uint64_t _unlockToken() const { return _lockCount; }
    bool _unlockedSince(std::uint64_t token) const { return _rawProVaultContent && _lockCount == token; }
    void _wipe();
    void _report(const QString& tag, std::exception_ptr error) const;
    void _addLog(const QString& message) const;
    QCoro::Task<void> _deleteLocally(SyncScope* scope);
    // Rewrites this vault's entry of the vault list (file first), then its description and
    // client; nothing without a non-empty URL or a configuration.
    QCoro::Task<void> _updateNewProVaultConfigInList(std::optional<ProVaultConfig> newConfig,
                                                     std::optional<QString> newServerUrl);
    // The statistics sent with an upload of the held content, or of this one.
    VaultStats _stats() const;
    VaultStats _statsOf(const RawProVaultContent& content) const;
    // How many internet accounts of this content and of the shared vaults use each password.

    std::weak_ptr<DeviceEnvironment> _weakEnvironment;
    // The device's, kept so that a failure after the device is gone still reaches it.
    const std::shared_ptr<ErrorReporter> _reporter;
    std::shared_ptr<ProVaultServices> _services;
    ProVaultPublicDescription _publicDescription;
    std::optional<RawProVaultContent> _rawProVaultContent;
    std::vector<PendingProEvent> _pendingEvents;
    std::shared_ptr<KelvaroProApi> _proApi;
    std::optional<QString> _lastUpdatedAt;
    bool _allowedToExport = false;
    std::optional<bool> _allowedOffline;
    SharedVaults _sharedVaultOrchestrators;
    const std::shared_ptr<Observable<SharedVaultRecipientCounts>> _nbRecipientsBySharedVault =
        std::make_shared<Observable<SharedVaultRecipientCounts>>();
    // How many internet accounts use each password, by keyed hash; only while unlocked.
    PasswordOccurrences _passwordOccurenceMap;
    std::uint64_t _lockCount = 0;
    std::vector<Subscription> _ownListeners;
    // Made by the opening's worker, for the first rebuild (pro_vault_made_ahead.h).
    std::shared_ptr<struct ProVaultMadeAhead> _madeAhead;
    const std::unique_ptr<ProBiometryMethods> _biometry;
    const std::unique_ptr<ProVaultEventsMethods> _eventsMethods;
    const std::unique_ptr<ProImportExportMethods> _importExport;
    const std::unique_ptr<ProSynchro> _synchro;
    const std::unique_ptr<ProSharedVaultMethods> _sharing;
    const std::unique_ptr<PasswordResetMethods> _password;
};

}  // namespace kelvaro
