/*
 * Asks the company's server to admit this device, confirms it with a validation code, and revokes
 * devices. Requests that the device makes for itself go through _post with _deviceBody, and
 * checkDevice and the self-revocation may be answered with a challenge, which is signed and sent
 * back in a second request. Both hold the client's _deviceProof lock across the two requests.
 * Revoking with full authentication uses the same revoke-device endpoint, but with _identityBody
 * and _postWithReauth.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_device_authorization.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace pro_api;

// Sends the device's metadata with its public key and returns the status the server gives.
// Refusals for the email address or the operating system have their own exceptions.
QCoro::Task<DeviceAccessRequestResult> KelvaroProApiDeviceAuthorization::requestDeviceAccess(QString deviceName,
                                                                                             QString devicePublicKey,
                                                                                             QString deviceType,
                                                                                             InstallType installType,
                                                                                             QString osNameAndVersion) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._deviceMetadataBody(deviceName, deviceType, installType, osNameAndVersion);
    body["devicePublicKey"] = json::stringValue(devicePublicKey);
    const auto response = co_await api._post(QStringLiteral("request-device-access"), std::move(body));
    if (response.statusCode == 400) throwUnexpected(response);
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto answer = parseObject(response);
    if (const auto error = errorOf(answer)) {
        if (*error == QLatin1String("email_address_not_allowed")) throw UnauthorizedEmailAddressException();
        if (*error == QLatin1String("os_not_allowed")) throw UnauthorizedOSException();
        throwUnexpected(response);
    }
    // Both steps must succeed: a missing status and one that cannot be mapped to a result end
    // alike in throwUnexpected.
    if (const auto status = textOf(answer, "authorizationStatus"))
        if (const auto result = deviceAccessRequestResultFromWire(*status)) co_return *result;
    throwUnexpected(response);
}

// Sends the code once unsigned. A 200 settles it at once; otherwise the answer must hold a
// challenge, and the same body is sent again with the signature added.
QCoro::Task<void> KelvaroProApiDeviceAuthorization::checkDevice(QString deviceValidationCode) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    // Taken before the first request, so that the challenge and its answer stay within one hold of
    // the lock.
    auto proof = co_await api._deviceProof.lock();
    auto body = api._deviceBody();
    body["deviceValidationCode"] = json::stringValue(deviceValidationCode);
    // The body is not moved here, because the second request needs the same fields.
    const auto first = co_await api._post(QStringLiteral("check-device"), body);
    if (first.statusCode == 200) co_return;
    const auto challenge = textOf(parseObject(first), "deviceChallenge");
    if (!challenge) throwUnexpected(first);

    body["deviceChallengeResponse"] = json::stringValue(co_await api._signDeviceChallenge(*challenge));
    const auto second = co_await api._post(QStringLiteral("check-device"), std::move(body));
    if (second.statusCode == 400) throwUnexpected(second);
    if (second.statusCode == 404) throw ProServerNotFoundException();
    if (second.statusCode == 200) co_return;
    // Only the signed answer has its error value translated; the first one is searched for a
    // challenge and nothing else.
    const auto error = errorOf(parseObject(second));
    if (!error) co_return;
    if (*error == QLatin1String("revoked")) throw ProDeviceRevokedException();
    if (*error == QLatin1String("bad_code")) throw WrongValidationCodeException();
    if (*error == QLatin1String("expired_code")) throw ExpiredCodeException();
    // A device that waits for its administrator is told so, as at unlock.
    if (*error == QLatin1String("pending_admin_authorization")) throw PendingAdminAuthorizationException();
    throwUnexpected(second);
}

QCoro::Task<void> KelvaroProApiDeviceAuthorization::revokeAnyDeviceWhithFullAuthentication(QString deviceToDelete) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["deviceToDelete"] = json::stringValue(deviceToDelete);
    const auto response = co_await api._postWithReauth(QStringLiteral("revoke-device"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

// Takes the lock and leaves the exchange to _selfRevokeDevice, which calls itself for the signed
// request. Keeping the lock out of that method means it is taken once for both requests.
QCoro::Task<void> KelvaroProApiDeviceAuthorization::selfRevokeDeviceWhithoutFullAuthentication(
    QString deviceToDelete, std::optional<QString> deviceChallengeResponse) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto proof = co_await api._deviceProof.lock();
    co_await _selfRevokeDevice(std::move(deviceToDelete), std::move(deviceChallengeResponse));
}

QCoro::Task<void> KelvaroProApiDeviceAuthorization::_selfRevokeDevice(QString deviceToDelete,
                                                                      std::optional<QString> deviceChallengeResponse) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._deviceBody();
    body["deviceToDelete"] = json::stringValue(deviceToDelete);
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = json::stringValue(*deviceChallengeResponse);
    const auto response = co_await api._post(QStringLiteral("revoke-device"), std::move(body));
    // Decided on the status alone, before parsing, so a successful answer may have any body. A 401
    // also ends the call normally.
    if ((response.statusCode >= 200 && response.statusCode <= 299) || response.statusCode == 401) co_return;
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto challenge = textOf(parseObject(response), "deviceChallenge");
    // A response that was already sent rules out another round. With no response given, a
    // challenge leads to one signed retry; if that retry is challenged too, this throws, so at
    // most two requests are made.
    if (!challenge || deviceChallengeResponse) throwUnexpected(response);
    const QString signature = co_await api._signDeviceChallenge(*challenge);
    co_await _selfRevokeDevice(deviceToDelete, signature);
}

}  // namespace kelvaro
