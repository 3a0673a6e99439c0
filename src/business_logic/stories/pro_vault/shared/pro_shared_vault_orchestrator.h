#pragma once
// One pro shared vault held by a pro vault: its identity, the user's access level, its
// decrypted content, its secret key and its own queue of local events. Its content is one
// ciphertext on the company's server, encrypted with the shared vault's own key.
//
// The queue is appended to outside the synchronisation lock (an event may arrive while an
// upload is in flight); only the events the uploaded copy holds leave it, and the events that
// arrived meanwhile follow a merge's renumbering.

#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/pro_vault/pro_shared_vault_slot.h"

#include <QHash>

#include <memory>

namespace kelvaro {

class ErrorReporter;
class KelvaroProApi;
class ProVaultOrchestrator;
class SyncLock;

class ProSharedVaultOrchestrator final : public ProSharedVaultOrchestratorInterface,
                                         public std::enable_shared_from_this<ProSharedVaultOrchestrator> {
public:
    // What the orchestrator needs of the device and of its pro vault.
    struct Context {
        std::shared_ptr<const KelvaroCryptographyV2> cryptography;
        std::weak_ptr<ProVaultOrchestrator> owner;
        // The device's: a failure reaches it even after the device is gone.
        std::shared_ptr<ErrorReporter> reporter;
    };

    ProSharedVaultOrchestrator(AccessLevel accessLevel, QString encryptedKey, QString lastUpdatedAt, QString name,
                               RawProSharedVaultContent content, std::int64_t id, SecretBytes secretKey,
                               Context context);

    // Opens the server's data with the pro vault's sharing key pair. A key that does not
    // unseal is reported to the context's reporter (tag "ProSharedVaultOrchestrator.fromRemoteData
    // secret key decryption") and fails with SharedVaultSecretKeyDecryptionError; a content that
    // does not open with it fails with UnableToDecryptProSharedVaultException.
    static std::shared_ptr<ProSharedVaultOrchestrator> fromRemoteData(const ProSharedVaultRemoteData& remote,
                                                                      const Base64KeyPair& sharingKeyPair,
                                                                      Context context);

    // fromRemoteData for that pro vault, reported to its device.
    static std::shared_ptr<ProSharedVaultOrchestrator> open(const ProSharedVaultRemoteData& remote,
                                                            const Base64KeyPair& sharingKeyPair,
                                                            const std::shared_ptr<ProVaultOrchestrator>& owner);
    static Context contextOf(const std::shared_ptr<ProVaultOrchestrator>& owner);

    // --- ProSharedVaultOrchestratorInterface ---
    std::int64_t id() const override { return _id; }
    QString name() const override { return _name; }
    AccessLevel accessLevel() const override { return _accessLevel; }
    const RawProSharedVaultContent& content() const override { return _content; }
    std::vector<KelvaroEvent>& pendingEvents() override { return _pendingEvents; }
    ProSharedVaultRemoteData cachableData() const override { return getCachableSharedVaultData(); }
    // The pro vault's synchronisation of this shared vault (content, offline copy, recipients).
    QCoro::Task<void> launchSynchro(SyncScope* parent) override;
    std::int64_t nextElementID() override;
    std::vector<PendingProEvent> queueToSave() override;
    void restoreSavedQueue(std::vector<PendingProEvent> saved) override;
    // Folds what was queued since the last fold, where the user's level allows editing.
    void foldPendingEvents() override;
    void withdrawCreations(const std::vector<Withdrawal>& creations) override;

    void setName(QString name) { _name = std::move(name); }
    void setAccessLevel(AccessLevel level) { _accessLevel = level; }
    const QString& lastUpdatedAt() const { return _lastUpdatedAt; }
    const QString& encryptedKey() const { return _encryptedKey; }
    // The secret key as base64, to seal it for a new recipient.
    QString secretKeyBase64() const { return _secretKey.toBase64(); }

    // The content encrypted afresh with the secret key (a new nonce each time).
    ProSharedVaultRemoteData getCachableSharedVaultData() const;

    // Uploads the queue folded into the content and takes the server's newer copy, replaying
    // the queue over it (inside the synchronisation lock). passwordOccurenceMap: how many
    // internet accounts of the pro vault as shown (its shared vaults included) use a password;
    // the uploaded figures count reuse from it. A failure leaves the content, the stamp and the
    // queue as they were.
    QCoro::Task<void> synchroniseSharedVault(SyncScope* parent, std::shared_ptr<SyncLock> lock,
                                             std::shared_ptr<KelvaroProApi> api, PasswordCount passwordOccurenceMap);

private:
    struct Steps;

    // The ids of the queued event at that place in the numbering of the held content.
    IdRemapTable _remapAt(std::size_t index) const;

    std::int64_t _id;
    QString _name;
    AccessLevel _accessLevel;
    QString _lastUpdatedAt;
    SecretBytes _secretKey;
    RawProSharedVaultContent _content;
    std::vector<KelvaroEvent> _pendingEvents;
    // Parallel to the queue's front: the renumbering of a merge that the events queued during
    // its upload must follow (missing entries: none).
    std::vector<IdRemapTable> _remaps;
    // How many of the queue's first events the content holds already.
    std::size_t _folded = 0;
    QString _encryptedKey;
    Context _context;
};

}  // namespace kelvaro
