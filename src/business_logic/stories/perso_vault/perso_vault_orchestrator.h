#pragma once
// The engine of one personal vault. It holds the vault's decrypted content while the vault is
// unlocked, publishes the state folded from every event (the value screens observe), writes the
// vault file and carries every operation on the vault. The operations are grouped by concern
// into method families, each defined in its own file under methods/.
//
// Every operation runs on the event loop. After each suspension an operation checks that no
// lock wiped the vault meanwhile; one that finds it locked fails with VaultLockedException and
// leaves the vault as the lock left it.

#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/vault_list/vault_orchestrator_interfaces.h"
#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_to_ui_model/contacts/trusted_contact_cache.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/external_models/perso_server/device_pairing_data_to_transfer.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/external_models/perso_server/trusted_contact_message.h"
#include "business_logic/external_models/perso_vault/perso_content_writer.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/password/password_occurrences.h"
#include "business_logic/stories/autolock/autolocked_vault.h"
#include "business_logic/stories/elements/element_operations.h"
#include "business_logic/stories/perso_vault/methods/account_password_methods.h"
#include "business_logic/stories/perso_vault/methods/auth_methods.h"
#include "business_logic/stories/perso_vault/methods/biometry_methods.h"
#include "business_logic/stories/perso_vault/methods/data_backup_methods.h"
#include "business_logic/stories/perso_vault/methods/pairing_methods.h"
#include "business_logic/stories/perso_vault/methods/password_backup_methods.h"
#include "business_logic/stories/perso_vault/methods/perso_event_methods.h"
#include "business_logic/stories/perso_vault/methods/perso_import_export_methods.h"
#include "business_logic/stories/perso_vault/methods/perso_synchro_methods.h"
#include "business_logic/stories/perso_vault/methods/perso_vault_devices.h"
#include "business_logic/stories/perso_vault/methods/shared_vault_methods.h"
#include "business_logic/stories/perso_vault/methods/trusted_contact_methods.h"
#include "business_logic/stories/perso_vault/perso_vault_file.h"
#include "business_logic/stories/perso_vault/perso_vault_state_publisher.h"
#include "business_logic/stories/perso_vault/shared_vault_event_source.h"
#include "foundation/observable.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kelvaro {

class PersoSharedVaultOrchestrator;
struct ExportStructure;
class DeviceEnvironment;
class ErrorReporter;
class SecretBytes;

