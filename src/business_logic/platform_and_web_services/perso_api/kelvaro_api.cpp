// The client's core and the vault synchronisation, one-time transfer and service endpoints.
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "foundation/background_threads.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

#include <qcoro/qcorofuture.h>

namespace kelvaro {

using namespace perso_api;

namespace {

// Below this many characters an answer is read where it arrives: the thread hop would cost more.
constexpr qsizetype kReadOnAWorkerFrom = 64 * 1024;

// Its own lowered threads: a synchronisation's answer must not queue behind the weighing of a
// vault just opened.
QThreadPool& answerReadingPool() {
    static QThreadPool* const pool = newBackgroundPool();
    return *pool;
}

}  // namespace

KelvaroApi::KelvaroApi(QString appVersion, std::shared_ptr<ErrorReporter> reporter, QString baseUrl)
    : _appVersion(std::move(appVersion)), _reporter(std::move(reporter)), _baseUrl(std::move(baseUrl)) {
    if (!_reporter) throw std::invalid_argument("KelvaroApi: no reporter");
}

QString toString(KelvaroApi::ApiVersion version) {
    return version == KelvaroApi::ApiVersion::v1 ? QStringLiteral("_ApiVersion.v1") : QStringLiteral("_ApiVersion.v2");
}

QCoro::Task<KelvaroApiResponse> KelvaroApi::_post(const QString& endpoint, const json::object& body,
                                                  ApiVersion version) const {
    const QUrl url(_baseUrl + (version == ApiVersion::v2 ? QStringLiteral("2") : QString()) + QLatin1Char('/') +
                   endpoint);
    json::object full;
    full.reserve(body.size() + 1);
    full["appVersion"] = text(_appVersion);
    for (const auto& entry : body) full[entry.key()] = entry.value();
    return ProxiedRequest::postForJSON(url, std::move(full), _reporter);
}

// --- PersoVaultSyncAPI ---

QCoro::Task<QString> KelvaroApi::getVaultSyncID(QString syncAuthCode) const {
    const json::object request{{"syncAuthCode", text(syncAuthCode)}};
    const auto response = co_await _post(QStringLiteral("create-perso-vault"), request, ApiVersion::v2);
    co_return json::readString(readAlways(response), "vaultSyncId");
}

QCoro::Task<PersoVaultEventsResponse> KelvaroApi::getPersoVaultEvents(QString vaultSyncId, QString syncAuthCode,
                                                                      std::int64_t lastEventIndex,
                                                                      std::int64_t deviceIndex) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"lastEventIndex", lastEventIndex}};
    KelvaroApiResponse response = co_await _post(QStringLiteral("get-perso-vault-events"), request, ApiVersion::v2);
    // The events of a long absence make an answer of megabytes: read on a worker rather than in
    // a frame of the UI thread.
    if (response.body.size() < kReadOnAWorkerFrom) co_return PersoVaultEventsResponse::fromMap(readAlways(response));
    QFuture<PersoVaultEventsResponse> reading = runGivingWay(answerReadingPool(), [response = std::move(response)] {
        return PersoVaultEventsResponse::fromMap(readAlways(response));
    });
    co_return co_await reading;
}

QCoro::Task<std::map<std::int64_t, std::int64_t>> KelvaroApi::updatePersoVaultEvents(
    QString vaultSyncId, QString syncAuthCode, std::int64_t deviceIndex,
    std::vector<EncryptedEventQueueItem> encryptedEventsQueue,
    std::vector<EncryptedEvent> encryptedMissingEvents) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"encryptedEventsQueue", records(encryptedEventsQueue)},
                               {"encryptedMissingEvents", records(encryptedMissingEvents)}};
    const auto response = co_await _post(QStringLiteral("update-perso-vault-events"), request, ApiVersion::v2);
    co_return readIntegerKeyedMap(readAlways(response), "insertedEventIdsMap");
}

QCoro::Task<std::vector<DeviceSyncStatusResponse>> KelvaroApi::listDeviceSyncStatuses(QString vaultSyncId,
                                                                                      QString syncAuthCode,
                                                                                      std::int64_t deviceIndex) const {
    const json::object request{
        {"vaultSyncId", text(vaultSyncId)}, {"syncAuthCode", text(syncAuthCode)}, {"deviceIndex", deviceIndex}};
    const auto response = co_await _post(QStringLiteral("get-device-sync-statuses"), request, ApiVersion::v2);
    const auto body = readAlways(response);
    std::vector<DeviceSyncStatusResponse> out;
    for (const auto& device : json::readArray(body, "devices"))
        out.push_back(DeviceSyncStatusResponse::fromMap(json::asObject(device, "devices")));
    co_return out;
}

QCoro::Task<void> KelvaroApi::updateDeviceSyncStatus(QString vaultSyncId, QString syncAuthCode,
                                                     std::int64_t deviceIndex, std::int64_t lastEventIndex,
                                                     std::vector<std::int64_t> missingEventIds) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"lastEventIndex", lastEventIndex},
                               {"missingEventIds", integers(missingEventIds)}};
    const auto response = co_await _post(QStringLiteral("update-device-sync-status"), request, ApiVersion::v2);
    checkNonEmpty(response);
}

QCoro::Task<std::vector<ServerEventResponse>> KelvaroApi::getAllPersoVaultEvents(QString vaultSyncId,
                                                                                 QString syncAuthCode) const {
    const json::object request{{"vaultSyncId", text(vaultSyncId)}, {"syncAuthCode", text(syncAuthCode)}};
    const auto response = co_await _post(QStringLiteral("get-all-perso-vault-events"), request, ApiVersion::v2);
    const auto body = readAlways(response);
    std::vector<ServerEventResponse> out;
    for (const auto& event : json::readArray(body, "allEvents"))
        out.push_back(ServerEventResponse::fromMap(json::asObject(event, "allEvents")));
    co_return out;
}

