// Device authorisation and the device list, password reset, the company's configuration
// and the browser set-up preferences.
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"

#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

namespace kelvaro {

using pro_api::errorOf;
using pro_api::isSuccess;
using pro_api::parseObject;
using pro_api::textOf;
using pro_api::throwUnexpected;

// Builds the fields that requestDeviceAccess and updateDeviceMetadata have in common on top of
// _deviceBody. Each caller then adds its own key: the public key or the challenge response. The
// family of the operating system and the app version come from the client, the rest from the
// caller.
boost::json::object KelvaroProApi::_deviceMetadataBody(const QString& deviceName, const QString& deviceType,
                                                       InstallType installType, const QString& osNameAndVersion) const {
    auto body = _deviceBody();
    body["deviceName"] = json::stringValue(deviceName);
    body["deviceType"] = json::stringValue(deviceType);
    body["osFamily"] = json::stringValue(_dependencies.osFamily);
    body["osNameAndVersion"] = json::stringValue(osNameAndVersion);
    body["installType"] = json::stringValue(toName(installType));
    body["appVersion"] = json::stringValue(_appVersion());
    return body;
}

// ---- Device authorisation ----

QCoro::Task<DeviceAccessRequestResult> KelvaroProApi::requestDeviceAccess(QString deviceName, QString devicePublicKey,
                                                                          QString deviceType, InstallType installType,
                                                                          QString osNameAndVersion) {
    // Keeps the client alive in the coroutine frame while a request is awaited, even if the caller
    // lets go of its own pointer. It works only on a client that a shared_ptr owns.
    auto self = shared_from_this();
    auto body = _deviceMetadataBody(deviceName, deviceType, installType, osNameAndVersion);
    body["devicePublicKey"] = json::stringValue(devicePublicKey);
    const auto response = co_await _post(QStringLiteral("request-device-access"), std::move(body));
    if (response.statusCode == 400) throwUnexpected(response);
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto answer = parseObject(response);
    // An error is looked at before the status, and an unlisted one throws, so a status is never
    // read from an answer that reports an error.
    if (const auto error = errorOf(answer)) {
        if (*error == QLatin1String("email_address_not_allowed")) throw UnauthorizedEmailAddressException();
        if (*error == QLatin1String("os_not_allowed")) throw UnauthorizedOSException();
        throwUnexpected(response);
    }
    // A status with no matching DeviceAccessRequestResult falls through to the throw below instead
    // of being returned as some default.
    if (const auto status = textOf(answer, "authorizationStatus"))
        if (const auto result = deviceAccessRequestResultFromWire(*status)) co_return *result;
    throwUnexpected(response);
}

// Runs in up to two requests: the code alone first, then the code with a signed challenge if the
// first answer was not a 200. The exceptions for a revoked device, a wrong code, an expired code
// and a pending administrator come only from the second answer.
QCoro::Task<void> KelvaroProApi::checkDevice(QString deviceValidationCode) {
    auto self = shared_from_this();
    // Held to the end of the coroutine, so that other exchanges that take this lock cannot come
    // between the challenge and its signature.
    auto proof = co_await _deviceProof.lock();
    auto body = _deviceBody();
    body["deviceValidationCode"] = json::stringValue(deviceValidationCode);
    const auto first = co_await _post(QStringLiteral("check-device"), body);
    if (first.statusCode == 200) co_return;
    const auto challenge = textOf(parseObject(first), "deviceChallenge");
    // Without a challenge there is nothing to sign, so an unsuccessful first answer ends here.
    if (!challenge) throwUnexpected(first);

    // Added to the body of the first request, so the validation code goes out again beside the
    // signature.
    body["deviceChallengeResponse"] = json::stringValue(co_await _signDeviceChallenge(*challenge));
    const auto second = co_await _post(QStringLiteral("check-device"), std::move(body));
    if (second.statusCode == 400) throwUnexpected(second);
    if (second.statusCode == 404) throw ProServerNotFoundException();
    if (second.statusCode == 200) co_return;
    const auto error = errorOf(parseObject(second));
    if (!error) co_return;
    if (*error == QLatin1String("revoked")) throw ProDeviceRevokedException();
    if (*error == QLatin1String("bad_code")) throw WrongValidationCodeException();
    if (*error == QLatin1String("expired_code")) throw ExpiredCodeException();
    // A device that waits for its administrator is told so, as at unlock.
    if (*error == QLatin1String("pending_admin_authorization")) throw PendingAdminAuthorizationException();
    throwUnexpected(second);
}

// Revokes a device through _postWithReauth and _identityBody. The self-revocation below uses the
// same endpoint with _deviceBody and proves the device by a signature instead.
QCoro::Task<void> KelvaroProApi::revokeAnyDeviceWhithFullAuthentication(QString deviceToDelete) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["deviceToDelete"] = json::stringValue(deviceToDelete);
    const auto response = co_await _postWithReauth(QStringLiteral("revoke-device"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

// A caller normally leaves the response out, and _selfRevokeDevice obtains it by signing the
// server's challenge. The lock is taken here and not in that method, because the method calls
// itself.
QCoro::Task<void> KelvaroProApi::selfRevokeDeviceWhithoutFullAuthentication(
    QString deviceToDelete, std::optional<QString> deviceChallengeResponse) {
    auto self = shared_from_this();
    auto proof = co_await _deviceProof.lock();
    co_await _selfRevokeDevice(std::move(deviceToDelete), std::move(deviceChallengeResponse));
}

// Sends one request, and on a challenge calls itself once with the signature. It must be entered
// with _deviceProof already held.
QCoro::Task<void> KelvaroProApi::_selfRevokeDevice(QString deviceToDelete,
                                                   std::optional<QString> deviceChallengeResponse) {
    auto self = shared_from_this();
    auto body = _deviceBody();
    body["deviceToDelete"] = json::stringValue(deviceToDelete);
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = json::stringValue(*deviceChallengeResponse);
    const auto response = co_await _post(QStringLiteral("revoke-device"), std::move(body));
    // Any status from 200 to 299 counts as done, and so does 401; neither body is parsed.
    if ((response.statusCode >= 200 && response.statusCode <= 299) || response.statusCode == 401) co_return;
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto challenge = textOf(parseObject(response), "deviceChallenge");
    // The second condition stops the recursion. First call: no response, challenge received, sign
    // and call again. Second call: response present, so a new challenge throws.
    if (!challenge || deviceChallengeResponse) throwUnexpected(response);
    const QString signature = co_await _signDeviceChallenge(*challenge);
    co_await _selfRevokeDevice(deviceToDelete, signature);
}

// ---- Authorised devices ----

QCoro::Task<std::vector<ProAuthorizedDevice>> KelvaroProApi::getAuthorizedDevices() {
    auto self = shared_from_this();
    const auto response = co_await _postWithReauth(QStringLiteral("get-authorized-devices"), _identityBody());
    if (!isSuccess(response)) throwUnexpected(response);
    // The list is read from the "devices" key, and each entry is converted by
    // ProAuthorizedDevice::fromMap.
    co_return pro_api::readObjectList(parseObject(response), "devices", &ProAuthorizedDevice::fromMap);
}

QCoro::Task<void> KelvaroProApi::renameDevice(QString deviceId, QString newName) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["deviceToRename"] = json::stringValue(deviceId);
    body["newName"] = json::stringValue(newName);
    const auto response = co_await _postWithReauth(QStringLiteral("rename-device"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

// A refresh that callers need not guard against ordinary failures: these go to the reporter. Only
// a revocation is passed on from the requests, since the caller has to react to it.
QCoro::Task<void> KelvaroProApi::updateDeviceMetadata(QString deviceName, QString deviceType, InstallType installType,
                                                      QString osNameAndVersion) {
    auto self = shared_from_this();
    auto body = _deviceMetadataBody(deviceName, deviceType, installType, osNameAndVersion);
    // Sent as an explicit null until there is a signature to put in its place.
    body["deviceChallengeResponse"] = nullptr;

    std::exception_ptr failure;
    try {
        // Scoped to the try block, so the lock object is destroyed before a failure is reported.
        auto proof = co_await _deviceProof.lock();
        co_await _updateDeviceMetadataRequests(std::move(body));
    } catch (const ProDeviceRevokedException&) {
        // This handler has to come first; the catch-all below would turn the revocation into a
        // mere report.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportTo(*_dependencies.reporter, kUpdateDeviceMetadataTag, failure);
}

// Repeats the same request with the signature filled in when the server sends a challenge. The
// by-value body belongs to this coroutine, so changing it does not touch the caller's.
QCoro::Task<void> KelvaroProApi::_updateDeviceMetadataRequests(boost::json::object body) {
    auto self = shared_from_this();
    for (int attempt = 1;; ++attempt) {
        const auto response = co_await _post(QStringLiteral("update-device-metadata"), body);
        // updateDeviceMetadata catches this one and reports it, so its own caller does not see it.
        if (response.statusCode == 404) throw ProServerNotFoundException();
        if (response.statusCode == 200) co_return;
        // An empty answer has no challenge or error to read, so it is rejected before parsing.
        if (response.body.isEmpty()) throwUnexpected(response);
        const auto answer = parseObject(response);
        if (const auto challenge = textOf(answer, "deviceChallenge")) {
            // Bounds the loop to two requests. With attempt at 1 the challenge is signed and the
            // loop continues; with attempt at 2 another challenge ends it.
            if (attempt > 1) co_return;
            body["deviceChallengeResponse"] = json::stringValue(co_await _signDeviceChallenge(*challenge));
            continue;
        }
        // The comparison is with an optional: when the answer has no error it is false, and the
        // answer is treated as unexpected.
        if (errorOf(answer) == QStringLiteral("device_deleted")) throw ProDeviceRevokedException();
        throwUnexpected(response);
    }
}

// ---- Password reset ----

QCoro::Task<void> KelvaroProApi::backupPassword(std::vector<ProPasswordBackup> backups) {
    auto self = shared_from_this();
    auto body = _identityBody();
    boost::json::array list;
    // The backups are sent in the order given. An empty vector still makes a request, with an
    // empty "backups" array.
    for (const auto& backup : backups) list.emplace_back(backup.toJson());
    body["backups"] = std::move(list);
    const auto response = co_await _postWithReauth(QStringLiteral("backup-password"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

// Holds the lock around the whole exchange and returns the status found by _requestPasswordReset,
// which may need a signed second request.
QCoro::Task<PasswordResetRequestStatus> KelvaroProApi::requestPasswordReset(
    std::optional<QString> deviceChallengeResponse) {
    auto self = shared_from_this();
    auto proof = co_await _deviceProof.lock();
    co_return co_await _requestPasswordReset(std::move(deviceChallengeResponse));
}

// Expects the caller to hold _deviceProof. Unlike the self-revocation, it has no early return for
// a successful status, because the result has to be read from the body.
QCoro::Task<PasswordResetRequestStatus> KelvaroProApi::_requestPasswordReset(
    std::optional<QString> deviceChallengeResponse) {
    auto self = shared_from_this();
    auto body = _deviceBody();
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = json::stringValue(*deviceChallengeResponse);
    const auto response = co_await _post(QStringLiteral("request-password-reset"), std::move(body));
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto answer = parseObject(response);
    if (const auto challenge = textOf(answer, "deviceChallenge")) {
        // A challenge in reply to a signed request throws, so the recursion is at most one level
        // deep.
        if (deviceChallengeResponse) throwUnexpected(response);
        const QString signature = co_await _signDeviceChallenge(*challenge);
        co_return co_await _requestPasswordReset(signature);
    }
    // Reached only when the answer holds no challenge. A missing or unmapped status goes on to the
    // throw.
    if (const auto status = textOf(answer, "resetStatus"))
        if (const auto result = passwordResetRequestStatusFromWire(*status)) co_return *result;
    throwUnexpected(response);
}

// Returns the encrypted backup as the server sent it; nothing is decrypted here. The reset token
// is passed on to both requests of the exchange.
QCoro::Task<QString> KelvaroProApi::getPasswordBackup(QString resetToken,
                                                      std::optional<QString> deviceChallengeResponse) {
    auto self = shared_from_this();
    auto proof = co_await _deviceProof.lock();
    co_return co_await _getPasswordBackup(std::move(resetToken), std::move(deviceChallengeResponse));
}

// Looks in the answer for a challenge, then an error, then the backup, and the first one found
// decides. An answer with a challenge and an error is therefore signed and retried before any
// error is raised. The caller must hold _deviceProof.
QCoro::Task<QString> KelvaroProApi::_getPasswordBackup(QString resetToken,
                                                       std::optional<QString> deviceChallengeResponse) {
    auto self = shared_from_this();
    auto body = _deviceBody();
    body["resetToken"] = json::stringValue(resetToken);
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = json::stringValue(*deviceChallengeResponse);
    const auto response = co_await _post(QStringLiteral("get-password-backup"), std::move(body));
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto answer = parseObject(response);
    if (const auto challenge = textOf(answer, "deviceChallenge")) {
        if (deviceChallengeResponse) throwUnexpected(response);
        const QString signature = co_await _signDeviceChallenge(*challenge);
        // The token was not moved into the body, since this second request needs it again.
        co_return co_await _getPasswordBackup(resetToken, signature);
    }
    // The four listed values let the caller tell a request still waiting for approval from one
    // that is missing, expired or sent with a bad token.
    if (const auto error = errorOf(answer)) {
        if (*error == QLatin1String("not_admin_authorized")) throw PasswordResetRequestNotYetAuthorizedException();
        if (*error == QLatin1String("no_request")) throw PasswordResetRequestNotFoundException();
        if (*error == QLatin1String("bad_token")) throw PasswordResetRequestBadTokenException();
        if (*error == QLatin1String("expired")) throw PasswordResetRequestExpiredTokenException();
        throwUnexpected(response);
    }
    // Only the presence of the text is checked; whether it can be decrypted is left to the caller.
    if (auto backup = textOf(answer, "encryptedPasswordBackup")) co_return *backup;
    throwUnexpected(response);
}

// ---- Company configuration ----

QCoro::Task<std::vector<WebsiteConfig>> KelvaroProApi::getUrlList() {
    auto self = shared_from_this();
    // Goes out with _identityBody through _postWithReauth, like the other calls here that do not
    // use the device proof or _deviceBody.
    const auto response = co_await _postWithReauth(QStringLiteral("url-list"), _identityBody());
    if (!isSuccess(response)) throwUnexpected(response);
    co_return pro_api::readObjectList(parseObject(response), "urlList", &WebsiteConfig::fromJson);
}

// Static, so it can run before a client exists and uses no session or device field. The reporter
// is handed over to the request.
QCoro::Task<ProConfigResponse> KelvaroProApi::getProConfig(QString serverUrl, std::shared_ptr<ErrorReporter> reporter) {
    const auto response =
        co_await postRequest(serverUrl, QStringLiteral("bank-config"), boost::json::object(), std::move(reporter));
    // A 301 is not followed to another address here; it is taken, like a 404, to mean that there
    // is no pro server at this one.
    if (response.statusCode == 301 || response.statusCode == 404) throw ProServerNotFoundException();
    if (response.statusCode == 400) throwUnexpected(response);
    co_return ProConfigResponse::fromJson(parseObject(response));
}

// ---- Browser set-up preferences ----

QCoro::Task<BrowserSetupPreferences> KelvaroProApi::getBrowserSetupPreference() {
    // Reading the preference needs only the device body and _post, whereas
    // setBrowserSetupPreference goes through _postWithReauth with the identity body.
    auto self = shared_from_this();
    auto body = _deviceBody();
    body["appVersion"] = json::stringValue(_appVersion());
    const auto response = co_await _post(QStringLiteral("get-browser-setup-preference"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
    co_return BrowserSetupPreferences::fromJson(parseObject(response));
}

QCoro::Task<void> KelvaroProApi::setBrowserSetupPreference(bool forceUseSafeBrowserSetup) {
    auto self = shared_from_this();
    auto body = _identityBody();
    // Stored as a JSON boolean, so false is sent explicitly and can switch the preference off.
    body["forceUseSafeBrowserSetup"] = forceUseSafeBrowserSetup;
    const auto response = co_await _postWithReauth(QStringLiteral("set-browser-setup-preference"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

}  // namespace kelvaro
