/*
 * Answers the personal server's API from memory: vaults and their event logs, one-time transfers,
 * shared vaults, trusted contacts and a few service questions. handle looks the endpoint up in the
 * route table, checks the request and the app version, and calls the matching member of Impl,
 * which holds the state. Handlers first identify the caller, which also registers or refreshes its
 * device, and leave by throwing Reject when they refuse; handle turns that into the answer.
 * Personal and shared vaults use the same log code for fetching, uploading and device statuses.
 * Tests reach the same state through the public hooks, which can also queue faults, and saveState
 * and loadState carry the stored data over as JSON.
 */
#include "support/fake_personal_server.h"

#include "foundation/json_io.h"

#include <QMap>

#include <algorithm>
#include <map>
#include <set>

namespace kelvaro::testing {

namespace {

using Handler = FakeResponse (FakePersonalServer::Impl::*)(const json::object&);

// A refusal, thrown from deep inside a handler and turned into the answer.
struct Reject {
    FakeResponse response;
};

// For refusals that have an error value in the protocol; refuse serves those without one. As
// neither returns, a function with a result may end on the call, as checkIsPro and otherParty do.
[[noreturn]] void reject(int status, const char* error) {
    throw Reject{FakeResponse::json(status, json::object{{"error", error}})};
}

// A request the server cannot act on (unknown vault, wrong code, malformed body). The server
// has no error value of its own for these, so it answers a plain-text refusal that every
// reading rule of the client takes as a malformed answer, never as a success.
FakeResponse plainRefusal(int status) {
    FakeResponse response;
    response.status = status;
    switch (status) {
        case 401:
            response.body = QStringLiteral("Unauthorized");
            break;
        case 403:
            response.body = QStringLiteral("Forbidden");
            break;
        case 404:
            response.body = QStringLiteral("Not Found");
            break;
        case 405:
            response.body = QStringLiteral("Method Not Allowed");
            break;
        case 413:
            response.body = QStringLiteral("Payload Too Large");
            break;
        default:
            response.body = QStringLiteral("Bad Request");
            break;
    }
    response.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
    return response;
}

[[noreturn]] void refuse(int status) {
    throw Reject{plainRefusal(status)};
}

FakeResponse ok(const json::object& body = {}) {
    return FakeResponse::json(200, body);
}

json::value text(const QString& s) {
    return json::stringValue(s);
}

// "3.12.0" and the like, piece by piece; a piece that is not a number counts as 0.
bool isVersionLower(const QString& a, const QString& b) {
    const auto pa = a.split(QLatin1Char('.'));
    const auto pb = b.split(QLatin1Char('.'));
    // Runs over the longer of the two and counts absent pieces as 0, so "3.12" and "3.12.0" are
    // equal. Pieces compare as numbers: "3.9.0" is lower than "3.12.0" because 9 < 12, where a
    // text comparison would say the opposite.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i].toInt() : 0;
        const int y = i < pb.size() ? pb[i].toInt() : 0;
        if (x != y) return x < y;
    }
    return false;
}

// Applied both when a test registers an address and when a request asks about it, so that
// surrounding blanks and closing slashes make no difference: " host/a// " becomes "host/a".
QString cleanUrl(const QString& url) {
    QString t = url.trimmed();
    while (t.endsWith(QLatin1Char('/'))) t.chop(1);
    return t;
}

using StoredEvent = FakePersonalServer::StoredEvent;
using DeviceStatus = FakePersonalServer::DeviceStatus;

// An event log as the server keeps it for a personal or a shared vault: indexes from 0, and
// the synchronisation status of every device that reads it.
struct EventLog {
    std::map<std::int64_t, StoredEvent> events;
    // The next index to give out. It is kept apart from the size of the map because
    // loseStoredEvent leaves holes, and a lost event's index must not go to a new event.
    std::int64_t nextIndex = 0;
    std::map<QString, DeviceStatus> statuses;  // by device key
};

struct Vault {
    QString authCode;
    EventLog log;  // device keys: the device index
};

struct SharedVault {
    EventLog log;  // device keys: member vault id, "/", device index
    QStringList members;
    // Without a value for the vault's creator, who was let in by nobody. For the others it names
    // the relationship that getSharedVaultEvents checks on each fetch.
    std::map<QString, std::optional<QString>> joinedThrough;  // member to relationship id
    // Filled by removeRecipientFromSharedVault; an acknowledgement or a new invitation takes the
    // vault out again.
    std::set<QString> removed;                                // not yet acknowledged
};

struct Relationship {
    QString inviter;
    std::optional<QString> invitee;
    bool revoked = false;
    std::map<QString, QStringList> inbox;     // by recipient vault id; "" while the invitee is unknown
    std::map<QString, QString> backupHeldBy;  // holder vault id to the backup
};

struct Invitation {
    QString authCode;
    QString relationshipId;
    QString encryptedContactData;
    DateTime expiration;
};

struct Transfer {
    QString syncCode;
    QString syncType;
    QString data;
    DateTime expiration;
    // A collected transfer stays in the map with this flag, so that the sender can still ask for
    // its status and learn "COMPLETE".
    bool consumed = false;
};

json::object eventJson(const StoredEvent& e) {
    return {{"eventIndex", e.eventIndex},
            {"encryptedData", text(e.encryptedData)},
            {"createdAt", e.createdAt.toIsoString()}};
}

json::array intArray(const std::vector<std::int64_t>& values) {
    json::array out;
    for (const auto v : values) out.emplace_back(v);
    return out;
}

std::vector<std::int64_t> readIntList(const json::object& body, std::string_view key) {
    std::vector<std::int64_t> out;
    for (const auto& v : json::readArray(body, key)) out.push_back(json::asStrictInt(v, key));
    return out;
}

}  // namespace

// The server's whole state and its handlers. The counter and the maps of vaults, shared vaults,
// relationships, invitations and transfers are what saveState writes; the clock, the settings and
// the queued faults belong to the running test and are not saved. A new map or stored field
// therefore has to be added to both saveState and loadState.
struct FakePersonalServer::Impl {
    std::shared_ptr<const Clock> clock;
    std::chrono::seconds transferLifetime{15 * 60};
    std::chrono::seconds invitationLifetime{7 * 24 * 3600};
    QString minimumVersion = QStringLiteral("0.0.0");
    // A platform without a value is still listed in the answer, with null as its version.
    QMap<QString, std::optional<QString>> mostRecent;
    double checkInterval = 360;
    std::optional<json::object> emergencyMessage;
    std::int64_t emergencyFrequency = 60;
    QStringList proServers;
    QStringList partners;
    // How many uploads are still to be answered with one entry too few; see upload.
    int shortenCount = 0;
    struct FetchFault {
        std::set<std::int64_t> dropped;
        std::map<std::int64_t, QString> damaged;
    };
    std::optional<FetchFault> fetchFault;  // of the next fetch of a personal vault's events
    std::set<QString> droppedAnswers;      // endpoints whose next answer is lost

