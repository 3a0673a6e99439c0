#pragma once
// What the pro vault needs of the orchestrator of one of its shared vaults
// (ProSharedVaultOrchestrator, shared/, which synchronises itself).

#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/stories/pro_vault/pro_pending_events_store.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kelvaro {

class KelvaroCryptographyV2;
class SecretBytes;
class ProVaultOrchestrator;
class SyncScope;

class ProSharedVaultOrchestratorInterface {
public:
    virtual ~ProSharedVaultOrchestratorInterface() = default;
    virtual std::int64_t id() const = 0;
    virtual QString name() const = 0;
    virtual AccessLevel accessLevel() const = 0;
    virtual const RawProSharedVaultContent& content() const = 0;
    // The shared vault's events not yet uploaded, oldest first.
    virtual std::vector<KelvaroEvent>& pendingEvents() = 0;
    // What the offline copy keeps of it.
    virtual ProSharedVaultRemoteData cachableData() const = 0;
    // Uploads its queue and takes the server's newer copy (inside the synchronisation lock).
    virtual QCoro::Task<void> launchSynchro(SyncScope* parent) = 0;
    // The content's counter plus one, advancing it: the id of a new element.
    virtual std::int64_t nextElementID() = 0;

    // --- the queue across a lock ---
    // The queue as it is saved at a lock: each event with the renumbering it follows.
    virtual std::vector<PendingProEvent> queueToSave();
    // Puts a saved queue in front of the queue of a freshly opened shared vault; its creations
    // take numbers above the content's counter, so they collide with nothing received since.
    virtual void restoreSavedQueue(std::vector<PendingProEvent> saved);
    // Shows the queued events in the content before they are uploaded (nothing by default).
    virtual void foldPendingEvents() {}
    // Takes back queued creations that must never be sent (a copy whose upload failed): each
    // element id inside the shared vault with the deletion that undoes it where it is shown.
    using Withdrawal = std::pair<QString, KelvaroEvent>;
    virtual void withdrawCreations(const std::vector<Withdrawal>& creations);
};

// The shared vault's secret key unsealed with the pro vault's sharing key pair;
// SharedVaultSecretKeyDecryptionError (with the id) when it does not unseal.
SecretBytes unsealProSharedVaultKey(const ProSharedVaultRemoteData& remote, const Base64KeyPair& sharingKeyPair);
// The content opened with the key; UnableToDecryptProSharedVaultException (id and name) when it
// does not open or does not read.
RawProSharedVaultContent openProSharedVaultContent(const QString& encryptedData, const SecretBytes& key,
                                                   std::int64_t id, const QString& name);

// Builds the orchestrator of a shared vault from the server's data and the pro vault's
// sharing key pair, for that pro vault. Fails with SharedVaultSecretKeyDecryptionError when the key does not
// unseal, UnableToDecryptProSharedVaultException when the content does not open with it.
using ProSharedVaultFactory = std::function<QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>>(
    ProSharedVaultRemoteData remote, Base64KeyPair sharingKeyPair, std::shared_ptr<ProVaultOrchestrator> owner)>;

// Opens ProSharedVaultOrchestrator, which synchronises itself through its pro vault.
ProSharedVaultFactory proSharedVaultFactory();

}  // namespace kelvaro
