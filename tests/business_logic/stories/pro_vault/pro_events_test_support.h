/*
 * Lets tests put shared vaults on the fake server, change them through a pro vault and compare the
 * outcome as text. A shared vault's content travels as JSON encrypted with its own secret key, and
 * that key is sealed with the public key of each user who has access. Seeding returns the id and
 * the plain key, with which a test can later share the vault or read the server's copy. The
 * uploading factory has to be installed before the vault opens its shared vaults. From then on
 * events wait in a queue until a synchronisation uploads them.
 */
#pragma once
// What the element, folder and move tests of pro vaults share: shared vaults seeded on the
// fake pro server, a shared vault orchestrator that really uploads its queue (folded into its
// content, encrypted with its key) under the device's synchronisation lock, and short text
// forms of a vault's tree and queues.

#include "pro_vault_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/json_io.h"
#include "foundation/sync_lock.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <boost/json.hpp>

#include <QStringList>

// Lists read as lines in test failures.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << "\n  " << list.join(QStringLiteral("\n  ")).toStdString();
}

namespace kelvaro::testing {

inline QString contentText(const RawProSharedVaultContent& content) {
    return QString::fromStdString(boost::json::serialize(content.toJson()));
}

// The inverse of contentText. Going through both gives an independent copy of a content, which the
// upload below relies on.
inline RawProSharedVaultContent sharedContentFromText(const QString& text) {
    return RawProSharedVaultContent::fromJson(json::asObject(json::parse(text.toStdString())));
}

// A shared vault whose synchronisation uploads its queue to the pro server (no merge: a
// stamp the server finds outdated fails, as any other answer).
class UploadingSharedVault final : public ProSharedVaultOrchestratorInterface,
                                   public std::enable_shared_from_this<UploadingSharedVault> {
public:
    // The API is passed as a function and asked for at each upload, so this object does not hold
    // on to one API instance or to the pro vault behind it.
    UploadingSharedVault(ProSharedVaultRemoteData remote, QString keyBase64, RawProSharedVaultContent content,
                         std::function<std::shared_ptr<KelvaroProApi>()> api, std::shared_ptr<SyncLock> lock)
        : _remote(std::move(remote)),
          _key(std::move(keyBase64)),
          _content(std::move(content)),
          _api(std::move(api)),
          _lock(std::move(lock)) {}

    std::int64_t id() const override { return _remote.id; }
    QString name() const override { return _remote.name; }
    AccessLevel accessLevel() const override { return _remote.accessLevel; }
    // Shows the content as last opened or uploaded; events still in the queue are not folded in.
    const RawProSharedVaultContent& content() const override { return _content; }
    // Hands out the queue itself, so callers append to it directly, even while an upload is
    // waiting for the server.
    std::vector<KelvaroEvent>& pendingEvents() override { return _pending; }
    ProSharedVaultRemoteData cachableData() const override { return _remote; }
    std::int64_t nextElementID() override { return _content.nextElementID().toLongLong(); }
    QCoro::Task<void> launchSynchro(SyncScope* parent) override {
        // The local copy keeps the lock alive while the coroutine is suspended, and
        // shared_from_this does the same for the vault. The object must therefore be owned by a
        // shared_ptr, as the factory below ensures.
        auto lock = _lock;
        co_await lock->synchronized(parent, &UploadingSharedVault::_upload, shared_from_this());
    }

    // Counts every run under the lock, including those that find an empty queue and upload
    // nothing.
    int synchros = 0;

private:
    static QCoro::Task<void> _upload(SyncScope&, std::shared_ptr<UploadingSharedVault> self) {
        ++self->synchros;
        if (self->_pending.empty()) co_return;
        // Events are applied to a copy, so a failed upload leaves the content as it was and the
        // same events can be folded in again next time.
        RawProSharedVaultContent copy = sharedContentFromText(contentText(self->_content));
        // Fixed before the upload suspends. With 2 events queued now and a third added while the
        // server answers, only the first 2 are erased and the third waits for the next run.
        const std::size_t folded = self->_pending.size();
        for (const auto& event : self->_pending) copy.applyEvent(event);
        const KelvaroCryptographyV2 crypto(fastCryptographyParameters());
        const SecretBytes key = SecretBytes::fromBase64(self->_key);
        const QString encrypted = crypto.encryptWithSecretKey(contentText(copy), key);
        auto api = self->_api();
        // Sends the stamp of the copy this vault started from. If the call throws, none of the
        // lines below run, so stamp, content and queue still belong together.
        const QString stamp = co_await api->updateSharedVaultData(
            copy.getContentDetailsForServerView([](const QString& url) { return url; }), self->_remote.lastUpdatedAt,
            encrypted, self->_remote.id, VaultStats{});
        // The next upload must carry the new stamp, or the server would find it outdated.
        self->_remote.lastUpdatedAt = stamp;
        self->_remote.encryptedData = encrypted;
        self->_content = std::move(copy);
        self->_pending.erase(self->_pending.begin(), self->_pending.begin() + std::ptrdiff_t(folded));
    }

    ProSharedVaultRemoteData _remote;
    QString _key;
    RawProSharedVaultContent _content;
    std::vector<KelvaroEvent> _pending;
    std::function<std::shared_ptr<KelvaroProApi>()> _api;
    std::shared_ptr<SyncLock> _lock;
};

// The shared vaults that the vault opens from now on upload for real.
inline void useUploadingSharedVaults(ProDevice& device, const std::shared_ptr<ProVaultOrchestrator>& vault) {
    // Weak, because the device's services hold the factory and a strong pointer in it would keep
    // the vault alive for as long as they do.
    const std::weak_ptr<ProVaultOrchestrator> weak = vault;
    auto lock = device.device.env->syncLock;
    // The body contains no co_await. The captures live in the closure and not in the coroutine's
    // frame, so a suspension added before their last use would need the closure to outlive it.
    device.services()->sharedVaultFactory = [weak, lock](ProSharedVaultRemoteData remote, Base64KeyPair pair,
                                                         std::shared_ptr<ProVaultOrchestrator>)
        -> QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> {
        // Undoes the seeding in reverse: the user's private key opens the shared vault's key, and
        // that key opens the content.
        const QString key = KelvaroCryptographyV2::decryptWithPrivateKey(remote.encryptedKey, pair);
        const auto opened =
            KelvaroCryptographyV2::decryptWithSecretKey(remote.encryptedData, SecretBytes::fromBase64(key));
        if (!opened.value) throw std::runtime_error("a seeded shared vault does not open");
        auto api = [weak] {
            // Looked up again at each upload; a vault that no longer exists makes the
            // synchronisation fail with this error.
            auto vault = weak.lock();
            if (!vault) throw std::logic_error("the vault is gone");
            return vault->proApi();
        };
        co_return std::make_shared<UploadingSharedVault>(remote, key, sharedContentFromText(*opened.value),
                                                         std::move(api), lock);
    };
}

struct SeededSharedVault {
    std::int64_t id = 0;
    QString keyBase64;
};

// Creates a shared vault with that content on the server, as the vault's user would.
inline SeededSharedVault seedSharedVault(ProVaultOrchestrator& vault, const QString& name,
                                         const RawProSharedVaultContent& content) {
    const KelvaroCryptographyV2 crypto(fastCryptographyParameters());
    // Each seeded vault gets a key of its own. The server receives it only sealed for the user,
    // while the test keeps it in plain form in the result.
    const SecretBytes key = crypto.generateSecretKeyForEncryption();
    const QString data = crypto.encryptWithSecretKey(contentText(content), key);
    const QString sealed =
        KelvaroCryptographyV2::encryptWithPublicKey(key.toBase64(), vault.rawContent().sharingKeyPair.publicKey);
    const auto created = runTask(vault.proApi()->createProSharedVault(data, sealed, name));
    return {created.first, key.toBase64()};
}

// Gives another user of the company access to the shared vault.
inline void shareWith(ProVaultOrchestrator& owner, const SeededSharedVault& shared, const QString& email,
                      AccessLevel level) {
    const auto recipient = runTask(owner.proApi()->getRecipientPublicKey(email));
    // The content is not encrypted again: the same key is sealed a second time, now for the
    // recipient.
    const QString sealed = KelvaroCryptographyV2::encryptWithPublicKey(shared.keyBase64, recipient.publicKey);
    runTask(owner.proApi()->addRecipientToSharedVault(level, sealed, recipient.id, shared.id));
    runTask(owner.proApi()->updateRecipientsRightsOnSharedVault({recipient.id}, shared.id, level));
}

// What the server holds of a shared vault, opened with its key.
inline RawProSharedVaultContent serverContentOf(ProVaultOrchestrator& reader, const SeededSharedVault& shared) {
    // Fetched anew, so it shows what was really uploaded and not what an orchestrator holds. The
    // reader only supplies the API access; the key comes from the seed.
    const auto remote = runTask(reader.proApi()->getSharedVaultData(shared.id));
    const auto opened =
        KelvaroCryptographyV2::decryptWithSecretKey(remote.encryptedData, SecretBytes::fromBase64(shared.keyBase64));
    if (!opened.value) throw std::runtime_error("the shared vault does not open");
    return sharedContentFromText(*opened.value);
}

// "tag elId>parentID" (the parent when the kind has one).
inline QString briefOf(const KelvaroEvent& event) {
    // The tag is passed with its length, so it need not end in a null character.
    QString text = QString::fromLatin1(event.kindTag().data(), qsizetype(event.kindTag().size()));
    std::visit(
        [&text](const auto& e) {
            // Decided at compile time for each kind of event, so a kind without the field just
            // skips that part. A kind with elId 5_0 and parentID 0_0 gives "tag 5_0>0_0".
            if constexpr (requires { e.sharedVaultId; }) text += QLatin1Char(' ') + e.sharedVaultId;
            if constexpr (requires { e.elId; }) text += QLatin1Char(' ') + e.elId;
            if constexpr (requires { e.parentID; }) text += QLatin1Char('>') + e.parentID;
        },
        event.variant());
    return text;
}

inline QStringList briefsOf(const std::vector<KelvaroEvent>& events) {
    QStringList out;
    for (const auto& event : events) out << briefOf(event);
    return out;
}

// Keeps the order of the queue, unlike treeOf, so tests can also check the sequence of events.
inline QStringList pendingOf(const ProVaultOrchestrator& vault) {
    QStringList out;
    for (const auto& entry : vault.pendingEvents()) out << briefOf(entry.event);
    return out;
}

// The folders and credentials of the state, one sorted line each: "kind id name parent".
inline QStringList treeOf(const ProVaultStateUnlocked& state) {
    QStringList lines;
    for (const auto& f : state.folders) lines << "folder " + f->id + " " + f->name + " " + f->parentID;
    for (const auto& a : state.internetAccounts) lines << "account " + a->id + " " + a->name + " " + a->parentID;
    for (const auto& a : state.connectorAccounts) lines << "connector " + a->id + " " + a->name + " " + a->parentID;
    for (const auto& c : state.secureCodes) lines << "code " + c->id + " " + c->name + " " + c->parentID;
    // Cards and IBANs are listed without a parent, so their lines end with the title.
    for (const auto& c : state.creditCards) lines << "card " + c.id + " " + c.cardTitle;
    for (const auto& i : state.ibans) lines << "iban " + i.id + " " + i.ibanTitle;
    // Sorting makes the result independent of the order in the state, so two devices can be
    // compared directly.
    lines.sort();
    return lines;
}

inline QStringList treeOf(const ProVaultOrchestrator& vault) {
    const auto state = vault.unlockedState();
    // A vault without an unlocked state gives an empty list, the same as an open vault with no
    // elements; a test that must tell them apart has to check isUnlocked as well.
    return state ? treeOf(*state) : QStringList{};
}

}  // namespace kelvaro::testing