    std::map<QString, Vault> vaults;
    std::map<QString, SharedVault> sharedVaults;
    std::map<QString, Relationship> relationships;
    std::map<QString, Invitation> invitations;
    std::map<QString, Transfer> transfers;
    // One counter for ids of every kind, so no number is used twice: "vault1" may be followed by
    // "shared2" and "tr000003".
    int counter = 0;
    // Set by handle before the handler runs; touch copies it into the status of the calling
    // device.
    QString appVersion;  // of the request being handled

    DateTime now() const { return clock->now().toUtc(); }
    // Ids never hold "-": transfer and invitation codes are joined with it.
    QString newId(const char* prefix) { return QLatin1String(prefix) + QString::number(++counter); }
    // An id that becomes the first part of a code people type: eight characters, as the form of
    // such codes requires.
    QString newCodeId(const char* prefix) {
        // The number is padded to five digits: "inv" with counter 12 gives "inv00012". Five is a
        // minimum width, so the length of eight holds for three-letter prefixes and counters up to
        // 99999.
        return QLatin1String(prefix) + QStringLiteral("%1").arg(++counter, 5, 10, QLatin1Char('0'));
    }

    // --- callers ---

    DeviceStatus& touch(EventLog& log, const QString& key, std::int64_t deviceIndex) {
        // A device has no registration call of its own: the first request that names its index
        // creates the status here. The reference returned points into a std::map, so later
        // insertions leave it valid.
        auto it = log.statuses.find(key);
        if (it == log.statuses.end()) {
            DeviceStatus status;
            status.deviceIndex = deviceIndex;
            status.createdAt = now();
            it = log.statuses.emplace(key, status).first;
        }
        // Tested before the two updates, so a revoked device's version and last activity stay as
        // they were when it was revoked.
        if (it->second.revoked) reject(403, "device_revoked");
        it->second.appVersion = appVersion;
        it->second.activeAt = now();
        return it->second;
    }

    Vault& vaultOf(const json::object& body, std::string_view idKey, std::string_view codeKey) {
        // The field names are parameters because the endpoints differ: some send "vaultSyncId"
        // with "syncAuthCode", others "vaultId" with "vaultAuthCode". An unknown vault and a wrong
        // code get the same 401.
        const auto it = vaults.find(json::readString(body, idKey));
        if (it == vaults.end() || it->second.authCode != json::readString(body, codeKey)) refuse(401);
        return it->second;
    }

    struct Caller {
        QString vaultId;
        // Points into vaults. Map nodes stay in place on insertion and no handler erases a vault,
        // so it holds for the whole request.
        Vault* vault;
        std::int64_t deviceIndex;
    };
    // A personal vault's device, checked: the vault's auth code, and the device not revoked.
    Caller callerOf(const json::object& body, std::string_view idKey = "vaultId",
                    std::string_view codeKey = "vaultAuthCode") {
        Vault& vault = vaultOf(body, idKey, codeKey);
        const auto deviceIndex = json::readStrictInt(body, "deviceIndex");
        // Needed even where the handler ignores the device: fetch and setStatus look its status up
        // with at(), which throws if the key is absent.
        touch(vault.log, QString::number(deviceIndex), deviceIndex);
        return {json::readString(body, idKey), &vault, deviceIndex};
    }

    // --- event logs ---

    static json::object fetch(EventLog& log, const QString& deviceKey, std::int64_t lastEventIndex) {
        // The device must have been through touch already, by callerOf or memberOf. Its reported
        // gaps come from the last status update, not from this request.
        const auto& own = log.statuses.at(deviceKey).missingEventIds;
        json::array events;
        // Sends what is newer than the caller's last index plus what it reported missing. With
        // events 0 to 6, a last index of 4 and a reported gap at 2, it sends 2, 5 and 6, in index
        // order. An index that is no longer stored is simply left out.
        for (const auto& [index, event] : log.events)
            if (index > lastEventIndex || std::find(own.begin(), own.end(), index) != own.end())
                events.push_back(eventJson(event));
        // Tells the caller which events it could send again for others. The set joins the lists
        // without duplicates: gaps {2, 3} and {3, 5} give 2, 3, 5. Revoked devices are skipped, as
        // they can no longer fetch anything.
        std::set<std::int64_t> othersMissing;
        for (const auto& [key, status] : log.statuses)
            if (key != deviceKey && !status.revoked)
                othersMissing.insert(status.missingEventIds.begin(), status.missingEventIds.end());
        return {{"events", std::move(events)},
                {"otherDevicesMissingEventIds", intArray({othersMissing.begin(), othersMissing.end()})}};
    }

    json::object upload(EventLog& log, const json::object& body) {
        // Everything is read before anything is stored.
        std::vector<std::pair<std::int64_t, QString>> queue;
        // Temporary ids become the keys of the answer's map. Two equal ones would leave one new
        // event without its index, so the request is refused while the log is still untouched.
        std::set<std::int64_t> tempIds;
        for (const auto& item : json::readArray(body, "encryptedEventsQueue")) {
            const auto& o = json::asObject(item, "encryptedEventsQueue");
            queue.emplace_back(json::readStrictInt(o, "tempId"), json::readString(o, "encryptedData"));
            if (!tempIds.insert(queue.back().first).second) refuse(400);
        }
        std::vector<std::pair<std::int64_t, QString>> missing;
        for (const auto& item : json::readArray(body, "encryptedMissingEvents")) {
            const auto& o = json::asObject(item, "encryptedMissingEvents");
            missing.emplace_back(json::readStrictInt(o, "eventIndex"), json::readString(o, "encryptedData"));
        }
        json::object inserted;
        // Indexes are given in queue order. With nextIndex 7 and temporary ids 1 and 2, the events
        // are stored at 7 and 8 and the answer maps "1" to 7 and "2" to 8.
        for (const auto& [tempId, data] : queue) {
            const auto index = log.nextIndex++;
            log.events[index] = {index, data, now()};
            inserted[std::to_string(tempId)] = index;
        }
        // A copy sent again goes only where some device reported the index missing: it fills a
        // hole, or replaces a stored copy that device could not read. Nothing else is overwritten.
        std::set<std::int64_t> reportedMissing;
        // Includes the caller's own reports, so a device may also fill a gap it reported itself.
        // Reports of revoked devices do not count.
        for (const auto& [key, status] : log.statuses)
            if (!status.revoked) reportedMissing.insert(status.missingEventIds.begin(), status.missingEventIds.end());
        for (const auto& [index, data] : missing) {
            // An unfit copy is skipped without an error, and the other copies of the same request
            // are still stored. The upper bound keeps a copy from taking an index that has not
            // been given out yet.
            if (index < 0 || index >= log.nextIndex || !reportedMissing.contains(index)) continue;
            const auto stored = log.events.find(index);
            // A replaced event keeps its creation time; one that fills a hole gets the present
            // time, since the first one was lost with it.
            log.events[index] = {index, data, stored == log.events.end() ? now() : stored->second.createdAt};
        }
        // A fault that tests ask for: the events are all stored, but the last queued one is
        // missing from the answer. An upload without new events does not use up the count.
        if (shortenCount > 0 && !inserted.empty()) {
            --shortenCount;
            inserted.erase(std::prev(inserted.end()));
        }
        return {{"insertedEventIdsMap", std::move(inserted)}};
    }

