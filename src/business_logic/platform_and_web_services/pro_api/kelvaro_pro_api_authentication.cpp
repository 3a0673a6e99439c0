/*
 * Opens and closes a device session with the pro server by way of the KelvaroProApi client that
 * this object belongs to. getAuthenticationChallenges fetches what has to be answered, the caller
 * works out the answers, and authenticate sends them and stores the session it gets back in the
 * client. disconnect sends that session to the server and then drops the local state, whether or
 * not the request worked. Several error values in the JSON answers become exception types of their
 * own, so callers can tell them apart without reading the answer.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_authentication.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

namespace kelvaro {

using namespace pro_api;

namespace {

// The "error" values of "authenticate" are logged by name; any other value only by its size,
// since a server may put anything there.
QString loggedAuthenticateError(const QString& error) {
    // These are the values that authenticate compares against. A value handled there but absent
    // here would be logged only by its size.
    static const QStringList known{QStringLiteral("blocked"), QStringLiteral("expired"), QStringLiteral("bad_password"),
                                   QStringLiteral("bad_device_challenge_response")};
    // For example "expired" is logged as it stands, while "quota" becomes "unknown value of 5
    // characters".
    if (known.contains(error)) return error;
    return QStringLiteral("unknown value of ") + QString::number(error.size()) + QStringLiteral(" characters");
}

}  // namespace

QCoro::Task<AuthenticationChallenges> KelvaroProApiAuthentication::getAuthenticationChallenges() {
    // The shared pointer lives in the coroutine frame, so the client cannot be destroyed while a
    // request is awaited. The client must already be owned by a shared_ptr, or shared_from_this
    // throws.
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._deviceBody();
    const auto response = co_await api._post(QStringLiteral("get-authentication-challenges"), std::move(body));
    if (response.statusCode == 400) throwUnexpected(response);
    if (response.statusCode == 404) throw ProServerNotFoundException();

    const auto answer = parseObject(response);
    // The branch ends in a throw for values it does not list, so the code below it runs only for
    // an answer without an error.
    if (const auto error = errorOf(answer)) {
        if (*error == QLatin1String("revoked")) throw ProDeviceRevokedException();
        if (*error == QLatin1String("revoked_by_admin")) throw RevokedByAdminException();
        if (*error == QLatin1String("other_authorization_status")) throw PendingAuthorizationException();
        if (*error == QLatin1String("pending_admin_authorization")) throw PendingAdminAuthorizationException();
        // This error value is not a failure here: the caller gets a device challenge alone,
        // without the password fields.
        if (*error == QLatin1String("empty_data"))
            co_return AuthenticationChallenges{DeviceChallenge{json::readString(answer, "deviceChallenge")}};
        throwUnexpected(response);
    }
    // Tested before the challenges, so an answer that holds both a new address and challenges
    // still ends in the exception.
    if (json::has(answer, "newEmailAddress"))
        throw NewEmailAddressException(json::readString(answer, "newEmailAddress"));
    if (json::has(answer, "deviceChallenge") && json::has(answer, "passwordChallenge") &&
        json::has(answer, "passwordDerivationSalt")) {
        DeviceAndPasswordChallenge challenge;
        challenge.deviceChallenge = json::readString(answer, "deviceChallenge");
        challenge.passwordChallenge = json::readString(answer, "passwordChallenge");
        challenge.passwordDerivationSalt = json::readString(answer, "passwordDerivationSalt");
        // The format is optional in the answer; when it is absent the password data is taken to be
        // in the deprecatedP002 format.
        const auto dataFormat = json::readOptString(answer, "dataFormat");
        challenge.dataFormat = dataFormat ? XPasswordEncryptedDataFormat::fromString(*dataFormat)
                                          : PasswordEncryptedDataFormat::deprecatedP002;
        challenge.derivationAlgorithm = json::readString(answer, "derivationAlgorithm");
        challenge.cpuCost = json::readStrictInt(answer, "cpuCost");
        challenge.memoryCost = json::readStrictInt(answer, "memoryCost");
        challenge.hasPasswordBackup = json::readBool(answer, "hasPasswordBackup");
        co_return AuthenticationChallenges{std::move(challenge)};
    }
    // No co_return follows, so the coroutine relies on throwUnexpected to throw for an answer that
    // has neither an error, a new address nor the three challenge fields.
    throwUnexpected(response);
}

// The strings are taken by value because a coroutine may outlive the arguments of its caller. A
// normal return means that a new device session is stored; each failure leaves by an exception
// before the assignment, so the earlier session then stays as it was.
QCoro::Task<void> KelvaroProApiAuthentication::authenticate(QString deviceChallengeResponse,
                                                            QString passwordChallengeResponse) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    boost::json::object body;
    body["deviceId"] = json::stringValue(api._description.deviceId);
    body["userEmail"] = json::stringValue(api._description.email);
    body["passwordChallengeResponse"] = json::stringValue(passwordChallengeResponse);
    body["deviceChallengeResponse"] = json::stringValue(deviceChallengeResponse);
    const auto response = co_await api._post(QStringLiteral("authenticate"), std::move(body));
    if (response.statusCode == 400) throwUnexpected(response);
    // Checked before parsing, so that an empty answer is reported with the device id as context.
    if (response.body.isEmpty())
        throwUnexpected(response, QStringLiteral("when trying to authenticate on device ") + api._description.deviceId);

    const auto answer = parseObject(response);
    if (const auto error = errorOf(answer)) {
        // Logged before the value is examined, since the branches below leave by throwing.
        api._dependencies.reporter->addLog(QStringLiteral("authenticate error: ") + loggedAuthenticateError(*error));
        if (*error == QLatin1String("blocked"))
            throw AuthBlockedException(
                DateTime::parse(json::readString(answer, "nextRetryDate").toStdString(), "nextRetryDate"));
        if (*error == QLatin1String("expired")) throwUnexpected(response);
        if (*error == QLatin1String("bad_password")) throw WrongMasterPasswordException();
        if (*error == QLatin1String("bad_device_challenge_response")) throw BadDeviceChallengeResponse();
    }
    if (auto session = textOf(answer, "deviceSession")) {
        api._deviceSession = std::move(session);
        co_return;
    }
    throwUnexpected(response);
}

QCoro::Task<void> KelvaroProApiAuthentication::disconnect() {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    boost::json::object body;
    // The session has to be copied into the request before it is reset at the end.
    body["deviceSession"] = optionalText(api._deviceSession);
    std::exception_ptr failure;
    try {
        co_await api._post(QStringLiteral("disconnect"), std::move(body));
    } catch (...) {
        // The exception is kept rather than handled here, so that control goes on to the clearing
        // below. The content of a reply is not examined; only an exception counts as a failure.
        failure = std::current_exception();
    }
    std::exception_ptr reportFailure;
    if (failure) {
        try {
            reportTo(*api._dependencies.reporter, kDisconnectTag, failure);
        } catch (...) {
            // A reporter that throws must not skip the clearing either, so its exception is held
            // back too.
            reportFailure = std::current_exception();
        }
    }
    api._deviceSession.reset();
    api._searchSession.reset();
    api.clearMasterPassword();
    // Rethrown last, when both sessions and the password are already gone.
    if (reportFailure) std::rethrow_exception(reportFailure);
}

}  // namespace kelvaro
