/*
 * Carries encrypted data from one device to another through the server: one call deposits it,
 * another collects it, and two more ask for the transfer's status or cancel it. The deposit uses
 * v2 and judges success by status code; the other three use v1 and judge by the body, where an
 * "error" key matters and the status code is not tested. The collecting, status and cancelling
 * calls identify the transfer by sync id and sync code together.
 */
#include "business_logic/platform_and_web_services/perso_api/physical_data_transfer.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

QCoro::Task<PhysicalDataTransferServerMetadata> PhysicalDataTransfer::sendPhysicalTransferEncryptedData(
    QString encryptedData, QString syncCode, PhysicalDataTransferType syncType, std::int64_t deviceIndex,
    QString vaultAuthCode, std::optional<QString> vaultSyncId) const {
    // "vaultSyncId" is in the body even when the caller has none; text() decides what an empty
    // optional becomes.
    const json::object request{{"encryptedData", text(encryptedData)}, {"syncCode", text(syncCode)},
                               {"syncType", text(toWire(syncType))},   {"vaultSyncId", text(vaultSyncId)},
                               {"vaultAuthCode", text(vaultAuthCode)}, {"deviceIndex", deviceIndex}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("sendEncryptedDataForOneTimeSync"),
                                                               request, KelvaroApi::ApiVersion::v2);
    // Nothing but 201 is accepted: a 200 raises UnexpectedApiResult too, before the body is
    // parsed.
    if (response.statusCode != 201) throw UnexpectedApiResult::fromResponse(response);
    co_return PhysicalDataTransferServerMetadata::fromMap(parseBody(response));
}

// Collects the deposited data. The syncType sent is the caller's, unlike in the status and cancel
// calls, which fix it.
QCoro::Task<QString> PhysicalDataTransfer::getPhysicalTransferEncryptedData(QString syncId, QString syncCode,
                                                                            PhysicalDataTransferType syncType) const {
    const json::object request{
        {"syncId", text(syncId)}, {"syncCode", text(syncCode)}, {"syncType", text(toWire(syncType))}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("getEncryptedDataForOneTimeSync"),
                                                               request, KelvaroApi::ApiVersion::v1);
    const auto body = parseBody(response);
    // Only these four values are mapped; any other answer must carry the data.
    if (const auto it = body.find("error"); it != body.end() && it->value().is_string()) {
        // {"error": "expired"} raises PhysicalTransferExpired, whatever the HTTP status. An
        // unlisted string falls through to the read of "data" below, as does an "error" that is
        // not a string.
        const auto& error = it->value().get_string();
        if (error == "bad_sync_id") throw PhysicalTransferBadId();
        if (error == "expired") throw PhysicalTransferExpired();
        if (error == "already_consumed") throw PhysicalTransferAlreadyConsumed();
        if (error == "bad_sync_code") throw PhysicalTransferBadCode();
    }
    co_return json::readString(body, "data");
}

QCoro::Task<PhysicalDataTransferStatus> PhysicalDataTransfer::getPhysicalTransferStatus(QString syncId,
                                                                                        QString syncCode) const {
    // Pairing is the only transfer whose status is asked, whatever the caller's kind.
    const json::object request{
        {"syncId", text(syncId)}, {"syncCode", text(syncCode)}, {"syncType", text(QStringLiteral("NEW_DEVICE"))}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("getOneTimeSyncStatus"), request,
                                                               KelvaroApi::ApiVersion::v1);
    const auto body = parseBody(response);
    // The key's presence is enough, whatever its value, even null. The error values that
    // getPhysicalTransferEncryptedData tells apart all become UnexpectedApiResult here.
    if (body.contains("error")) throw UnexpectedApiResult::fromResponse(response);
    const QString status = json::readString(body, "syncStatus");
    // The comparisons are case-sensitive, so "pending" would not match "PENDING".
    if (status == QLatin1String("EXPIRED")) co_return PhysicalDataTransferStatus::expired;
    if (status == QLatin1String("COMPLETE")) co_return PhysicalDataTransferStatus::complete;
    if (status == QLatin1String("PENDING")) co_return PhysicalDataTransferStatus::pending;
    // An unknown status raises an exception carrying its text, so it cannot be mistaken for a
    // transfer still pending.
    throw UnknownTransferStatusError(status);
}

// Returns normally unless the answer reports an error, and sends the same fixed "NEW_DEVICE" type
// as the status call.
QCoro::Task<void> PhysicalDataTransfer::cancelPhysicalTransfer(QString syncId, QString syncCode) const {
    const json::object request{
        {"syncId", text(syncId)}, {"syncCode", text(syncCode)}, {"syncType", text(QStringLiteral("NEW_DEVICE"))}};
    const auto response =
        co_await KelvaroApi::of(*this)._post(QStringLiteral("cancelOneTimeSync"), request, KelvaroApi::ApiVersion::v1);
    // An empty body counts as success and has to be handled first, because empty text is not valid
    // JSON.
    if (response.body.isEmpty()) co_return;
    // A body such as {} also passes: just the "error" key makes the cancellation fail.
    if (parseBody(response).contains("error")) throw UnexpectedApiResult::fromResponse(response);
}

}  // namespace kelvaro