    static void setStatus(EventLog& log, const QString& deviceKey, const json::object& body) {
        auto& status = log.statuses.at(deviceKey);
        // Both values replace the earlier ones. A device that has recovered a missing event
        // therefore reports a shorter list, and the index is no longer offered to others as
        // missing.
        status.lastEventIndex = json::readStrictInt(body, "lastEventIndex");
        status.missingEventIds = readIntList(body, "missingEventIds");
    }

    // --- personal vaults ---

    FakeResponse createPersoVault(const json::object& body) {
        const QString code = json::readString(body, "syncAuthCode");
        if (code.isEmpty()) refuse(400);
        // No device is known yet: the creating device gets its status with its first request that
        // passes callerOf.
        const QString id = newId("vault");
        vaults[id].authCode = code;
        return ok({{"vaultSyncId", text(id)}});
    }

    FakeResponse getPersoVaultEvents(const json::object& body) {
        const auto caller = callerOf(body, "vaultSyncId", "syncAuthCode");
        auto answer =
            fetch(caller.vault->log, QString::number(caller.deviceIndex), json::readStrictInt(body, "lastEventIndex"));
        // Faults are applied to the answer only, after the fetch, so the log keeps the good copies
        // and a later fetch delivers them.
        if (fetchFault) {
            auto& events = answer["events"].as_array();
            json::array kept;
            for (auto& event : events) {
                const auto index = event.as_object().at("eventIndex").as_int64();
                // Dropping wins over damaging if a test asked for both on the same index.
                if (fetchFault->dropped.contains(index)) continue;
                if (const auto damaged = fetchFault->damaged.find(index); damaged != fetchFault->damaged.end())
                    event.as_object()["encryptedData"] = text(damaged->second);
                kept.push_back(event);
            }
            events = std::move(kept);
            // One fetch uses up the whole fault, even when none of the named indexes was among its
            // events.
            fetchFault.reset();
        }
        return ok(answer);
    }

    FakeResponse updatePersoVaultEvents(const json::object& body) {
        const auto caller = callerOf(body, "vaultSyncId", "syncAuthCode");
        return ok(upload(caller.vault->log, body));
    }

    FakeResponse getDeviceSyncStatuses(const json::object& body) {
        const auto caller = callerOf(body, "vaultSyncId", "syncAuthCode");
        json::array devices;
        // The caller is in the list too, since callerOf has just refreshed it. Keys are texts, so
        // the order is that of text: device 10 comes before device 2.
        for (const auto& [key, s] : caller.vault->log.statuses) {
            if (s.revoked) continue;
            devices.push_back(json::object{{"deviceIndex", s.deviceIndex},
                                           {"appVersion", text(s.appVersion)},
                                           {"lastEventIndex", s.lastEventIndex},
                                           {"missingEventIndices", intArray(s.missingEventIds)},
                                           {"createdAt", s.createdAt.toIsoString()},
                                           {"activeAt", s.activeAt.toIsoString()}});
        }
        return ok({{"devices", std::move(devices)}});
    }

    FakeResponse updateDeviceSyncStatus(const json::object& body) {
        const auto caller = callerOf(body, "vaultSyncId", "syncAuthCode");
        setStatus(caller.vault->log, QString::number(caller.deviceIndex), body);
        return FakeResponse::empty(200);
    }

    FakeResponse getAllPersoVaultEvents(const json::object& body) {
        // Uses the vault's code alone: the body needs no device index, and no device status is
        // created or refreshed.
        Vault& vault = vaultOf(body, "vaultSyncId", "syncAuthCode");
        json::array events;
        for (const auto& [index, event] : vault.log.events) events.push_back(eventJson(event));
        return ok({{"allEvents", std::move(events)}});
    }

    FakeResponse revokeDevice(const json::object& body) {
        const auto caller = callerOf(body, "vaultId", "syncAuthCode");
        const auto target = json::readStrictInt(body, "deviceToRevokeIndex");
        auto& statuses = caller.vault->log.statuses;
        // The target may never have called. It then gets a status here just to carry the flag, so
        // that its first request is already refused by touch.
        auto it = statuses.find(QString::number(target));
        if (it == statuses.end()) {
            DeviceStatus status;
            status.deviceIndex = target;
            status.createdAt = now();
            it = statuses.emplace(QString::number(target), status).first;
        }
        it->second.revoked = true;
        return ok();
    }

    // --- one-time transfers ---

    FakeResponse sendOneTimeSync(const json::object& body) {
        // A vault not yet registered sends without its id.
        if (json::has(body, "vaultSyncId")) callerOf(body, "vaultSyncId", "vaultAuthCode");
        // The type is checked before the counter moves, so a refused request uses up no id.
        const QString type = json::readString(body, "syncType");
        if (type != QLatin1String("DATA_RECOVERY") && type != QLatin1String("PASSWORD_RECOVERY") &&
            type != QLatin1String("NEW_DEVICE"))
            refuse(400);
        // As the real server's: 8 letters and digits, the first group of the code a user types.
        const QString id = QStringLiteral("tr%1").arg(++counter, 6, 10, QLatin1Char('0'));
        // Fixed now: a later change of the lifetime leaves this transfer's end as it is.
        const DateTime expiration = now().addSeconds(transferLifetime.count());
        transfers[id] = {json::readString(body, "syncCode"), type, json::readString(body, "encryptedData"), expiration};
        return FakeResponse::json(201,
                                  json::object{{"syncId", text(id)}, {"expirationDate", expiration.toIsoString()}});
    }

    // The transfer that the id and code name; the kind is not part of the check.
    Transfer& transferOf(const json::object& body) {
        // Unknown id and wrong code are told apart here, 404 against 403, unlike the single 401
        // for vaults.
        const auto it = transfers.find(json::readString(body, "syncId"));
        if (it == transfers.end()) reject(404, "bad_sync_id");
        if (it->second.syncCode != json::readString(body, "syncCode")) reject(403, "bad_sync_code");
        return it->second;
    }

    FakeResponse getOneTimeSyncData(const json::object& body) {
        // A transfer of another kind is answered as if the id did not exist, before the code is
        // looked at. transferOf then finds the same entry again and checks the code.
        const auto it = transfers.find(json::readString(body, "syncId"));
        if (it == transfers.end() || it->second.syncType != json::readString(body, "syncType"))
            reject(404, "bad_sync_id");
        Transfer& transfer = transferOf(body);
        // Expiry is tested first, so a transfer that was collected and has since expired answers
        // "expired" here, while getOneTimeSyncStatus still calls it "COMPLETE".
        if (now().isAfter(transfer.expiration)) reject(410, "expired");
        if (transfer.consumed) reject(410, "already_consumed");
        // Set after all the checks: an attempt with a wrong code or kind does not use the transfer
        // up.
        transfer.consumed = true;
        return ok({{"data", text(transfer.data)}});
    }

    FakeResponse getOneTimeSyncStatus(const json::object& body) {
        const Transfer& transfer = transferOf(body);
        // Collection is tested before expiry, so a transfer collected in time does not turn into
        // "EXPIRED" later.
        const char* status = transfer.consumed                    ? "COMPLETE"
                             : now().isAfter(transfer.expiration) ? "EXPIRED"
                                                                  : "PENDING";
        return ok({{"syncStatus", status}});
    }

