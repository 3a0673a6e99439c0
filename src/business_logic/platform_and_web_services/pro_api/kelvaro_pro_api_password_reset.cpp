/*
 * Uploads password backups to the pro server, requests a password reset and fetches an encrypted
 * backup. Uploading sends the identity body through _postWithReauth; the two recovery calls send
 * the device body through plain _post and prove the device by signing a challenge. Each recovery
 * call is split: the public method takes the _deviceProof lock, and the private one runs the
 * exchange, calling itself again with a signature when challenged. Answers of no expected shape
 * end in throwUnexpected.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_password_reset.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace pro_api;

QCoro::Task<void> KelvaroProApiPasswordReset::backupPassword(std::vector<ProPasswordBackup> backups) {
    // The coroutine frame owns this shared_ptr, so the client stays alive across each co_await
    // even if the caller drops its own reference. The client must already be owned by a
    // shared_ptr, or shared_from_this throws.
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    boost::json::array list;
    for (const auto& backup : backups) list.emplace_back(backup.toJson());
    body["backups"] = std::move(list);
    const auto response = co_await api._postWithReauth(QStringLiteral("backup-password"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

QCoro::Task<PasswordResetRequestStatus> KelvaroProApiPasswordReset::requestPasswordReset(
    std::optional<QString> deviceChallengeResponse) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    // Stays in the frame until the inner call has finished, so one lock covers the first request,
    // the signing and the repeat. The repeat goes to the private method and does not lock again.
    auto proof = co_await api._deviceProof.lock();
    co_return co_await _requestPasswordReset(std::move(deviceChallengeResponse));
}

QCoro::Task<PasswordResetRequestStatus> KelvaroProApiPasswordReset::_requestPasswordReset(
    std::optional<QString> deviceChallengeResponse) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._deviceBody();
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = json::stringValue(*deviceChallengeResponse);
    const auto response = co_await api._post(QStringLiteral("request-password-reset"), std::move(body));
    // Tested before parsing, because the body of a 404 need not be JSON and would then raise a
    // parser error instead.
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto answer = parseObject(response);
    if (const auto challenge = textOf(answer, "deviceChallenge")) {
        // A challenge that comes back although a response was sent is not signed again. Called
        // without a response, the method therefore posts at most twice; called with one, once.
        if (deviceChallengeResponse) throwUnexpected(response);
        const QString signature = co_await api._signDeviceChallenge(*challenge);
        co_return co_await _requestPasswordReset(signature);
    }
    // A status text that passwordResetRequestStatusFromWire does not know falls through to
    // throwUnexpected, as a missing one does.
    if (const auto status = textOf(answer, "resetStatus"))
        if (const auto result = passwordResetRequestStatusFromWire(*status)) co_return *result;
    throwUnexpected(response);
}

QCoro::Task<QString> KelvaroProApiPasswordReset::getPasswordBackup(QString resetToken,
                                                                   std::optional<QString> deviceChallengeResponse) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto proof = co_await api._deviceProof.lock();
    co_return co_await _getPasswordBackup(std::move(resetToken), std::move(deviceChallengeResponse));
}

QCoro::Task<QString> KelvaroProApiPasswordReset::_getPasswordBackup(QString resetToken,
                                                                    std::optional<QString> deviceChallengeResponse) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._deviceBody();
    body["resetToken"] = json::stringValue(resetToken);
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = json::stringValue(*deviceChallengeResponse);
    const auto response = co_await api._post(QStringLiteral("get-password-backup"), std::move(body));
    if (response.statusCode == 404) throw ProServerNotFoundException();
    const auto answer = parseObject(response);
    // Looked at before "error", so an answer holding both is treated as a challenge.
    if (const auto challenge = textOf(answer, "deviceChallenge")) {
        if (deviceChallengeResponse) throwUnexpected(response);
        const QString signature = co_await api._signDeviceChallenge(*challenge);
        co_return co_await _getPasswordBackup(resetToken, signature);
    }
    // Each error a caller can act on gets its own exception type; other values surface as an
    // unexpected result.
    if (const auto error = errorOf(answer)) {
        if (*error == QLatin1String("not_admin_authorized")) throw PasswordResetRequestNotYetAuthorizedException();
        if (*error == QLatin1String("no_request")) throw PasswordResetRequestNotFoundException();
        if (*error == QLatin1String("bad_token")) throw PasswordResetRequestBadTokenException();
        if (*error == QLatin1String("expired")) throw PasswordResetRequestExpiredTokenException();
        throwUnexpected(response);
    }
    // Handed back as received; nothing here decrypts it.
    if (auto backup = textOf(answer, "encryptedPasswordBackup")) co_return *backup;
    throwUnexpected(response);
}

}  // namespace kelvaro
