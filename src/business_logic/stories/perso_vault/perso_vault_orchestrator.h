#pragma once
// The engine of one personal vault. It holds the vault's decrypted content while the vault is
// unlocked, publishes the state folded from every event (the value screens observe), writes the
// vault file and carries every operation on the vault. The operations are grouped by concern
// into method families, each defined in its own file under methods/.
//
// Every operation runs on the event loop. After each suspension an operation checks that no
// lock wiped the vault meanwhile; one that finds it locked fails with VaultLockedException and
// leaves the vault as the lock left it.

#include "business_logic/business_state/vault_list/vault_orchestrator_interfaces.h"
#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_to_ui_model/contacts/trusted_contact_cache.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/stories/autolock/autolocked_vault.h"
#include "business_logic/stories/perso_vault/shared_vault_event_source.h"
#include "foundation/observable.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class AsyncMutex;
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
    bool isUnlocked() const override { return _rawContent.has_value(); }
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
    // Writes the vault file under the master password, then the has-password setting. Does
    // nothing while locked. Writes of the vault file by this orchestrator never overlap, and
    // each saves the content as it is when its turn comes.
    QCoro::Task<void> _persist();
    // Wipes the unlocked data inside the device's synchronisation lock: at once when it is free,
    // after the running synchronisation otherwise. Never waits, never writes.
    void lock(SyncScope* parent = nullptr) override;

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

    // --- BiometryMethods ---
    QCoro::Task<void> setupAuthenticationWithBiometrics();
    QCoro::Task<void> setupAuthenticationWithoutBiometrics();
    QCoro::Task<void> _updateMasterPasswordInKeychain();
    QCoro::Task<bool> checkAuthorizationWithBiometry(QString prompt, QString cancelText);

    // --- AccountPasswordMethods (the occurrence count the list states read) ---
    void recomputePasswordOccurenceMap();
    int getPasswordOccurencesCount(const QString& password) const;

    // --- slots of the families built later ---
    // PersoSynchroMethods: sends the queue and receives the other devices' events.
    QCoro::Task<void> launchDeviceSynchro(SyncScope* parent = nullptr);
    // SharedVaultMethods: one orchestrator per shared vault of the events.
    QCoro::Task<void> _refreshSharedVaultList();
    // TrustedContactMethods: the working contact list from the events.
    void _refreshTrustedContactList();
    // DataBackupMethods: sends the contact a new backup of this vault's master passwords.
    QCoro::Task<void> _createDataBackupWithContact(QString contactRelationshipId, QString contactSecretKey);

    // Sets the unlocked content of a new vault (creation, restore, pairing).
    void _setUnlockedContent(RawPersoVaultContent content, QString masterPassword,
                             QString encryptedMasterPasswordBackup);

protected:
    void _autolockVault() override { lock(nullptr); }

private:
    std::shared_ptr<DeviceEnvironment> _environment() const;
    // A token of the current unlocked period: a lock changes it.
    std::uint64_t _unlockToken() const { return _lockCount; }
    // VaultLockedException when the vault locked since the token was taken (or is locked).
    void _ensureUnlockedSince(std::uint64_t token) const;
    // VaultLockedException when a lock came since the token was taken (an unlock it overtook).
    void _ensureNoLockSince(std::uint64_t token) const;
    void _wipe();
    void _report(const QString& tag, std::exception_ptr error) const;
    QByteArray _digest(const QString& text) const;

    // Reads and decrypts the vault file under the password; gives the content JSON and line 2.
    struct OpenedFile {
        std::string json;
        QString encryptedMasterPasswordBackup;
    };
    QCoro::Task<OpenedFile> _authenticateWithPassword(QString password, std::uint64_t token);
    // Parses and publishes what an unlock read; failures become CorruptedVaultDataException
    // after a report under the tag.
    QCoro::Task<void> _load(OpenedFile opened, QString password, QString tag, std::uint64_t token);
    QCoro::Task<void> _changeMasterPassword(QString newPassword, bool registering);
    // Encrypts and writes the file. With a token, a lock that came during the encryption stops
    // it before the file is touched (VaultLockedException).
    QCoro::Task<void> _writeFile(QString json, QString password, QString backupLine,
                                 std::optional<std::uint64_t> token = std::nullopt);

    std::weak_ptr<DeviceEnvironment> _weakEnvironment;
    const PersoVaultPublicDescription _publicDescription;
    std::optional<RawPersoVaultContent> _rawContent;
    std::optional<QString> _masterPassword;
    bool _biometrySetupPending = false;
    std::optional<std::vector<TrustedContactCache>> _trustedContacts;
    std::optional<QString> _encryptedMasterPasswordBackup;
    // How many internet accounts use each password, keyed by a keyed digest of the password.
    QHash<QByteArray, int> _passwordOccurenceMap;
    std::shared_ptr<SecretBytes> _digestKey;
    std::shared_ptr<AsyncMutex> _fileLock;
    std::uint64_t _lockCount = 0;
    std::vector<Subscription> _ownListeners;
};

// The master password of a vault whose user chose none: the same on every installation, since
// pairing data and contact backups made on one device open with it on another. Never logged,
// never shown.
const QString& noPasswordValue();

}  // namespace kelvaro