    FakeResponse cancelOneTimeSync(const json::object& body) {
        // Called for its checks alone; it throws if the id or the code is wrong. After the
        // erasure, further questions about this id get "bad_sync_id".
        transferOf(body);
        transfers.erase(json::readString(body, "syncId"));
        return FakeResponse::empty(200);
    }

    // --- service answers ---

    FakeResponse checkIsPro(const json::object& body) {
        if (proServers.contains(cleanUrl(json::readString(body, "proUrl")))) return FakeResponse::empty(204);
        reject(403, "unregistered_pro");
    }

    FakeResponse checkPartner(const json::object& body) {
        // The value is not used, but reading it makes a request without it a malformed one,
        // answered 400.
        json::readString(body, "baseVersion");
        if (partners.contains(cleanUrl(json::readString(body, "dataReceiverUrl")))) return FakeResponse::empty(204);
        // Unlike the 404 of an unknown endpoint, which is plain text, this one has a JSON body.
        return FakeResponse::json(404, json::object{});
    }

    FakeResponse getAppVersions(const json::object&) {
        json::object platforms;
        for (auto it = mostRecent.cbegin(); it != mostRecent.cend(); ++it)
            platforms[it.key().toStdString()] = it.value() ? text(*it.value()) : json::value(nullptr);
        return ok({{"minimumAllowedAppVersion", text(minimumVersion)},
                   {"mostRecentVersionByPlatform", std::move(platforms)},
                   {"appVersionCheckIntervalInMinutes", checkInterval}});
    }

    FakeResponse getEmergencyMessage(const json::object&) {
        // Both branches are made json::value, because the conditional operator needs one common
        // type for an object and null.
        return ok({{"emergencyMessage", emergencyMessage ? json::value(*emergencyMessage) : json::value(nullptr)},
                   {"emergencyMessageCheckFrequencyMinutes", emergencyFrequency}});
    }

    // --- personal shared vaults ---

    struct Member {
        SharedVault* shared;
        QString deviceKey;
        QString vaultId;
    };
    // The caller's device in a shared vault it belongs to.
    Member memberOf(const json::object& body) {
        // The checks go from the outside in: the device in its own vault, the shared vault's
        // existence, the membership, then the device in the shared log. A device revoked in its
        // personal vault thus gets no further than the first.
        const auto caller = callerOf(body);
        const auto it = sharedVaults.find(json::readString(body, "sharedVaultId"));
        if (it == sharedVaults.end()) reject(404, "shared_vault_missing_error");
        if (!it->second.members.contains(caller.vaultId)) reject(403, "shared_vault_access_revoked");
        // Device indexes repeat from one vault to the next, so the shared log puts the member's id
        // in front: device 0 of "vault1" is "vault1/0" and does not meet "vault2/0".
        const QString key = caller.vaultId + QLatin1Char('/') + QString::number(caller.deviceIndex);
        touch(it->second.log, key, caller.deviceIndex);
        return {&it->second, key, caller.vaultId};
    }

    FakeResponse createSharedVault(const json::object& body) {
        const auto caller = callerOf(body);
        const QString id = newId("shared");
        auto& shared = sharedVaults[id];
        shared.members.append(caller.vaultId);
        // Stored without a relationship, so the creator's fetches skip the check for a revoked
        // one.
        shared.joinedThrough[caller.vaultId] = std::nullopt;
        return ok({{"sharedVaultId", text(id)}});
    }

    FakeResponse getSharedVaultEvents(const json::object& body) {
        const auto member = memberOf(body);
        // A member let in by a contact who has since revoked the relationship.
        if (const auto& through = member.shared->joinedThrough[member.vaultId]) {
            // A relationship that was cleaned up is gone from the map and counts as revoked. The
            // vault remains a member, so a new invitation through a live relationship lets it
            // fetch again.
            const auto rel = relationships.find(*through);
            if (rel == relationships.end() || rel->second.revoked) reject(403, "revoked");
        }
        return ok(fetch(member.shared->log, member.deviceKey, json::readStrictInt(body, "lastSharedEventIndex")));
    }

    FakeResponse updateSharedVaultEvents(const json::object& body) {
        const auto member = memberOf(body);
        return ok(upload(member.shared->log, body));
    }

    FakeResponse updateSharedVaultDeviceSyncStatus(const json::object& body) {
        const auto member = memberOf(body);
        setStatus(member.shared->log, member.deviceKey, body);
        return ok();
    }

    FakeResponse acknowledgeSharedVaultRevocation(const json::object& body) {
        // Uses callerOf and not memberOf, which would refuse the very vaults this call is for:
        // they are no longer members.
        const auto caller = callerOf(body);
        const auto it = sharedVaults.find(json::readString(body, "sharedVaultId"));
        // An unknown shared vault, or one with nothing to acknowledge, is answered like a success,
        // so the call can be repeated.
        if (it != sharedVaults.end()) it->second.removed.erase(caller.vaultId);
        return ok();
    }

    FakeResponse inviteContactToSharedVault(const json::object& body) {
        const auto member = memberOf(body);
        const QString relationshipId = json::readString(body, "contactRelationshipId");
        const auto rel = relationships.find(relationshipId);
        if (rel == relationships.end() || rel->second.revoked) reject(403, "contact_relationship_revoked");
        // Refuses with 403 if the caller is not party to the relationship. Empty means that nobody
        // has accepted the invitation yet, so there is no vault to add.
        const QString contact = otherParty(rel->second, member.vaultId);
        if (contact.isEmpty()) reject(403, "pending_invitation");
        for (const auto& item : json::readArray(body, "allVaultEvents")) {
            const auto& o = json::asObject(item, "allVaultEvents");
            const auto index = json::readStrictInt(o, "eventIndex");
            const QString data = json::readString(o, "encryptedData");
            // The events sent along only fill indexes the log does not hold; a stored event is
            // never replaced here.
            if (index >= 0 && !member.shared->log.events.contains(index)) {
                member.shared->log.events[index] = {index, data, now()};
                // Keeps the next index above everything stored: with nextIndex 3 and a copy at
                // index 5 it becomes 6, so that a later upload cannot overwrite that copy.
                member.shared->log.nextIndex = std::max(member.shared->log.nextIndex, index + 1);
            }
        }
        if (!member.shared->members.contains(contact)) member.shared->members.append(contact);
        // Overwrites an earlier entry, which is how a contact whose first relationship was revoked
        // regains access through another one.
        member.shared->joinedThrough[contact] = relationshipId;
        member.shared->removed.erase(contact);
        return ok();
    }

    FakeResponse removeRecipientFromSharedVault(const json::object& body) {
        const auto member = memberOf(body);
        const QString recipient = json::readString(body, "recipientVaultId");
        // The count of removed entries tells whether the vault was a member. For any other id
        // nothing is recorded and the answer is still a success.
        if (member.shared->members.removeAll(recipient) > 0) {
            member.shared->removed.insert(recipient);
            member.shared->joinedThrough.erase(recipient);
        }
        return ok();
    }