QCoro::Task<void> KelvaroApi::revokeDevice(std::int64_t deviceIndex, std::int64_t deviceToRevokeIndex,
                                           QString syncAuthCode, QString vaultId) const {
    const json::object request{{"vaultId", text(vaultId)},
                               {"syncAuthCode", text(syncAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"deviceToRevokeIndex", deviceToRevokeIndex}};
    const auto response = co_await _post(QStringLiteral("revoke-device"), request, ApiVersion::v2);
    checkNon2xx(response);
}

// --- PhysicalDataTransfer ---

QCoro::Task<PhysicalDataTransferServerMetadata> KelvaroApi::sendPhysicalTransferEncryptedData(
    QString encryptedData, QString syncCode, PhysicalDataTransferType syncType, std::int64_t deviceIndex,
    QString vaultAuthCode, std::optional<QString> vaultSyncId) const {
    const json::object request{{"encryptedData", text(encryptedData)}, {"syncCode", text(syncCode)},
                               {"syncType", text(toWire(syncType))},   {"vaultSyncId", text(vaultSyncId)},
                               {"vaultAuthCode", text(vaultAuthCode)}, {"deviceIndex", deviceIndex}};
    const auto response = co_await _post(QStringLiteral("sendEncryptedDataForOneTimeSync"), request, ApiVersion::v2);
    if (response.statusCode != 201) throw UnexpectedApiResult::fromResponse(response);
    co_return PhysicalDataTransferServerMetadata::fromMap(parseBody(response));
}

QCoro::Task<QString> KelvaroApi::getPhysicalTransferEncryptedData(QString syncId, QString syncCode,
                                                                  PhysicalDataTransferType syncType) const {
    const json::object request{
        {"syncId", text(syncId)}, {"syncCode", text(syncCode)}, {"syncType", text(toWire(syncType))}};
    const auto response = co_await _post(QStringLiteral("getEncryptedDataForOneTimeSync"), request, ApiVersion::v1);
    const auto body = parseBody(response);
    // Only these four values are mapped; any other answer must carry the data.
    if (const auto it = body.find("error"); it != body.end() && it->value().is_string()) {
        const auto& error = it->value().get_string();
        if (error == "bad_sync_id") throw PhysicalTransferBadId();
        if (error == "expired") throw PhysicalTransferExpired();
        if (error == "already_consumed") throw PhysicalTransferAlreadyConsumed();
        if (error == "bad_sync_code") throw PhysicalTransferBadCode();
    }
    co_return json::readString(body, "data");
}

QCoro::Task<PhysicalDataTransferStatus> KelvaroApi::getPhysicalTransferStatus(QString syncId, QString syncCode) const {
    // Pairing is the only transfer whose status is asked, whatever the caller's kind.
    const json::object request{
        {"syncId", text(syncId)}, {"syncCode", text(syncCode)}, {"syncType", text(QStringLiteral("NEW_DEVICE"))}};
    const auto response = co_await _post(QStringLiteral("getOneTimeSyncStatus"), request, ApiVersion::v1);
    const auto body = parseBody(response);
    if (body.contains("error")) throw UnexpectedApiResult::fromResponse(response);
    const QString status = json::readString(body, "syncStatus");
    if (status == QLatin1String("EXPIRED")) co_return PhysicalDataTransferStatus::expired;
    if (status == QLatin1String("COMPLETE")) co_return PhysicalDataTransferStatus::complete;
    if (status == QLatin1String("PENDING")) co_return PhysicalDataTransferStatus::pending;
    throw UnknownTransferStatusError(status);
}

QCoro::Task<void> KelvaroApi::cancelPhysicalTransfer(QString syncId, QString syncCode) const {
    const json::object request{
        {"syncId", text(syncId)}, {"syncCode", text(syncCode)}, {"syncType", text(QStringLiteral("NEW_DEVICE"))}};
    const auto response = co_await _post(QStringLiteral("cancelOneTimeSync"), request, ApiVersion::v1);
    if (response.body.isEmpty()) co_return;
    if (parseBody(response).contains("error")) throw UnexpectedApiResult::fromResponse(response);
}

// --- Service calls ---

QCoro::Task<bool> KelvaroApi::checkIsPro(QString proUrl) const {
    const json::object request{{"proUrl", text(proUrl)}};
    const auto response = co_await _post(QStringLiteral("checkIsPro"), request, ApiVersion::v1);
    if (response.statusCode == 408) throw TimeOutAPIException();
    if (response.statusCode == 404) throw ProServerNotFoundException();
    if (response.statusCode == 204) co_return true;
    const auto body = parseBody(response);
    if (const auto it = body.find("error"); it != body.end()) {
        if (it->value().is_string() && it->value().get_string() == "unregistered_pro") co_return false;
        throw UnexpectedApiResult::fromResponse(response);
    }
    co_return false;
}

QCoro::Task<AppVersionInformationsDto> KelvaroApi::fetchAppVersionInformations() const {
    const auto response = co_await _post(QStringLiteral("get-app-versions"), {}, ApiVersion::v2);
    co_return AppVersionInformationsDto::fromJson(parseBody(response));
}

QCoro::Task<EmergencyMessageResponseDto> KelvaroApi::getEmergencyMessage() const {
    const auto response = co_await _post(QStringLiteral("get-emergency-message"), {}, ApiVersion::v2);
    co_return EmergencyMessageResponseDto::fromJson(parseBody(response));
}

}  // namespace kelvaro
