/*
 * Exchanges the personal vault's events and device positions with the server. Each method builds a
 * JSON body, awaits a v2 _post and applies the answer rule of its endpoint; the rules differ
 * between methods and are not interchangeable. getVaultSyncID supplies the id that the event and
 * status calls send as "vaultSyncId". Large answers to getPersoVaultEvents are parsed on a
 * separate thread pool, the one piece of state shared between calls here, and the coroutine waits
 * for that result without blocking its thread.
 */
#include "business_logic/platform_and_web_services/perso_api/perso_vault_sync_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

namespace {

// Below this many characters an answer is read where it arrives: the thread hop would cost more.
constexpr qsizetype kReadOnAWorkerFrom = 64 * 1024;

// Its own lowered threads: a synchronisation's answer must not queue behind the weighing of a
// vault just opened.
QThreadPool& answerReadingPool() {
    // Created once, on first use, and the language makes that initialisation safe between threads.
    // The static is a bare pointer, so its destruction at exit does not run the pool's destructor,
    // which would wait for running jobs.
    static QThreadPool* const pool = newBackgroundPool();
    return *pool;
}

}  // namespace

// Posts to "create-perso-vault" despite its name, so a call asks for a vault to be created rather
// than looking up an existing id.
QCoro::Task<QString> PersoVaultSyncAPI::getVaultSyncID(QString syncAuthCode) const {
    const json::object request{{"syncAuthCode", text(syncAuthCode)}};
    const auto response =
        co_await KelvaroApi::of(*this)._post(QStringLiteral("create-perso-vault"), request, KelvaroApi::ApiVersion::v2);
    co_return json::readString(readAlways(response), "vaultSyncId");
}

QCoro::Task<PersoVaultEventsResponse> PersoVaultSyncAPI::getPersoVaultEvents(QString vaultSyncId, QString syncAuthCode,
                                                                             std::int64_t lastEventIndex,
                                                                             std::int64_t deviceIndex) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"lastEventIndex", lastEventIndex}};
    // Not const, unlike the other responses, so that a large body can be moved to the worker
    // instead of copied.
    KelvaroApiResponse response = co_await KelvaroApi::of(*this)._post(QStringLiteral("get-perso-vault-events"),
                                                                       request, KelvaroApi::ApiVersion::v2);
    // The events of a long absence make an answer of megabytes: read on a worker rather than in
    // a frame of the UI thread.
    if (response.body.size() < kReadOnAWorkerFrom) co_return PersoVaultEventsResponse::fromMap(readAlways(response));
    // Reached from 65,536 characters up; a body of 65,535 was already read in place. The closure
    // owns the response, so the job does not depend on this coroutine's frame, and the local
    // response must not be read after the move.
    QFuture<PersoVaultEventsResponse> reading = runGivingWay(answerReadingPool(), [response = std::move(response)] {
        // The same rule as for small answers, so size changes where the body is read but not how.
        return PersoVaultEventsResponse::fromMap(readAlways(response));
    });
    // Held in a named local, so it stays in the coroutine frame throughout the wait.
    auto finished = whenFinished(reading);
    co_await finished;
    // Moves the events out instead of copying them and leaves the future invalid, so it can be
    // called just once. An exception stored in the future is rethrown here, reaching the caller as
    // it would from the direct path.
    co_return reading.takeResult();
}

// Sends queued and missing events together, and returns the server's index for each temporary id
// it lists: {"3": 57} under "insertedEventIdsMap" becomes 3 to 57.
QCoro::Task<std::map<std::int64_t, std::int64_t>> PersoVaultSyncAPI::updatePersoVaultEvents(
    QString vaultSyncId, QString syncAuthCode, std::int64_t deviceIndex,
    std::vector<EncryptedEventQueueItem> encryptedEventsQueue,
    std::vector<EncryptedEvent> encryptedMissingEvents) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"encryptedEventsQueue", records(encryptedEventsQueue)},
                               {"encryptedMissingEvents", records(encryptedMissingEvents)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("update-perso-vault-events"), request,
                                                               KelvaroApi::ApiVersion::v2);
    co_return readIntegerKeyedMap(readAlways(response), "insertedEventIdsMap");
}

QCoro::Task<std::vector<DeviceSyncStatusResponse>> PersoVaultSyncAPI::listDeviceSyncStatuses(
    QString vaultSyncId, QString syncAuthCode, std::int64_t deviceIndex) const {
    const json::object request{
        {"vaultSyncId", text(vaultSyncId)}, {"syncAuthCode", text(syncAuthCode)}, {"deviceIndex", deviceIndex}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("get-device-sync-statuses"), request,
                                                               KelvaroApi::ApiVersion::v2);
    // Kept in a local so that the parsed body outlives the loop, whatever readArray returns.
    const auto body = readAlways(response);
    std::vector<DeviceSyncStatusResponse> out;
    // Entries keep the server's order. An exception on one entry leaves the method before
    // co_return, so the caller gets the whole list or none of it.
    for (const auto& device : json::readArray(body, "devices"))
        out.push_back(DeviceSyncStatusResponse::fromMap(json::asObject(device, "devices")));
    co_return out;
}

// Reports this device's position in the log as a last index plus the ids missing from it.
QCoro::Task<void> PersoVaultSyncAPI::updateDeviceSyncStatus(QString vaultSyncId, QString syncAuthCode,
                                                            std::int64_t deviceIndex, std::int64_t lastEventIndex,
                                                            std::vector<std::int64_t> missingEventIds) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"lastEventIndex", lastEventIndex},
                               {"missingEventIds", integers(missingEventIds)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("update-device-sync-status"), request,
                                                               KelvaroApi::ApiVersion::v2);
    // This endpoint is judged by checkNonEmpty, while revokeDevice and the shared vault's own
    // status update use checkNon2xx.
    checkNonEmpty(response);
}

// Sends neither a device nor a last index, so the request has no starting point: it asks for the
// full log, not for what one device lacks.
QCoro::Task<std::vector<ServerEventResponse>> PersoVaultSyncAPI::getAllPersoVaultEvents(QString vaultSyncId,
                                                                                        QString syncAuthCode) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)}, {"syncAuthCode", text(syncAuthCode)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("get-all-perso-vault-events"), request,
                                                               KelvaroApi::ApiVersion::v2);
    const auto body = readAlways(response);
    std::vector<ServerEventResponse> out;
    for (const auto& event : json::readArray(body, "allEvents"))
        out.push_back(ServerEventResponse::fromMap(json::asObject(event, "allEvents")));
    co_return out;
}

// The calling device comes first and the target second: deviceIndex 1 with deviceToRevokeIndex 3
// asks for device 3 to be revoked. Both are plain integers, so swapping them would target the
// caller. The vault goes under "vaultId" here, not "vaultSyncId", and follows the authentication
// code.
QCoro::Task<void> PersoVaultSyncAPI::revokeDevice(std::int64_t deviceIndex, std::int64_t deviceToRevokeIndex,
                                                  QString syncAuthCode, QString vaultId) const {
    const json::object request{{"vaultId", text(vaultId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"deviceToRevokeIndex", deviceToRevokeIndex}};
    const auto response =
        co_await KelvaroApi::of(*this)._post(QStringLiteral("revoke-device"), request, KelvaroApi::ApiVersion::v2);
    checkNon2xx(response);
}

}  // namespace kelvaro