    // --- trusted contacts ---

    // The other side of a relationship the vault is party to; "" while the invitee is unknown.
    static QString otherParty(const Relationship& rel, const QString& vaultId) {
        // Also serves as the check that the vault is a party at all: any other vault ends in the
        // refusal below. Some callers want just that and ignore the result.
        if (rel.inviter == vaultId) return rel.invitee.value_or(QString());
        if (rel.invitee == vaultId) return rel.inviter;
        refuse(403);
    }

    struct Party {
        Relationship* rel;
        QString vaultId;
        QString other;
    };
    // A relationship of the caller that is neither revoked nor gone; pending ones refused on request.
    Party partyOf(const json::object& body, bool refusePending) {
        const auto caller = callerOf(body);
        const auto it = relationships.find(json::readString(body, "contactRelationshipId"));
        if (it == relationships.end() || it->second.revoked) reject(403, "revoked");
        // Empty for an inviter whose invitation is still open. Handlers that need the contact's
        // vault pass refusePending; those that work before the acceptance, such as sending a
        // message, do not and may see an empty other.
        const QString other = otherParty(it->second, caller.vaultId);
        if (refusePending && other.isEmpty()) reject(403, "pending_invitation");
        return {&it->second, caller.vaultId, other};
    }

    FakeResponse createTrustedContactRelationship(const json::object& body) {
        const auto caller = callerOf(body);
        const QString id = newId("relationship");
        relationships[id].inviter = caller.vaultId;
        return ok({{"contactRelationshipId", text(id)}});
    }

    FakeResponse generateContactInvitation(const json::object& body) {
        const auto party = partyOf(body, false);
        // Only the inviter may do this, and only until someone has accepted. Several invitations
        // to one relationship may be open at once, since a new one leaves the earlier ones in
        // place.
        if (party.rel->inviter != party.vaultId || party.rel->invitee) refuse(403);
        const QString id = newCodeId("inv");
        const DateTime expiration = now().addSeconds(invitationLifetime.count());
        invitations[id] = {json::readString(body, "invitationAuthCode"),
                           json::readString(body, "contactRelationshipId"),
                           json::readString(body, "encryptedContactData"), expiration};
        return ok({{"invitationId", text(id)}, {"expirationDate", expiration.toIsoString()}});
    }

    FakeResponse getContactInvitationData(const json::object& body) {
        const auto caller = callerOf(body);
        const auto it = invitations.find(json::readString(body, "invitationId"));
        // An unknown id, a wrong code and an expired invitation all get the same answer, so the
        // client cannot tell them apart.
        if (it == invitations.end() || it->second.authCode != json::readString(body, "invitationAuthCode") ||
            now().isAfter(it->second.expiration))
            reject(403, "bad_sync_id");
        const auto rel = relationships.find(it->second.relationshipId);
        if (rel == relationships.end() || rel->second.revoked) reject(403, "bad_sync_id");
        if (rel->second.inviter == caller.vaultId) reject(403, "cannot_self_accept_invitation");
        // The vault that accepted may fetch the data again, for instance after a lost answer; a
        // different vault is refused.
        if (rel->second.invitee && *rel->second.invitee != caller.vaultId) reject(403, "bad_sync_id");
        // Fetching the data is the acceptance: from here on partyOf gives each side the other's
        // vault id.
        rel->second.invitee = caller.vaultId;
        // Messages sent before the acceptance wait for the invitee.
        if (auto early = rel->second.inbox.extract(QString())) rel->second.inbox[caller.vaultId] += early.mapped();
        return ok({{"encryptedContactData", text(it->second.encryptedContactData)}});
    }

    FakeResponse getContactVaultId(const json::object& body) {
        const auto party = partyOf(body, true);
        return ok({{"contactVaultId", text(party.other)}});
    }

    FakeResponse cleanUpContactRelationship(const json::object& body) {
        const auto caller = callerOf(body);
        const QString id = json::readString(body, "contactRelationshipId");
        if (const auto it = relationships.find(id); it != relationships.end()) {
            // Called for its refusal of strangers; the result is not needed. An id that is not in
            // the map skips this and is answered as done, so a repeated clean-up succeeds.
            otherParty(it->second, caller.vaultId);
            relationships.erase(it);
        }
        return ok();
    }

    FakeResponse revokeContactRelationship(const json::object& body) {
        const auto caller = callerOf(body);
        if (const auto it = relationships.find(json::readString(body, "contactRelationshipId"));
            it != relationships.end()) {
            otherParty(it->second, caller.vaultId);
            // The entry stays, unlike after a clean-up, so later calls through partyOf find it and
            // answer "revoked".
            it->second.revoked = true;
        }
        return ok();
    }

    FakeResponse sendMessageToTrustedContact(const json::object& body) {
        const auto party = partyOf(body, false);
        // While the invitee is unknown, other is empty and the message waits under that key;
        // getContactInvitationData moves it to the invitee's own inbox on acceptance.
        party.rel->inbox[party.other].append(json::readString(body, "encryptedMessage"));
        return ok();
    }

    FakeResponse getContactMessages(const json::object& body) {
        const auto party = partyOf(body, true);
        json::array messages;
        // Reading leaves the messages in place. They go when the recipient calls
        // cleanUpContactMessages, so a lost answer loses no message.
        for (const auto& m : party.rel->inbox[party.vaultId]) messages.push_back(text(m));
        return ok({{"messages", std::move(messages)}});
    }

    FakeResponse cleanUpContactMessages(const json::object& body) {
        const auto party = partyOf(body, false);
        // Empties the caller's own inbox; messages it sent to the contact stay for the contact.
        party.rel->inbox.erase(party.vaultId);
        return ok();
    }

    FakeResponse entrustContactWithDataBackups(const json::object& body) {
        const auto party = partyOf(body, true);
        // Filed under the contact, who holds it, not under the owner. Each side can hold one
        // backup for the other, and a new one replaces the last.
        party.rel->backupHeldBy[party.other] = json::readString(body, "encryptedDeviceBackups");
        return ok();
    }

    FakeResponse getContactDataBackups(const json::object& body) {
        const auto party = partyOf(body, true);
        // The caller asks for what it holds itself, which is the contact's backup; null says that
        // it holds none.
        const auto it = party.rel->backupHeldBy.find(party.vaultId);
        return ok({{"backups", it == party.rel->backupHeldBy.end() ? json::value(nullptr) : text(it->second)}});
    }

    FakeResponse stopTrustingContactWithDataBackups(const json::object& body) {
        const auto party = partyOf(body, true);
        party.rel->backupHeldBy.erase(party.other);
        return ok();
    }
};

