#pragma once
// An in-memory personal server: personal vaults with their event logs, devices and
// synchronisation statuses; one-time transfers; trusted-contact relationships with their
// invitations, messages and data backups; personal shared vaults with their members; and the
// service answers (app versions, emergency message, pro and partner checks). It checks what the
// real server checks — the app version, a vault's auth code, revoked devices, relationship
// parties, shared-vault membership, transfer codes and expiry — and answers with the error
// values the clients map. Endpoints live under "api2/" and, for the older ones, "api/".

#include "support/fake_server.h"

#include "foundation/clock.h"
#include "foundation/date_time.h"

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kelvaro::testing {

class FakePersonalServer final : public FakeServer {
public:
    // The largest request body the servers take.
    static constexpr qsizetype kMaxRequestBodyBytes = 16 * 1024 * 1024;

    explicit FakePersonalServer(std::shared_ptr<const Clock> clock = sharedSystemClock());
    ~FakePersonalServer() override;
    FakePersonalServer(const FakePersonalServer&) = delete;
    FakePersonalServer& operator=(const FakePersonalServer&) = delete;

    FakeResponse handle(const FakeRequest& request) override;

    // --- test hooks ---
    // The clock that stamps events and dates (and expires) transfers and invitations.
    void setClock(std::shared_ptr<const Clock> clock);
    void setTransferLifetime(std::chrono::seconds lifetime);
    void setInvitationLifetime(std::chrono::seconds lifetime);
    // Bodies whose "appVersion" is lower get "deprecated_app" (the service calls excepted).
    void setMinimumAllowedAppVersion(const QString& version);
    void setMostRecentVersion(const QString& platform, std::optional<QString> version);
    void setAppVersionCheckInterval(double minutes);
    // None: no message.
    void setEmergencyMessage(std::optional<boost::json::object> message, std::int64_t checkFrequencyMinutes = 60);
    void registerProServer(const QString& url);
    void registerPartner(const QString& url);
    // The next `count` answers to an event upload (personal or shared) leave out their last
    // entry; the events are stored all the same.
    void shortenNextInsertedEventIdsMap(int count = 1);
    // The next fetch of a personal vault's events leaves out those indexes, as if they were
    // lost on the way; the server keeps them.
    void dropFromNextFetch(std::set<std::int64_t> eventIndexes);
    // The next fetch of a personal vault's events carries that text for the event; the server
    // keeps the event as it was.
    void damageInNextFetch(std::int64_t eventIndex, const QString& encryptedData);
    // The next request to that endpoint ("update-perso-vault-events") is handled, but its
    // answer never reaches the client.
    void dropNextAnswer(const QString& endpoint);
    // Forgets a stored event, as if the server had lost it; its index stays given out.
    void loseStoredEvent(const QString& vaultSyncId, std::int64_t eventIndex);
    // Replaces the stored text of an event, as if it had been damaged.
    void damageEvent(const QString& vaultSyncId, std::int64_t eventIndex, const QString& encryptedData);
    // Stores an event at the end of a vault's (or a shared vault's) log, as a device of another
    // maker would send it; gives its index.
    std::int64_t appendEvent(const QString& vaultSyncId, const QString& encryptedData);
    std::int64_t appendSharedVaultEvent(const QString& sharedVaultId, const QString& encryptedData);

    // --- what the server holds ---
    struct StoredEvent {
        std::int64_t eventIndex = 0;
        QString encryptedData;
        DateTime createdAt;
    };
    struct DeviceStatus {
        std::int64_t deviceIndex = 0;
        QString appVersion;
        std::int64_t lastEventIndex = -1;
        std::vector<std::int64_t> missingEventIds;
        DateTime createdAt;
        DateTime activeAt;
        bool revoked = false;
    };
    QStringList vaultIds() const;
    std::vector<StoredEvent> eventsOf(const QString& vaultSyncId) const;
    std::vector<DeviceStatus> devicesOf(const QString& vaultSyncId) const;
    std::vector<StoredEvent> sharedVaultEventsOf(const QString& sharedVaultId) const;
    // The member vault ids, in the order they joined.
    QStringList sharedVaultMembers(const QString& sharedVaultId) const;
    // Messages waiting for the vault on that relationship.
    QStringList pendingMessages(const QString& contactRelationshipId, const QString& vaultId) const;
    // The data backup that the vault holds for the other side of the relationship.
    std::optional<QString> dataBackupHeldBy(const QString& contactRelationshipId, const QString& vaultId) const;
    bool hasRelationship(const QString& contactRelationshipId) const;
    int transferCount() const;

    // --- what a restart keeps (the development server's state file) ---
    // The vaults, shared vaults, relationships, invitations and transfers, and the counter of
    // the ids it gives; not its settings nor the faults a test asked for.
    boost::json::object saveState() const;
    // Replaces what the server holds; JsonFormatError on a state it did not write.
    void loadState(const boost::json::object& state);

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace kelvaro::testing
