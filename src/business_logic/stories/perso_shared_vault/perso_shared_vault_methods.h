#pragma once
// What is done to one personal shared vault: events queued, element ids handed out, access
// levels read, recipients invited and removed, and the clean-up once it is gone. Owned by its
// shared vault, whose fields it works on.

#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/stories/access_policy.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class PersoSharedVaultOrchestrator;

class PersoSharedVaultMethods {
public:
    explicit PersoSharedVaultMethods(PersoSharedVaultOrchestrator& vault) : _vault(vault) {}
    PersoSharedVaultMethods(const PersoSharedVaultMethods&) = delete;
    PersoSharedVaultMethods& operator=(const PersoSharedVaultMethods&) = delete;

    // Appends to the queue. A name, a recipient addition or an ownership change needs an owner:
    // NotSharedVaultOwnerError otherwise, before anything is queued.
    void addEvent(KelvaroEvent event);
    // myRecipientIndex "_" device index "_" the raised counter; std::logic_error before the
    // load or when I am no recipient.
    QString nextSharedElementID();

    AccessLevel myAccessLevel() const;
    AccessLevel recipientAccessLevel(std::int64_t idx) const;

    // The contact becomes the next recipient: the addition is queued and saved, the contact gets
    // the shared vault's id and key, the server lets the contact in with the accepted events,
    // and a synchronisation uploads the addition. Owner only.
    QCoro::Task<void> inviteTrustedContactToShareVaultWithSync(QString contactRelationshipId, QString contactVaultId,
                                                               QString contactName, QString relationshipSecretKey);
    // Another recipient's removal needs an owner ("You must be owner to remove a recipient.");
    // my own is leaving.
    QCoro::Task<void> removeRecipientWithSync(std::int64_t idx);
    // The others on the server first, then me; owner only.
    QCoro::Task<void> removeAllRecipients();
    QCoro::Task<void> cleanUpForRemoval();

    // The server says the shared vault is gone for me: the holding vault drops it (queued and
    // forgotten at once, so that a state built before the next synchronisation of the holding
    // vault no longer shows what the user lost) and the local copy is cleaned up. index, syncID,
    // syncAuthCode and deviceIndex are the holding vault's; elId is the shared vault's id in it,
    // serverId its id on the server.
    static QCoro::Task<void> onSharedVaultRevoked(std::shared_ptr<DeviceEnvironment> environment, std::int64_t index,
                                                  QString elId, QString syncID, QString syncAuthCode,
                                                  std::int64_t deviceIndex, QString serverId);
    // When the local file exists: acknowledges the revocation, then deletes the file. Never
    // fails: failures are reported ("cleanUpRemovedSharedVault").
    static QCoro::Task<void> cleanUpRemovedSharedVault(std::shared_ptr<DeviceEnvironment> environment,
                                                       std::int64_t index, QString elId, QString syncID,
                                                       QString syncAuthCode, std::int64_t deviceIndex,
                                                       QString serverId);

private:
    // The load and the synchronisation number the ids this device makes.
    friend class PersoSharedVaultOrchestrator;
    friend class PersoSharedVaultSync;

    // The highest recipient index plus one; std::logic_error without any recipient.
    std::int64_t _nextRecipientIndex() const;
    // The shared-vault access policy, checked before anything changes or is sent.
    void _require(SharedVaultOperation operation, const char* message) const;
    // Lifts the element counter above every id this device already gave in the shared vault,
    // so that a lost or refilled file never hands out an id twice.
    void _raiseElementCounter();
    // "<my recipient index>_<device index>_", the start of the ids this device makes here.
    QString _ownElementPrefix() const;

    PersoSharedVaultOrchestrator& _vault;
};

}  // namespace kelvaro