namespace {

struct Route {
    Handler handler;
    bool serviceCall = false;  // answered whatever the app version
};

// Endpoints must match in full, prefix included: one-time transfers are sent under "api2/" but
// collected, queried and cancelled under "api/". The table is built on the first call and shared
// by all servers afterwards. A handler takes part only once it is listed here.
const QMap<QString, Route>& routes() {
    using I = FakePersonalServer::Impl;
    static const QMap<QString, Route> table{
        {"api2/create-perso-vault", {&I::createPersoVault}},
        {"api2/get-perso-vault-events", {&I::getPersoVaultEvents}},
        {"api2/update-perso-vault-events", {&I::updatePersoVaultEvents}},
        {"api2/get-device-sync-statuses", {&I::getDeviceSyncStatuses}},
        {"api2/update-device-sync-status", {&I::updateDeviceSyncStatus}},
        {"api2/get-all-perso-vault-events", {&I::getAllPersoVaultEvents}},
        {"api2/revoke-device", {&I::revokeDevice}},
        {"api2/sendEncryptedDataForOneTimeSync", {&I::sendOneTimeSync}},
        {"api/getEncryptedDataForOneTimeSync", {&I::getOneTimeSyncData}},
        {"api/getOneTimeSyncStatus", {&I::getOneTimeSyncStatus}},
        {"api/cancelOneTimeSync", {&I::cancelOneTimeSync}},
        {"api/checkIsPro", {&I::checkIsPro, true}},
        {"api/checkPartner", {&I::checkPartner, true}},
        {"api2/get-app-versions", {&I::getAppVersions, true}},
        {"api2/get-emergency-message", {&I::getEmergencyMessage, true}},
        {"api2/create-shared-vault", {&I::createSharedVault}},
        {"api2/get-shared-vault-events", {&I::getSharedVaultEvents}},
        {"api2/update-shared-vault-events", {&I::updateSharedVaultEvents}},
        {"api2/update-shared-vault-device-sync-status", {&I::updateSharedVaultDeviceSyncStatus}},
        {"api2/acknowledge-shared-vault-revocation", {&I::acknowledgeSharedVaultRevocation}},
        {"api2/invite-contact-to-shared-vault", {&I::inviteContactToSharedVault}},
        {"api2/remove-recipient-from-shared-vault", {&I::removeRecipientFromSharedVault}},
        {"api2/generate-contact-invitation", {&I::generateContactInvitation}},
        {"api2/get-contact-invitation-data", {&I::getContactInvitationData}},
        {"api2/get-contact-vault-id", {&I::getContactVaultId}},
        {"api2/create-trusted-contact-relationship", {&I::createTrustedContactRelationship}},
        {"api2/clean-up-contact-relationship", {&I::cleanUpContactRelationship}},
        {"api2/revoke-contact-relationship", {&I::revokeContactRelationship}},
        {"api2/send-message-to-trusted-contact", {&I::sendMessageToTrustedContact}},
        {"api2/get-contact-messages", {&I::getContactMessages}},
        {"api2/clean-up-contact-messages", {&I::cleanUpContactMessages}},
        {"api2/entrust-contact-with-data-backups", {&I::entrustContactWithDataBackups}},
        {"api2/get-contact-data-backups", {&I::getContactDataBackups}},
        {"api2/stop-trusting-contact-with-data-backups", {&I::stopTrustingContactWithDataBackups}},
    };
    return table;
}

std::vector<StoredEvent> eventList(const EventLog& log) {
    std::vector<StoredEvent> out;
    for (const auto& [index, event] : log.events) out.push_back(event);
    return out;
}

}  // namespace

FakePersonalServer::FakePersonalServer(std::shared_ptr<const Clock> clock) : _impl(std::make_unique<Impl>()) {
    _impl->clock = std::move(clock);
}

FakePersonalServer::~FakePersonalServer() = default;

FakeResponse FakePersonalServer::handle(const FakeRequest& request) {
    // The endpoint is judged before the method, so a GET to an unknown endpoint is a 404 and one
    // to a known endpoint a 405.
    const auto route = routes().constFind(request.endpoint);
    if (route == routes().cend()) return plainRefusal(404);
    if (request.method != QLatin1String("POST")) return plainRefusal(405);
    // As the servers (and the HTTP host): a body over 16 MiB is refused unread, also when it
    // comes through the in-memory transport. (A UTF-16 unit is at most three bytes of UTF-8.)
    if (request.body.size() > kMaxRequestBodyBytes / 3 && request.body.toUtf8().size() > kMaxRequestBodyBytes)
        return plainRefusal(413);
    try {
        const auto body = request.jsonBody();
        // Required on every route, service calls included: without it the request is malformed and
        // gets 400. Service calls skip only the comparison below, so that an outdated app can
        // still learn which version it needs.
        _impl->appVersion = json::readString(body, "appVersion");
        if (!route->serviceCall && isVersionLower(_impl->appVersion, _impl->minimumVersion))
            reject(403, "deprecated_app");
        FakeResponse response = ((*_impl).*(route->handler))(body);
        // Cuts off the prefix, as dropNextAnswer takes the bare name: "api2/revoke-device" is
        // matched as "revoke-device".
        const QString endpoint = request.endpoint.section(QLatin1Char('/'), -1);
        // The handler has already done its work, so the client sees a failure although the state
        // has changed. A thrown refusal bypasses this point and leaves the fault waiting for the
        // next answer that a handler returns.
        if (_impl->droppedAnswers.erase(endpoint) > 0) response.dropAnswer = true;
        return response;
    } catch (const Reject& refusal) {
        return refusal.response;
    } catch (const JsonFormatError&) {
        // Catches malformed fields from any depth of a handler, so handlers can read the body
        // without checks of their own.
        return plainRefusal(400);
    }
}

void FakePersonalServer::setClock(std::shared_ptr<const Clock> clock) {
    // Stored times stay as they are and are compared with the new clock from now on; moving it
    // forward can thus expire open transfers and invitations.
    _impl->clock = std::move(clock);
}
void FakePersonalServer::setTransferLifetime(std::chrono::seconds lifetime) {
    // Applies to transfers sent from now on, as each one stores its own expiration.
    _impl->transferLifetime = lifetime;
}
void FakePersonalServer::setInvitationLifetime(std::chrono::seconds lifetime) {
    _impl->invitationLifetime = lifetime;
}
void FakePersonalServer::setMinimumAllowedAppVersion(const QString& version) {
    _impl->minimumVersion = version;
}
void FakePersonalServer::setMostRecentVersion(const QString& platform, std::optional<QString> version) {
    _impl->mostRecent.insert(platform, std::move(version));
}
void FakePersonalServer::setAppVersionCheckInterval(double minutes) {
    _impl->checkInterval = minutes;
}
void FakePersonalServer::setEmergencyMessage(std::optional<boost::json::object> message,
                                             std::int64_t checkFrequencyMinutes) {
    _impl->emergencyMessage = std::move(message);
    _impl->emergencyFrequency = checkFrequencyMinutes;
}
void FakePersonalServer::registerProServer(const QString& url) {
    _impl->proServers.append(cleanUrl(url));
}
void FakePersonalServer::registerPartner(const QString& url) {
    _impl->partners.append(cleanUrl(url));
}
void FakePersonalServer::shortenNextInsertedEventIdsMap(int count) {
    // Adds to the count, so two calls with 1 affect the next two uploads that insert something.
    _impl->shortenCount += count;
}

