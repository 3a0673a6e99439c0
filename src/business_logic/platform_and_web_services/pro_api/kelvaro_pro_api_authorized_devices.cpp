/*
 * Reads and renames the user's devices on the pro server and refreshes the description the server
 * keeps of this one. The list and the rename are single requests through _postWithReauth, and an
 * unsuccessful answer throws. updateDeviceMetadata instead goes through _post and may need a
 * second request that carries a signed challenge, which it sends while holding the client's
 * _deviceProof lock. Its failures are reported rather than thrown, except for a revoked device.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_authorized_devices.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

namespace kelvaro {

using namespace pro_api;

QCoro::Task<std::vector<ProAuthorizedDevice>> KelvaroProApiAuthorizedDevices::getAuthorizedDevices() {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    const auto response = co_await api._postWithReauth(QStringLiteral("get-authorized-devices"), api._identityBody());
    if (!isSuccess(response)) throwUnexpected(response);
    co_return pro_api::readObjectList(parseObject(response), "devices", &ProAuthorizedDevice::fromMap);
}

QCoro::Task<void> KelvaroProApiAuthorizedDevices::renameDevice(QString deviceId, QString newName) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["deviceToRename"] = json::stringValue(deviceId);
    body["newName"] = json::stringValue(newName);
    const auto response = co_await api._postWithReauth(QStringLiteral("rename-device"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

QCoro::Task<void> KelvaroProApiAuthorizedDevices::updateDeviceMetadata(QString deviceName, QString deviceType,
                                                                       InstallType installType,
                                                                       QString osNameAndVersion) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._deviceMetadataBody(deviceName, deviceType, installType, osNameAndVersion);
    // The key is present but null in the first request; _updateDeviceMetadataRequests fills it in
    // if the server asks for a signature.
    body["deviceChallengeResponse"] = nullptr;

    std::exception_ptr failure;
    try {
        // Held until the try block ends, so it covers both the challenge and the signed request
        // that answers it.
        auto proof = co_await api._deviceProof.lock();
        co_await _updateDeviceMetadataRequests(std::move(body));
    } catch (const ProDeviceRevokedException&) {
        // Must stand before the general handler, which would otherwise reduce a revocation to a
        // report.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportTo(*api._dependencies.reporter, kUpdateDeviceMetadataTag, failure);
}

// Takes the body by value because it changes it between attempts. Exceptions thrown here are
// sorted by updateDeviceMetadata.
QCoro::Task<void> KelvaroProApiAuthorizedDevices::_updateDeviceMetadataRequests(boost::json::object body) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    for (int attempt = 1;; ++attempt) {
        const auto response = co_await api._post(QStringLiteral("update-device-metadata"), body);
        if (response.statusCode == 404) throw ProServerNotFoundException();
        if (response.statusCode == 200) co_return;
        if (response.body.isEmpty()) throwUnexpected(response);
        const auto answer = parseObject(response);
        if (const auto challenge = textOf(answer, "deviceChallenge")) {
            // At most two requests are sent: attempt 1 gets a challenge and signs it, and a
            // further challenge on attempt 2 ends the loop.
            if (attempt > 1) co_return;
            body["deviceChallengeResponse"] = json::stringValue(co_await api._signDeviceChallenge(*challenge));
            continue;
        }
        // An absent error compares unequal to the text, so it goes on to throwUnexpected.
        if (errorOf(answer) == QStringLiteral("device_deleted")) throw ProDeviceRevokedException();
        throwUnexpected(response);
    }
}

}  // namespace kelvaro
