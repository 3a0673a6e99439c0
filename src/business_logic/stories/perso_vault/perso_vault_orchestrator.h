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
#include "business_logic/stories/perso_vault/perso_vault_biometry.h"
#include "business_logic/stories/perso_vault/perso_vault_contacts.h"
#include "business_logic/stories/perso_vault/perso_vault_elements.h"
#include "business_logic/stories/perso_vault/perso_vault_sharing.h"
#include "business_logic/stories/perso_vault/perso_vault_synchro.h"
#include "business_logic/stories/perso_vault/shared_vault_event_source.h"
#include "foundation/mapped_bytes.h"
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

class AsyncMutex;
class PersoSharedVaultOrchestrator;
struct ExportStructure;
class DeviceEnvironment;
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
    // The vault's id on the personal server; none while locked or unregistered.
    std::optional<QString> syncId() const;

    // --- fields ---
    // None while locked.
    const std::optional<RawPersoVaultContent>& rawContent() const { return _rawContent; }
    RawPersoVaultContent& mutableRawContent();  // VaultLockedException while locked
    bool biometrySetupPending() const { return _biometrySetupPending; }
    // One per personal shared vault, by the element id of its creation event, in insertion order.
    std::vector<std::pair<QString, std::shared_ptr<SharedVaultEventSource>>> sharedVaultOrchestrators;
    // The working contact list; std::logic_error before the first unlock or creation.
    std::vector<TrustedContactCache>& trustedContacts();
    // Line 2 of the vault file; std::logic_error before the first unlock or creation.
    const QString& encryptedMasterPasswordBackup() const;

    // Every event: the accepted ones by ascending index, then the queue; empty while locked.
    std::vector<KelvaroEvent> _allVaultEvents() const;
    // Folds every event (and the shared vaults' events) into a new state and publishes it.
    std::shared_ptr<const PersoVaultStateUnlocked> initWithEvents();
    // initWithEvents, then tells the browser extensions to refresh.
    void _rebuildFullState();
    // The same over several turns of the loop for a large vault: the fold in this one, the
    // publication in a later one. A rebuild published meanwhile wins; a fold that gives back
    // the state shown publishes nothing.
    QCoro::Task<void> _rebuildFullStateInTurns();
    // Every event folded into a new state, not published.
    std::shared_ptr<const PersoVaultStateUnlocked> _foldAll();
    // Writes the vault file under the master password, then the has-password setting. Does
    // nothing while locked. Writes of the vault file by this orchestrator never overlap, and
    // each saves the content as it is when its turn comes. After a failure the synchronisation
    // indicator shows that the vault is not saved on this computer until a save succeeds; the
    // next device synchronisation saves again, whatever it exchanged, and so does a timer a
    // few times, at growing intervals.
    QCoro::Task<void> _persist();
    // Whether the last save of the unlocked content failed: the file is behind the memory.
    bool fileBehind() const { return _failedSave.fileBehind(); }
    // The content's text as it is now; a large vault's is written by a worker.
    QCoro::Task<QByteArray> _contentText();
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

    // --- AuthMethods ---
    QCoro::Task<void> authWithPassword(QString password);
    // WrongMasterPasswordException, without reading the file, when the vault has a user password.
    QCoro::Task<void> authWithoutPassword();
    QCoro::Task<void> authenticateWithBiometry(QString prompt, QString cancelText, bool skip);
    // Queues the change, rewrites the file under the new password and only then records that
    // the vault has a password. Any failure puts everything back as it was: the file still
    // opens with the old password.
    QCoro::Task<void> registerPassword(QString newPassword);
    // Returns the vault to the built-in no-password value, with the same guarantees.
    QCoro::Task<void> removePassword();
    // False while locked; compares keyed digests in constant time.
    bool checkPassword(const QString& password) const;
    // std::logic_error before the first unlock or creation.
    bool hasPassword() const;
    // The key of the newest "generatePasswordBackupKey" (queue from its end, then the list from
    // its highest index); std::logic_error when there is none.
    QString _getLastPasswordBackupKey() const;

    // The copy of the master password behind the biometric prompt.
    PersoVaultBiometry& biometry() const { return *_biometry; }
    // What the stories do to the elements and folders.
    PersoVaultElements& elements() const { return *_elements; }
    // Its synchronisation with the server and the vault's other devices.
    PersoVaultSynchro& synchro() const { return *_synchro; }
    // Its trusted contacts and the backups they hold for it.
    PersoVaultContacts& contacts() const { return *_contacts; }
    // The personal shared vaults it holds and their members.
    PersoVaultSharing& sharing() const { return *_sharing; }

    // --- AccountPasswordMethods (the occurrence count the list states read) ---
    void recomputePasswordOccurenceMap();
    int getPasswordOccurencesCount(const QString& password) const;
    // Whether an internet account of the state has the address's origin and, when given, the
    // login and the password. VaultLockedException while locked.
    bool hasExistingSameAccount(const QUrl& address, const std::optional<QString>& login,
                                const std::optional<QString>& password) const;

    // Sets the unlocked content of a new vault (creation, restore, pairing).
    void _setUnlockedContent(RawPersoVaultContent content, QString masterPassword,
                             QString encryptedMasterPasswordBackup);

    // Vault creation, pairing and transfer (methods/pairing_methods.cpp; the creators are in
    // methods/perso_vault_create_methods.h)
    // Synchronises first, so that the data holds everything this device queued, then leaves
    // the vault's content on the server as a one-time transfer under a new code.
    QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode(SyncScope* parent = nullptr);
    // Encrypts the payload under a new pair of halves and leaves it on the server.
    QCoro::Task<PhysicalDataTransferDTO> _generatePhysicalDataTransferDTO(QString payload,
                                                                          PhysicalDataTransferType kind);
    // DecryptionException when the payload does not open with the password; JsonFormatError
    // when what it holds is not pairing data.
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithPassword(QString payload, QString password);
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithDefaultPassword(QString payload);