void FakePersonalServer::loseStoredEvent(const QString& vaultSyncId, std::int64_t eventIndex) {
    // Leaves the next index alone, so the log keeps a hole that a client can notice and refill.
    // The vault must exist, or at() throws; an unknown index changes nothing.
    _impl->vaults.at(vaultSyncId).log.events.erase(eventIndex);
}

void FakePersonalServer::dropNextAnswer(const QString& endpoint) {
    // A set: asking twice for the same endpoint before it is called loses one answer, not two.
    _impl->droppedAnswers.insert(endpoint);
}

void FakePersonalServer::dropFromNextFetch(std::set<std::int64_t> eventIndexes) {
    if (!_impl->fetchFault) _impl->fetchFault.emplace();
    // Calls before the next fetch add up, and they share one fault with damageInNextFetch, so a
    // single fetch can show both.
    _impl->fetchFault->dropped.merge(eventIndexes);
}

void FakePersonalServer::damageInNextFetch(std::int64_t eventIndex, const QString& encryptedData) {
    if (!_impl->fetchFault) _impl->fetchFault.emplace();
    _impl->fetchFault->damaged[eventIndex] = encryptedData;
}

void FakePersonalServer::damageEvent(const QString& vaultSyncId, std::int64_t eventIndex,
                                     const QString& encryptedData) {
    // Changes the stored copy, so every later fetch shows the damage until a device reports the
    // index missing and another copy is uploaded. Both the vault and the event must exist.
    _impl->vaults.at(vaultSyncId).log.events.at(eventIndex).encryptedData = encryptedData;
}

namespace {
std::int64_t appendTo(EventLog& log, const QString& encryptedData, const DateTime& now) {
    // Takes the index as upload does, so events a test adds and those that devices send form one
    // sequence.
    const auto index = log.nextIndex++;
    log.events[index] = {index, encryptedData, now};
    return index;
}
}  // namespace

std::int64_t FakePersonalServer::appendEvent(const QString& vaultSyncId, const QString& encryptedData) {
    return appendTo(_impl->vaults.at(vaultSyncId).log, encryptedData, _impl->now());
}

std::int64_t FakePersonalServer::appendSharedVaultEvent(const QString& sharedVaultId, const QString& encryptedData) {
    return appendTo(_impl->sharedVaults.at(sharedVaultId).log, encryptedData, _impl->now());
}

QStringList FakePersonalServer::vaultIds() const {
    QStringList out;
    // In text order, not in order of creation: "vault10" comes before "vault2".
    for (const auto& [id, vault] : _impl->vaults) out.append(id);
    return out;
}

std::vector<FakePersonalServer::StoredEvent> FakePersonalServer::eventsOf(const QString& vaultSyncId) const {
    const auto it = _impl->vaults.find(vaultSyncId);
    return it == _impl->vaults.end() ? std::vector<StoredEvent>{} : eventList(it->second.log);
}

std::vector<FakePersonalServer::DeviceStatus> FakePersonalServer::devicesOf(const QString& vaultSyncId) const {
    std::vector<DeviceStatus> out;
    if (const auto it = _impl->vaults.find(vaultSyncId); it != _impl->vaults.end())
        for (const auto& [key, status] : it->second.log.statuses) out.push_back(status);
    // The map is sorted by the text of its keys; sorting by number puts device 2 before device 10.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.deviceIndex < b.deviceIndex; });
    return out;
}

std::vector<FakePersonalServer::StoredEvent> FakePersonalServer::sharedVaultEventsOf(
    const QString& sharedVaultId) const {
    const auto it = _impl->sharedVaults.find(sharedVaultId);
    return it == _impl->sharedVaults.end() ? std::vector<StoredEvent>{} : eventList(it->second.log);
}

QStringList FakePersonalServer::sharedVaultMembers(const QString& sharedVaultId) const {
    const auto it = _impl->sharedVaults.find(sharedVaultId);
    return it == _impl->sharedVaults.end() ? QStringList{} : it->second.members;
}

QStringList FakePersonalServer::pendingMessages(const QString& contactRelationshipId, const QString& vaultId) const {
    const auto it = _impl->relationships.find(contactRelationshipId);
    if (it == _impl->relationships.end()) return {};
    // An empty vault id finds the messages that wait for an invitee not yet known. find is used so
    // that a question from a test creates no inbox.
    const auto inbox = it->second.inbox.find(vaultId);
    return inbox == it->second.inbox.end() ? QStringList{} : inbox->second;
}

std::optional<QString> FakePersonalServer::dataBackupHeldBy(const QString& contactRelationshipId,
                                                            const QString& vaultId) const {
    const auto it = _impl->relationships.find(contactRelationshipId);
    if (it == _impl->relationships.end()) return std::nullopt;
    const auto backup = it->second.backupHeldBy.find(vaultId);
    if (backup == it->second.backupHeldBy.end()) return std::nullopt;
    return backup->second;
}

bool FakePersonalServer::hasRelationship(const QString& contactRelationshipId) const {
    // True for a revoked relationship too; only a clean-up removes it.
    return _impl->relationships.contains(contactRelationshipId);
}

int FakePersonalServer::transferCount() const {
    // Counts collected and expired transfers as well, since cancelling is the only request that
    // removes one.
    return int(_impl->transfers.size());
}

// --- the state file ---

namespace {

// The key names here and in readEventLog must stay the same; statuses are filed under their map
// key, which for shared vaults includes the member's id.
json::object eventLogJson(const EventLog& log) {
    json::array events;
    for (const auto& [index, event] : log.events) events.push_back(eventJson(event));
    json::object statuses;
    for (const auto& [key, status] : log.statuses) {
        json::array missing;
        for (const auto id : status.missingEventIds) missing.emplace_back(id);
        statuses[key.toStdString()] = json::object{{"deviceIndex", status.deviceIndex},
                                                   {"appVersion", text(status.appVersion)},
                                                   {"lastEventIndex", status.lastEventIndex},
                                                   {"missingEventIds", std::move(missing)},
                                                   {"createdAt", status.createdAt.toIsoString()},
                                                   {"activeAt", status.activeAt.toIsoString()},
                                                   {"revoked", status.revoked}};
    }
    return {{"events", std::move(events)}, {"nextIndex", log.nextIndex}, {"statuses", std::move(statuses)}};
}

EventLog readEventLog(const json::object& o) {
    EventLog log;
    for (const auto& value : json::readArray(o, "events")) {
        const auto& e = json::asObject(value, "events");
        StoredEvent event{json::readStrictInt(e, "eventIndex"), json::readString(e, "encryptedData"),
                          DateTime::parse(json::readString(e, "createdAt").toStdString(), "createdAt")};
        log.events[event.eventIndex] = event;
    }
    // Read from the state and not worked out from the events: if the last event was lost, its
    // index would otherwise be given out a second time.
    log.nextIndex = json::readStrictInt(o, "nextIndex");
    for (const auto& [key, value] : json::readObject(o, "statuses")) {
        const auto& s = json::asObject(value, "statuses");
        DeviceStatus status;
        status.deviceIndex = json::readStrictInt(s, "deviceIndex");
        status.appVersion = json::readString(s, "appVersion");
        status.lastEventIndex = json::readStrictInt(s, "lastEventIndex");
        status.missingEventIds = readIntList(s, "missingEventIds");
        status.createdAt = DateTime::parse(json::readString(s, "createdAt").toStdString(), "createdAt");
        status.activeAt = DateTime::parse(json::readString(s, "activeAt").toStdString(), "activeAt");
        status.revoked = json::readBool(s, "revoked");
        log.statuses[json::toQString(key)] = status;
    }
    return log;
}

// Keeps "no value" apart from an empty text: the first becomes null, the second stays a string.
json::value optionalText(const std::optional<QString>& s) {
    return s ? text(*s) : json::value(nullptr);
}

json::array textList(const QStringList& list) {
    json::array out;
    for (const auto& s : list) out.push_back(text(s));
    return out;
}

QStringList readTextList(const json::value& list, std::string_view key) {
    QStringList out;
    for (const auto& value : json::asArray(list, key)) out.append(json::asString(value, key));
    return out;
}

}  // namespace

