// The client's requests and the renewal of its device session.
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"

#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_authentication_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <coroutine>
#include <stdexcept>
#include <vector>

namespace kelvaro {

using pro_api::optionalText;
using pro_api::textOf;

namespace {

// A coroutine with parameters of its own: they are copied into its frame, so the persistor lives
// until the read ends, whatever becomes of the lambda that started it.
QCoro::Task<std::optional<Base64KeyPair>> readKeyPair(std::shared_ptr<ProDeviceAuthenticationKeyPairPersistor> keyPairs,
                                                      std::int64_t vaultIndex) {
    co_return co_await keyPairs->get(vaultIndex);
}

// Only the server's verdict on the password itself proves it wrong.
bool passwordRefused(const std::exception_ptr& failure) {
    // An exception_ptr shows its type only when rethrown; the catch-all keeps the exception from
    // leaving this function.
    try {
        std::rethrow_exception(failure);
    } catch (const WrongMasterPasswordException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

KelvaroProApiDependencies proApiDependencies(std::shared_ptr<ProDeviceAuthenticationKeyPairPersistor> keyPairs,
                                             std::function<QString()> appVersion,
                                             std::shared_ptr<ErrorReporter> reporter) {
    KelvaroProApiDependencies dependencies;
    dependencies.appVersion = std::move(appVersion);
    dependencies.reporter = std::move(reporter);
    dependencies.deviceAuthenticationKeyPair = [keyPairs](std::int64_t vaultIndex) {
        return readKeyPair(keyPairs, vaultIndex);
    };
    dependencies.osFamily = thisMachineDeviceMetadataSources().osFamily;
    return dependencies;
}

// One renewal of the device session that every request answered 401 meanwhile waits for.
struct KelvaroProApi::Renewal {
    bool finished = false;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiters;

    // Sets the outcome before resuming anyone, so a coroutine that awaits from now on does not
    // suspend at all. The list is swapped out first because resume() runs the waiter's code on the
    // spot, and that code must not change the vector being walked.
    void finish(std::exception_ptr outcome) {
        finished = true;
        failure = std::move(outcome);
        for (auto waiter : std::exchange(waiters, {})) waiter.resume();
    }

    // Shares ownership of the renewal, so its outcome can still be read after the client has
    // dropped _renewal.
    struct Awaiter {
        std::shared_ptr<Renewal> renewal;
        bool await_ready() const noexcept { return renewal->finished; }
        void await_suspend(std::coroutine_handle<> waiter) { renewal->waiters.push_back(waiter); }
        // Each waiter fails with the same exception as the caller that ran the renewal.
        void await_resume() const {
            if (renewal->failure) std::rethrow_exception(renewal->failure);
        }
    };
};

std::shared_ptr<KelvaroProApi> KelvaroProApi::create(ProVaultPublicDescription description,
                                                     KelvaroProApiDependencies dependencies) {
    return std::make_shared<KelvaroProApi>(Passkey{}, std::move(description), std::move(dependencies));
}

KelvaroProApi::KelvaroProApi(Passkey, ProVaultPublicDescription description, KelvaroProApiDependencies dependencies)
    : _description(std::move(description)), _dependencies(std::move(dependencies)) {
    // Checked once here, so the calls can pass the reporter on without testing it.
    if (!_dependencies.reporter) throw std::invalid_argument("KelvaroProApi: no reporter");
}

void KelvaroProApi::setMasterPassword(const QString& password) {
    QByteArray bytes = password.toUtf8();
    _masterPassword = SecretBytes::copyOf(BytesView(bytes));
    // The intermediate UTF-8 buffer holds the password in clear, so it is wiped as soon as the
    // copy is made.
    wipe(bytes);
}

QUrl KelvaroProApi::endpointUrl(const QString& serverUrl, const QString& endpoint) {
    return QUrl(urlWithCleanEnd(serverUrl) + QStringLiteral("/api2/") + endpoint);
}

QCoro::Task<KelvaroApiResponse> KelvaroProApi::postRequest(QString serverUrl, QString endpoint,
                                                           boost::json::object body,
                                                           std::shared_ptr<ErrorReporter> reporter) {
    return ProxiedRequest::postForJSON(endpointUrl(serverUrl, endpoint), std::move(body), std::move(reporter));
}

// A request already started keeps the old address, since _post reads the URL when it is called;
// its repeat after a 401 goes to the new one.
void KelvaroProApi::setNewServerUrl(const QString& newServerUrl) {
    auto description = _description;
    description.serverUrl = newServerUrl;
    _description = std::move(description);
}

QString KelvaroProApi::_appVersion() const {
    // Without a reader the version is an empty text; calling an empty std::function would throw
    // std::bad_function_call.
    return _dependencies.appVersion ? _dependencies.appVersion() : QString();
}

boost::json::object KelvaroProApi::_deviceBody() const {
    boost::json::object body;
    body["userEmail"] = json::stringValue(_description.email);
    body["deviceId"] = json::stringValue(_description.deviceId);
    return body;
}

boost::json::object KelvaroProApi::_identityBody() const {
    auto body = _deviceBody();
    // A snapshot of the session at this moment. _postWithReauth later takes it from the body to
    // learn which session the server rejected.
    body["deviceSession"] = optionalText(_deviceSession);
    body["appVersion"] = json::stringValue(_appVersion());
    return body;
}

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

QCoro::Task<KelvaroApiResponse> KelvaroProApi::_post(QString endpoint, boost::json::object body) {
    return postRequest(_description.serverUrl, std::move(endpoint), std::move(body), _dependencies.reporter);
}

// Sends the request at most twice. A first 404 throws and other statuses except 401 go back to the
// caller; after a 401 and a successful renewal the second answer is returned as it stands, so a
// second 401 or 404 arrives as a plain response.
QCoro::Task<KelvaroApiResponse> KelvaroProApi::_postWithReauth(QString endpoint, boost::json::object body) {
    auto self = shared_from_this();
    // Passes copies, because the repeat below needs the endpoint and the body again.
    auto response = co_await _post(endpoint, body);
    if (response.statusCode == 404) throw ProServerNotFoundException();
    if (response.statusCode != 401) co_return response;

    co_await _renewSessionAfter401(textOf(body, "deviceSession"));
    // Only a body that carried a session gets the new one; the other fields are repeated as first
    // sent.
    if (auto* session = body.if_contains("deviceSession")) *session = optionalText(_deviceSession);
    co_return co_await _post(endpoint, std::move(body));
}

// The first caller runs the renewal, later ones wait for it. For example, three requests sent with
// session A get a 401: the first renews the session to B, the other two resume and all three
// repeat with B. A 401 for A that comes in after that starts a new Renewal, finds under the lock
// that B differs from A, and skips the authentication.
QCoro::Task<void> KelvaroProApi::_renewSessionAfter401(std::optional<QString> sentSession) {
    auto self = shared_from_this();
    if (auto running = _renewal) {
        // A named awaiter: GCC 12 destroys a temporary one inside co_await twice.
        Renewal::Awaiter wait{running};
        co_await wait;
        co_return;
    }
    auto renewal = std::make_shared<Renewal>();
    // Published before the first co_await, so another 401 cannot slip in and start a second
    // renewal.
    _renewal = renewal;
    std::exception_ptr failure;
    try {
        // Held only within the try block, so it is free again before the waiters resume and
        // perhaps need a device proof themselves.
        auto proof = co_await _deviceProof.lock();
        // Checked once the device proofs before this one are over: they may have renewed the
        // session, or the vault may have locked meanwhile.
        const bool renewedMeanwhile = sentSession && _deviceSession && *_deviceSession != *sentSession;
        // If no session was sent, or none is held now, there is nothing to compare and the renewal
        // goes ahead.
        if (!renewedMeanwhile) {
            // Locked: an empty password would count as a wrong one, towards blocking the account.
            if (!_deviceSession && !_masterPassword) throw VaultLockedException();
            co_await _reauthenticate();
        }
    } catch (...) {
        // Kept instead of thrown on, because the waiters must be released after a failure too;
        // otherwise they would stay suspended.
        failure = std::current_exception();
    }
    // Cleared before finish(), which runs the waiters at once: a new 401 met from there must start
    // a fresh renewal, not take over this one's outcome.
    _renewal.reset();
    renewal->finish(failure);
    if (failure) std::rethrow_exception(failure);
}

// Publishes no _renewal: a 401 arriving meanwhile starts its own, queues for the lock, and then
// skips the work if the session has changed.
QCoro::Task<void> KelvaroProApi::fullReauth() {
    auto self = shared_from_this();
    auto proof = co_await _deviceProof.lock();
    co_await _reauthenticate();
}

QCoro::Task<void> KelvaroProApi::_reauthenticate() {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await _fullReauthSteps();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // A password the server refused is not kept in memory.
    if (passwordRefused(failure)) clearMasterPassword();
    std::rethrow_exception(failure);
}

// Fetches the challenges, answers the password one and the device one, and sends both answers
// together. The caller's hold on _deviceProof keeps another device proof from fetching challenges
// in between.
QCoro::Task<void> KelvaroProApi::_fullReauthSteps() {
    auto self = shared_from_this();
    const auto challenges = co_await getAuthenticationChallenges();
    const auto* full = std::get_if<DeviceAndPasswordChallenge>(&challenges);
    // This is not a refused password, so _reauthenticate keeps the held one.
    if (!full) throw std::logic_error("Should not reauthenticate with a DeviceChallenge");
    const DeviceAndPasswordChallenge challenge = *full;
    const QString passwordResponse = co_await getPasswordChallengeResponse(challenge);
    const QString deviceResponse = co_await _signDeviceChallenge(challenge.deviceChallenge);
    co_await authenticate(deviceResponse, passwordResponse);
}

QCoro::Task<QString> KelvaroProApi::getPasswordChallengeResponse(DeviceAndPasswordChallenge challenge) {
    auto self = shared_from_this();
    if (!_masterPassword) co_return QString();
    QString password =
        QString::fromUtf8(reinterpret_cast<const char*>(_masterPassword->data()), qsizetype(_masterPassword->size()));
    co_return co_await KelvaroCryptographyV2::computePasswordChallengeResponse(
        std::move(password), challenge.passwordChallenge, challenge.passwordDerivationSalt, challenge.cpuCost,
        challenge.dataFormat, challenge.derivationAlgorithm, challenge.memoryCost);
}

QCoro::Task<QString> KelvaroProApi::_signDeviceChallenge(QString deviceChallenge) {
    auto self = shared_from_this();
    if (!_dependencies.deviceAuthenticationKeyPair)
        throw std::logic_error("No reader of the device authentication key pair");
    // The key pair is read anew for each signature and is not kept in a member of the client.
    const auto keyPair = co_await _dependencies.deviceAuthenticationKeyPair(_description.index);
    // Thrown before authenticate() is reached, so a vault without a stored key sends no password
    // answer to the server.
    if (!keyPair) throw std::logic_error("No device authentication key pair is stored for this vault");
    co_return KelvaroCryptographyV2::signWithPrivateKey(deviceChallenge, keyPair->privateKey);
}

}  // namespace kelvaro