class PersoVaultOrchestrator final : public Observable<PersoVaultState>,
                                     public PersoVaultOrchestratorInterface,
                                     public AutolockedVault,
                                     public std::enable_shared_from_this<PersoVaultOrchestrator> {
    struct Private {};

public:
    // A locked orchestrator of the device's vault.
    static std::shared_ptr<PersoVaultOrchestrator> create(std::shared_ptr<DeviceEnvironment> environment,
                                                          PersoVaultPublicDescription description);
    // An unlocked, empty one (no event, virgin metadata, empty password and backup) that the
    // creators then fill.
    static std::shared_ptr<PersoVaultOrchestrator> virgin(std::shared_ptr<DeviceEnvironment> environment,
                                                          PersoVaultPublicDescription description);

    PersoVaultOrchestrator(Private, std::shared_ptr<DeviceEnvironment> environment,
                           PersoVaultPublicDescription description);
    ~PersoVaultOrchestrator() override;

    // --- what the vault list and the screens read ---
    PersoVaultPublicDescription publicDescription() const override { return _publicDescription; }
    // False from the lock request on, even while the wipe waits for a running synchronisation.
    bool isUnlocked() const override { return _rawContent.has_value() && !_wipePending; }
    std::shared_ptr<PersoVaultOrchestrator> persoVaultOrchestrator() override { return shared_from_this(); }
    // The unlocked state, null while locked.
    std::shared_ptr<const PersoVaultStateUnlocked> unlockedState() const;
    // This device's index in the vault; none while locked.
    std::optional<std::int64_t> currentDeviceIndex() const;

    // --- fields ---
    // None while locked.
    const std::optional<RawPersoVaultContent>& rawContent() const { return _rawContent; }
    RawPersoVaultContent& mutableRawContent();  // VaultLockedException while locked

    // Every event: the accepted ones by ascending index, then the queue; empty while locked.
    std::vector<KelvaroEvent> _allVaultEvents() const;
    // Hides the vault at once (locked state published, no longer current) and wipes the
    // unlocked data inside the device's synchronisation lock: at once when it is free, after the
    // running synchronisation otherwise (which still saves what it sent). Never waits. A vault
    // whose file (or a shared vault's) is behind is saved once more before the wipe, for 15 s
    // at most; when that fails while changes have not reached the server either, the user is
    // told that they are lost (vaultChangesLostAtLock) before the wipe.
    void lock(SyncScope* parent = nullptr) override;
    // The lock of a vault that is being removed: nothing is saved first, and it waits for the
    // wipe and for a save already under way. Once it returns, nothing of this orchestrator writes
    // the vault file or its settings any more (until an unlock).
    QCoro::Task<void> lockAndWait(SyncScope* parent = nullptr);

    // Its method families, each defined under methods/.
    // Unlocks, the master password and its check.
    AuthMethods& password() const { return *_auth; }
    // The copy of the master password behind the biometric prompt.
    BiometryMethods& biometry() const { return *_biometry; }
    // Its synchronisation with the server, its contacts and its shared vaults.
    PersoSynchroMethods& synchro() const { return *_synchro; }
    // Its devices: their statuses and their revocation.
    PersoVaultDevices& devices() const { return *_devices; }
    // The pairing of a new device and the transfers of its data.
    PairingMethods& pairing() const { return *_pairing; }
    // Every change of its elements and folders.
    PersoEventMethods& events() const { return *_events; }
    // The same family, seen as the element and folder operations the stories share with pro
    // vaults.
    ElementOperations& elements() const { return *_events; }
    FolderOperations& folders() const { return *_events; }
    // Its trusted contacts.
    TrustedContactMethods& contacts() const { return *_contacts; }
    // The master-password backups kept by its contacts, and those it keeps for them.
    PasswordBackupMethods& passwordBackups() const { return *_passwordBackups; }
    // The data backups kept by its contacts, and those it keeps for them.
    DataBackupMethods& dataBackups() const { return *_dataBackups; }
    // The personal shared vaults it holds and their members.
    SharedVaultMethods& sharing() const { return *_sharing; }
    // The import of a file and the rows of an export.
    PersoImportExportMethods& importExport() const { return *_importExport; }
    // The password counts, password histories and account look-ups of its internet accounts.
    AccountPasswordMethods& accountChecks() const { return *_accountChecks; }
    // The saves of its file.
    PersoVaultFile& file() const { return *_file; }
    // The state it publishes, folded from its events.
    PersoVaultStatePublisher& publisher() const { return *_publisher; }

    // Sets the unlocked content of a new vault (creation, restore, pairing).
    void setUnlockedContent(RawPersoVaultContent content, QString masterPassword,
                            QString encryptedMasterPasswordBackup);

protected:
    void _autolockVault() override { lock(nullptr); }

private:
    friend class AuthMethods;
    friend class BiometryMethods;
    friend class PersoSynchroMethods;
    friend class PersoVaultDevices;
    friend class PairingMethods;
    friend class PersoEventMethods;
    friend class TrustedContactMethods;
    friend class PasswordBackupMethods;
    friend class DataBackupMethods;
    friend class SharedVaultMethods;
    friend class PersoImportExportMethods;
    friend class AccountPasswordMethods;
    friend class PersoVaultFile;
    friend class PersoVaultStatePublisher;

    std::shared_ptr<DeviceEnvironment> _environment() const;
    // A token of the current unlocked period: a lock changes it.
    std::uint64_t _unlockToken() const { return _lockCount; }
    // VaultLockedException when the vault locked since the token was taken (or is locked).
    void _ensureUnlockedSince(std::uint64_t token) const;
    // VaultLockedException when a lock came since the token was taken (an unlock it overtook).
    void _ensureNoLockSince(std::uint64_t token) const;
    void _lock(SyncScope* parent, bool saveFirst);
    // The lock's last save of the files that are behind.
    QCoro::Task<void> _saveBeforeWipe();
    void _wipe();
    void _report(const QString& tag, std::exception_ptr error) const;

    // --- helpers of PersoEventMethods ---
    // The token of the current unlocked period; VaultLockedException while locked.
    std::uint64_t _requireUnlocked() const;
    // The same token for the operations that only need the queue: std::logic_error when the
    // content is gone, or is about to go with a lock's pending wipe.
    std::uint64_t _requireContent() const;
    // Rebuilds (when asked and still in the token's unlocked period), then passes on the
    // failure, then checks that no lock came.
    void _endOperation(std::uint64_t token, std::exception_ptr failure, bool rebuild);
    DateTime _now() const;

    std::weak_ptr<DeviceEnvironment> _weakEnvironment;
    // The device's, kept so that a failure after the device is gone still reaches it.
    const std::shared_ptr<ErrorReporter> _reporter;
    const PersoVaultPublicDescription _publicDescription;
    std::optional<RawPersoVaultContent> _rawContent;
    std::uint64_t _lockCount = 0;
    // A lock was asked and its wipe waits for the synchronisation lock; nothing is published.
    bool _wipePending = false;
    std::vector<Subscription> _ownListeners;
    const std::unique_ptr<AuthMethods> _auth;
    const std::unique_ptr<BiometryMethods> _biometry;
    const std::unique_ptr<PersoSynchroMethods> _synchro;
    const std::unique_ptr<PersoVaultDevices> _devices;
    const std::unique_ptr<PairingMethods> _pairing;
    const std::unique_ptr<PersoEventMethods> _events;
    const std::unique_ptr<TrustedContactMethods> _contacts;
    const std::unique_ptr<PasswordBackupMethods> _passwordBackups;
    const std::unique_ptr<DataBackupMethods> _dataBackups;
    const std::unique_ptr<SharedVaultMethods> _sharing;
    const std::unique_ptr<PersoImportExportMethods> _importExport;
    const std::unique_ptr<AccountPasswordMethods> _accountChecks;
    const std::unique_ptr<PersoVaultFile> _file;
    const std::unique_ptr<PersoVaultStatePublisher> _publisher;
};

// The master password of a vault whose user chose none: the same on every installation, since
// pairing data and contact backups made on one device open with it on another. Never logged,
// never shown.
const QString& noPasswordValue();

// A keyed digest under the vault's random key (safe on any thread: it reads the key only).
QByteArray keyedDigest(const SecretBytes& key, const QString& text);

}  // namespace kelvaro