// Writes the stored data alone. Lifetimes, versions, registered addresses, the clock and queued
// faults are left out and have to be set again on a new server.
boost::json::object FakePersonalServer::saveState() const {
    const auto& i = *_impl;
    json::object vaults;
    for (const auto& [id, vault] : i.vaults)
        vaults[id.toStdString()] = json::object{{"authCode", text(vault.authCode)}, {"log", eventLogJson(vault.log)}};
    json::object sharedVaults;
    for (const auto& [id, shared] : i.sharedVaults) {
        json::object joined;
        for (const auto& [member, relationship] : shared.joinedThrough)
            joined[member.toStdString()] = optionalText(relationship);
        json::array removed;
        for (const auto& member : shared.removed) removed.push_back(text(member));
        sharedVaults[id.toStdString()] = json::object{{"log", eventLogJson(shared.log)},
                                                      {"members", textList(shared.members)},
                                                      {"joinedThrough", std::move(joined)},
                                                      {"removed", std::move(removed)}};
    }
    json::object relationships;
    for (const auto& [id, r] : i.relationships) {
        json::object inbox;
        for (const auto& [vault, messages] : r.inbox) inbox[vault.toStdString()] = textList(messages);
        json::object backups;
        for (const auto& [holder, backup] : r.backupHeldBy) backups[holder.toStdString()] = text(backup);
        relationships[id.toStdString()] = json::object{{"inviter", text(r.inviter)},
                                                       {"invitee", optionalText(r.invitee)},
                                                       {"revoked", r.revoked},
                                                       {"inbox", std::move(inbox)},
                                                       {"backupHeldBy", std::move(backups)}};
    }
    json::object invitations;
    for (const auto& [id, inv] : i.invitations)
        invitations[id.toStdString()] = json::object{{"authCode", text(inv.authCode)},
                                                     {"relationshipId", text(inv.relationshipId)},
                                                     {"encryptedContactData", text(inv.encryptedContactData)},
                                                     {"expiration", inv.expiration.toIsoString()}};
    json::object transfers;
    for (const auto& [id, t] : i.transfers)
        transfers[id.toStdString()] = json::object{{"syncCode", text(t.syncCode)},
                                                   {"syncType", text(t.syncType)},
                                                   {"data", text(t.data)},
                                                   {"expiration", t.expiration.toIsoString()},
                                                   {"consumed", t.consumed}};
    // The counter has to travel with the maps: starting again from 0, new ids would repeat stored
    // ones, and createPersoVault would then overwrite an existing vault's code.
    return {{"counter", i.counter},
            {"vaults", std::move(vaults)},
            {"sharedVaults", std::move(sharedVaults)},
            {"relationships", std::move(relationships)},
            {"invitations", std::move(invitations)},
            {"transfers", std::move(transfers)}};
}

void FakePersonalServer::loadState(const boost::json::object& state) {
    // Read whole before anything is replaced: a damaged file changes nothing.
    Impl read;
    // The readers throw on a missing or wrongly typed field, which ends the call while the running
    // state is still untouched. The temporary Impl has no clock, so nothing in this part may ask
    // for the time.
    read.counter = int(json::readStrictInt(state, "counter"));
    for (const auto& [id, value] : json::readObject(state, "vaults")) {
        const auto& v = json::asObject(value, "vaults");
        read.vaults[json::toQString(id)] =
            Vault{json::readString(v, "authCode"), readEventLog(json::readObject(v, "log"))};
    }
    for (const auto& [id, value] : json::readObject(state, "sharedVaults")) {
        const auto& v = json::asObject(value, "sharedVaults");
        SharedVault shared;
        shared.log = readEventLog(json::readObject(v, "log"));
        shared.members = readTextList(json::readValue(v, "members"), "members");
        // Null marks the creator and must come back as no value: as an empty id it would name a
        // relationship that does not exist and block the creator's fetches.
        for (const auto& [member, through] : json::readObject(v, "joinedThrough"))
            shared.joinedThrough[json::toQString(member)] =
                through.is_null() ? std::nullopt : std::optional<QString>(json::asString(through, "joinedThrough"));
        for (const auto& member : json::readArray(v, "removed"))
            shared.removed.insert(json::asString(member, "removed"));
        read.sharedVaults[json::toQString(id)] = std::move(shared);
    }
    for (const auto& [id, value] : json::readObject(state, "relationships")) {
        const auto& v = json::asObject(value, "relationships");
        Relationship r;
        r.inviter = json::readString(v, "inviter");
        r.invitee = json::readOptString(v, "invitee");
        r.revoked = json::readBool(v, "revoked");
        for (const auto& [vault, messages] : json::readObject(v, "inbox"))
            r.inbox[json::toQString(vault)] = readTextList(messages, "inbox");
        for (const auto& [holder, backup] : json::readObject(v, "backupHeldBy"))
            r.backupHeldBy[json::toQString(holder)] = json::asString(backup, "backupHeldBy");
        read.relationships[json::toQString(id)] = std::move(r);
    }
    for (const auto& [id, value] : json::readObject(state, "invitations")) {
        const auto& v = json::asObject(value, "invitations");
        read.invitations[json::toQString(id)] =
            Invitation{json::readString(v, "authCode"), json::readString(v, "relationshipId"),
                       json::readString(v, "encryptedContactData"),
                       DateTime::parse(json::readString(v, "expiration").toStdString(), "expiration")};
    }
    for (const auto& [id, value] : json::readObject(state, "transfers")) {
        const auto& v = json::asObject(value, "transfers");
        read.transfers[json::toQString(id)] =
            Transfer{json::readString(v, "syncCode"), json::readString(v, "syncType"), json::readString(v, "data"),
                     DateTime::parse(json::readString(v, "expiration").toStdString(), "expiration"),
                     json::readBool(v, "consumed")};
    }
    auto& i = *_impl;
    // Moved over field by field, as replacing the whole Impl would also throw away the clock, the
    // settings and the queued faults.
    i.counter = read.counter;
    i.vaults = std::move(read.vaults);
    i.sharedVaults = std::move(read.sharedVaults);
    i.relationships = std::move(read.relationships);
    i.invitations = std::move(read.invitations);
    i.transfers = std::move(read.transfers);
}

}  // namespace kelvaro::testing