protected:
    void _autolockVault() override { lock(nullptr); }

private:
    friend class PersoVaultBiometry;
    friend class PersoVaultElements;
    friend class PersoVaultSynchro;
    friend class PersoVaultContacts;
    friend class PersoVaultSharing;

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
    // What a lock shows at once: the vault leaves the screens and the browser extensions.
    void _hide();
    // An unlock waits for the wipe a lock still has pending, so it does not load over it.
    QCoro::Task<void> _afterPendingWipe();
    void _report(const QString& tag, std::exception_ptr error) const;
    QByteArray _digest(const QString& text) const;

    // Reads and decrypts the vault file under the password; gives the content JSON and line 2.
    struct OpenedFile {
        MappedBytes json;
        QString encryptedMasterPasswordBackup;
        // The ciphertext json was decrypted from, let go by the worker that parses json.
        std::shared_ptr<QString> ciphertext;
    };
    QCoro::Task<OpenedFile> _authenticateWithPassword(QString password, std::uint64_t token);
    // Parses and publishes what an unlock read; failures become CorruptedVaultDataException
    // after a report under the tag.
    QCoro::Task<void> _load(OpenedFile opened, QString password, QString tag, std::uint64_t token);
    QCoro::Task<void> _changeMasterPassword(QString newPassword, bool registering);
    // Encrypts the content's UTF-8 text (wiped once sealed) and writes the file. With a token, a
    // lock that came during the encryption stops it before the file is touched
    // (VaultLockedException).
    QCoro::Task<void> _writeFile(QByteArray json, QString password, QString backupLine,
                                 std::optional<std::uint64_t> token = std::nullopt);

    // --- helpers of PersoEventMethods ---
    // The token of the current unlocked period; VaultLockedException while locked.
    std::uint64_t _requireUnlocked() const;
    // Rebuilds (when asked and still in the token's unlocked period), then passes on the
    // failure, then checks that no lock came.
    void _endOperation(std::uint64_t token, std::exception_ptr failure, bool rebuild);
    std::shared_ptr<SharedVaultEventSource> _sharedVault(const QString& sharedVaultId) const;
    DateTime _now() const;

    std::weak_ptr<DeviceEnvironment> _weakEnvironment;
    const PersoVaultPublicDescription _publicDescription;
    std::optional<RawPersoVaultContent> _rawContent;
    std::optional<QString> _masterPassword;
    bool _biometrySetupPending = false;
    std::optional<std::vector<TrustedContactCache>> _trustedContacts;
    std::optional<QString> _encryptedMasterPasswordBackup;
    // How many internet accounts use each password, by keyed hash. Cleared when locked.
    PasswordOccurrences _passwordOccurenceMap;
    // The state whose accounts _passwordOccurenceMap counts: while a state replaces it, only the
    // accounts that differ are counted again.
    std::weak_ptr<const PersoVaultStateUnlocked> _occurrencesOf;
    std::shared_ptr<SecretBytes> _digestKey;
    std::shared_ptr<AsyncMutex> _fileLock;
    std::uint64_t _lockCount = 0;
    // A lock was asked and its wipe waits for the synchronisation lock; nothing is published.
    bool _wipePending = false;
    // Whether the last save of the unlocked content failed (the file is behind the memory), and
    // what follows from it until a save succeeds.
    FailedSaveRetries _failedSave;
    // The outcome of a save of the unlocked content.
    void _noteSave(bool saved);
    void _forgetSaveFailure();
    std::vector<Subscription> _ownListeners;
    const std::unique_ptr<PersoVaultBiometry> _biometry;
    const std::unique_ptr<PersoVaultElements> _elements;
    const std::unique_ptr<PersoVaultSynchro> _synchro;
    const std::unique_ptr<PersoVaultContacts> _contacts;
    const std::unique_ptr<PersoVaultSharing> _sharing;

    // --- opening off the UI thread (methods/auth_methods.cpp, perso_vault_orchestrator.cpp) ---
    // What a worker makes of the decrypted text: the content, the state folded from its own
    // events and the password occurrences of that state.
    struct ParsedContent;
    // Publishes a state folded elsewhere, as _rebuildFullState does with the one it folds.
    void _publishFolded(std::shared_ptr<const PersoVaultStateUnlocked> state);
    // Replaces the published state unless a wipe is pending; the replaced one is freed away.
    void _replaceState(std::shared_ptr<const PersoVaultStateUnlocked> state);
    // The occurrences counted on the worker for the state they were counted for: the listener
    // takes them instead of hashing every password again on the UI thread.
    std::shared_ptr<const PersoVaultStateUnlocked> _occurrencesCountedFor;
    std::optional<PasswordOccurrences> _occurrencesCounted;
    // The fold kept from one rebuild to the next (made by the opening's worker); it holds
    // decrypted states, so it goes when the vault locks.
    PersoVaultLogFold _logFold;
    // The event list's text of the last save written by a worker: the next save writes only
    // what the list gained since. Decrypted content, so it goes when the vault locks.
    PersoContentTextCache _contentTexts;

public:
    // Whether the text of a save is kept (none while locked).
    bool holdsContentText() const { return _contentTexts.holdsText(); }
};

// The master password of a vault whose user chose none: the same on every installation, since
// pairing data and contact backups made on one device open with it on another. Never logged,
// never shown.
const QString& noPasswordValue();

// A timer's try of a save that failed (the file names the file in the log line): failing again,
// it is only logged, as its first failure was reported.
QCoro::Task<void> retryFailedSave(QCoro::Task<void> save, std::weak_ptr<DeviceEnvironment> environment, QString file);

// A keyed digest under the vault's random key (safe on any thread: it reads the key only).
QByteArray keyedDigest(const SecretBytes& key, const QString& text);

}  // namespace kelvaro
