/*
 * Downloads the vault's encrypted data, uploads new versions of it and makes the first upload.
 * Download and update send the identity body through _postWithReauth; the first upload proves the
 * device with a signed challenge and uses plain _post. The download is parsed on a worker, and the
 * coroutine then decides between a reported state, such as a revoked device, and the data itself.
 * The first upload also stores the session from the answer in the client's _deviceSession.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_vault_data.h"

#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <functional>
#include <optional>

namespace kelvaro {

using namespace pro_api;

namespace {

// The answer with the vault's data read from it, if it reads as such.
struct VaultDataAnswer {
    // Kept even when the data cannot be read, because getVaultData looks in it for errors and
    // other states.
    boost::json::object answer;
    std::optional<ProDataResponse> data;
    // Set exactly when data is empty.
    std::exception_ptr readFailure;
};

// The answer of a large vault is megabytes of text: parsed and read on a worker.
std::function<VaultDataAnswer()> vaultDataReading(KelvaroApiResponse response) {
    // The lambda owns its response, so the worker does not depend on an object in the coroutine's
    // frame.
    return [response = std::move(response)] {
        // Outside the try: a body that is not a JSON object fails the whole job and is not kept as
        // a readFailure.
        VaultDataAnswer read{parseObject(response), std::nullopt, nullptr};
        // An answer that reports an error may not read as vault data. The failure is held back so
        // that the caller can look for that error first.
        try {
            read.data = ProDataResponse::fromMap(read.answer);
        } catch (...) {
            read.readFailure = std::current_exception();
        }
        return read;
    };
}

}  // namespace

QCoro::Task<ProDataResponse> KelvaroProApiVaultData::getVaultData() {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    const auto response = co_await api._postWithReauth(QStringLiteral("get-vault-data"), api._identityBody());
    if (response.body.isEmpty()) throwUnexpected(response);
    // The response is copied into the job, since throwUnexpected may still need it after the wait.
    auto reading = fileWorkOnWorker(vaultDataReading(response));
    VaultDataAnswer read = co_await std::move(reading);
    const boost::json::object& answer = read.answer;
    // The states are tested before read.data, so an answer with an error is never returned as
    // data, even if it could be read.
    if (const auto error = errorOf(answer)) {
        if (*error == QLatin1String("revoked")) throw ProDeviceRevokedException();
        if (*error == QLatin1String("revoked_by_admin")) throw RevokedByAdminException();
        throwUnexpected(response);
    }
    if (auto newAddress = textOf(answer, "newEmailAddress")) throw NewEmailAddressException(std::move(*newAddress));
    // The key's presence is enough; its value is not looked at.
    if (answer.contains("authorizationStatus")) throw PendingAuthorizationException();
    if (read.data) {
        ProDataResponse data = std::move(*read.data);
        co_return data;
    }
    // Without data, readFailure holds the reason. It goes to the reporter because the exception
    // thrown next is built from the response alone.
    reportTo(*api._dependencies.reporter, kGetVaultDataTag, read.readFailure);
    throwUnexpected(response);
}

QCoro::Task<QString> KelvaroProApiVaultData::updateVaultData(QString lastUpdatedAt, QString newEncryptedData,
                                                             VaultStats vaultStats) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["newEncryptedData"] = json::stringValue(newEncryptedData);
    body["lastUpdatedAt"] = json::stringValue(lastUpdatedAt);
    body["vaultStats"] = vaultStats.toMap();
    const auto response = co_await api._postWithReauth(QStringLiteral("update-vault-data"), std::move(body));
    // The device id is added as context, since an empty body says nothing about what went wrong.
    if (response.body.isEmpty())
        throwUnexpected(response,
                        QStringLiteral("when trying to update-vault-data on device ") + api._description.deviceId);
    const auto answer = parseObject(response);
    // Tested before the stamp, so an answer with this error cannot pass as a successful update.
    if (errorOf(answer) == QStringLiteral("outdated")) throw OutdatedDataException();
    if (auto stamp = textOf(answer, "lastUpdatedAt")) co_return *stamp;
    throwUnexpected(response);
}

QCoro::Task<AddProVaultDataResult> KelvaroProApiVaultData::addProVaultData(QString deviceChallengeResponse,
                                                                           QString newEncryptedData,
                                                                           QString sharingPublicKey) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    // Held for the whole method, so the upload, a fresh challenge and the second upload run under
    // one lock, the same one the password recovery calls take.
    auto proof = co_await api._deviceProof.lock();
    boost::json::object body;
    body["newEncryptedData"] = json::stringValue(newEncryptedData);
    body["sharingPublicKey"] = json::stringValue(sharingPublicKey);
    body["deviceChallengeResponse"] = json::stringValue(deviceChallengeResponse);
    body["deviceId"] = json::stringValue(api._description.deviceId);
    body["userEmail"] = json::stringValue(api._description.email);

    // At most two uploads: "expired" on attempt 1 leads to a new signature and attempt 2, and
    // "expired" on attempt 2 throws.
    for (int attempt = 1;; ++attempt) {
        // The body is copied, not moved, because a second attempt sends it again with only the
        // challenge response replaced.
        const auto response = co_await api._post(QStringLiteral("add-new-data"), body);
        if (response.statusCode == 404) throw ProServerNotFoundException();
        if (response.body.isEmpty()) throwUnexpected(response);
        const auto answer = parseObject(response);
        if (errorOf(answer) == QStringLiteral("expired")) {
            if (attempt > 1) throwUnexpected(response);
            // The signed challenge was too old: sign a fresh one and upload once more.
            const auto challenges = co_await api.getAuthenticationChallenges();
            const auto* fresh = std::get_if<DeviceChallenge>(&challenges);
            // get_if gives null when the variant holds another kind of challenge, which this
            // upload cannot answer.
            if (!fresh) throw JsonFormatError("deviceChallenge", "a device challenge without password challenge");
            const QString challenge = fresh->deviceChallenge;
            body["deviceChallengeResponse"] = json::stringValue(co_await api._signDeviceChallenge(challenge));
            continue;
        }
        // Both keys are required: the stamp goes to the caller and the session to the client.
        if (json::has(answer, "lastUpdatedAt") && json::has(answer, "deviceSession")) {
            AddProVaultDataResult result;
            result.lastUpdatedAt = json::readString(answer, "lastUpdatedAt");
            result.allowedOffline = json::readBool(answer, "allowedOffline");
            result.defaultAutolockDelay = json::readOptStrictInt(answer, "defaultAutolockDelay");
            result.maxAutolockDelay = json::readOptStrictInt(answer, "maxAutolockDelay");
            json::readBool(answer, "allowedToExport");
            // Stored after the other values are read, so a read that throws leaves the client's
            // former session untouched.
            api._deviceSession = json::readString(answer, "deviceSession");
            co_return result;
        }
        throwUnexpected(response);
    }
}

}  // namespace kelvaro
