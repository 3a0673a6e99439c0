#pragma once
// What the pro vault needs of the orchestrator of one of its shared vaults. The shared vaults'
// own operations (their synchronisation, recipients, element events) are built on this by
// their own family; until then a held shared vault (HeldProSharedVault) opens the server's
// data, shows its content and keeps its queue.

#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/sharing_key_pair.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class KelvaroCryptographyV2;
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
    // The content's element counter plus one, advancing it: the id of a new element.
    virtual std::int64_t nextElementID() = 0;
};

// Builds the orchestrator of a shared vault from the server's data and the pro vault's
// sharing key pair. Fails with SharedVaultSecretKeyDecryptionError when the key does not
// unseal, UnableToDecryptProSharedVaultException when the content does not open with it.
using ProSharedVaultFactory = std::function<QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>>(
    ProSharedVaultRemoteData remote, SharingKeyPair sharingKeyPair)>;

// A shared vault opened from the server's data, without operations of its own: its
// synchronisation does nothing.
class HeldProSharedVault final : public ProSharedVaultOrchestratorInterface {
public:
    static std::shared_ptr<HeldProSharedVault> fromRemoteData(const ProSharedVaultRemoteData& remote,
                                                              const SharingKeyPair& sharingKeyPair);

    std::int64_t id() const override { return _remote.id; }
    QString name() const override { return _remote.name; }
    AccessLevel accessLevel() const override { return _remote.accessLevel; }
    const RawProSharedVaultContent& content() const override { return _content; }
    std::vector<KelvaroEvent>& pendingEvents() override { return _pendingEvents; }
    ProSharedVaultRemoteData cachableData() const override { return _remote; }
    QCoro::Task<void> launchSynchro(SyncScope*) override { co_return; }
    std::int64_t nextElementID() override { return _content.nextElementID().toLongLong(); }

private:
    ProSharedVaultRemoteData _remote;
    RawProSharedVaultContent _content;
    std::vector<KelvaroEvent> _pendingEvents;
};

ProSharedVaultFactory heldProSharedVaultFactory();

}  // namespace kelvaro
