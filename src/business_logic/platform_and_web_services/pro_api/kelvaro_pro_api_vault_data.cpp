// The pro vault's data, the pro shared vaults and their recipients.
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"

#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/exceptions/server_answer_redaction.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <functional>
#include <optional>
#include <stdexcept>

namespace kelvaro {

using pro_api::errorOf;
using pro_api::isSuccess;
using pro_api::parseObject;
using pro_api::textOf;
using pro_api::throwUnexpected;

namespace {

boost::json::array idList(const std::vector<std::int64_t>& ids) {
    boost::json::array list;
    for (const auto id : ids) list.emplace_back(id);
    return list;
}

// The answer with the vault's data read from it, if it reads as such.
struct VaultDataAnswer {
    boost::json::object answer;
    std::optional<ProDataResponse> data;
    std::exception_ptr readFailure;
};

// The answer of a large vault is megabytes of text: parsed and read on a worker.
std::function<VaultDataAnswer()> vaultDataReading(KelvaroApiResponse response) {
    return [response = std::move(response)] {
        VaultDataAnswer read{parseObject(response), std::nullopt, nullptr};
        try {
            read.data = ProDataResponse::fromMap(read.answer);
        } catch (...) {
            read.readFailure = std::current_exception();
        }
        return read;
    };
}

}  // namespace

// ---- Vault data ----

QCoro::Task<ProDataResponse> KelvaroProApi::getVaultData() {
    auto self = shared_from_this();
    const auto response = co_await _postWithReauth(QStringLiteral("get-vault-data"), _identityBody());
    if (response.body.isEmpty()) throwUnexpected(response);
    auto reading = fileWorkOnWorker(vaultDataReading(response));
    VaultDataAnswer read = co_await std::move(reading);
    const boost::json::object& answer = read.answer;
    if (const auto error = errorOf(answer)) {
        if (*error == QLatin1String("revoked")) throw ProDeviceRevokedException();
        if (*error == QLatin1String("revoked_by_admin")) throw RevokedByAdminException();
        throwUnexpected(response);
    }
    if (auto newAddress = textOf(answer, "newEmailAddress")) throw NewEmailAddressException(std::move(*newAddress));
    if (answer.contains("authorizationStatus")) throw PendingAuthorizationException();
    if (read.data) {
        ProDataResponse data = std::move(*read.data);
        co_return data;
    }
    reportTo(*_dependencies.reporter, kGetVaultDataTag, read.readFailure);
    throwUnexpected(response);
}

QCoro::Task<QString> KelvaroProApi::updateVaultData(QString lastUpdatedAt, QString newEncryptedData,
                                                    VaultStats vaultStats) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["newEncryptedData"] = json::stringValue(newEncryptedData);
    body["lastUpdatedAt"] = json::stringValue(lastUpdatedAt);
    body["vaultStats"] = vaultStats.toMap();
    const auto response = co_await _postWithReauth(QStringLiteral("update-vault-data"), std::move(body));
    if (response.body.isEmpty())
        throwUnexpected(response,
                        QStringLiteral("when trying to update-vault-data on device ") + _description.deviceId);
    const auto answer = parseObject(response);
    if (errorOf(answer) == QStringLiteral("outdated")) throw OutdatedDataException();
    if (auto stamp = textOf(answer, "lastUpdatedAt")) co_return *stamp;
    throwUnexpected(response);
}

QCoro::Task<AddProVaultDataResult> KelvaroProApi::addProVaultData(QString deviceChallengeResponse,
                                                                  QString newEncryptedData, QString sharingPublicKey) {
    auto self = shared_from_this();
    auto proof = co_await _deviceProof.lock();
    boost::json::object body;
    body["newEncryptedData"] = json::stringValue(newEncryptedData);
    body["sharingPublicKey"] = json::stringValue(sharingPublicKey);
    body["deviceChallengeResponse"] = json::stringValue(deviceChallengeResponse);
    body["deviceId"] = json::stringValue(_description.deviceId);
    body["userEmail"] = json::stringValue(_description.email);

    for (int attempt = 1;; ++attempt) {
        const auto response = co_await _post(QStringLiteral("add-new-data"), body);
        if (response.statusCode == 404) throw ProServerNotFoundException();
        if (response.body.isEmpty()) throwUnexpected(response);
        const auto answer = parseObject(response);
        if (errorOf(answer) == QStringLiteral("expired")) {
            if (attempt > 1) throwUnexpected(response);
            // The signed challenge was too old: sign a fresh one and upload once more.
            const auto challenges = co_await getAuthenticationChallenges();
            const auto* fresh = std::get_if<DeviceChallenge>(&challenges);
            if (!fresh) throw JsonFormatError("deviceChallenge", "a device challenge without password challenge");
            const QString challenge = fresh->deviceChallenge;
            body["deviceChallengeResponse"] = json::stringValue(co_await _signDeviceChallenge(challenge));
            continue;
        }
        if (json::has(answer, "lastUpdatedAt") && json::has(answer, "deviceSession")) {
            AddProVaultDataResult result;
            result.lastUpdatedAt = json::readString(answer, "lastUpdatedAt");
            result.allowedOffline = json::readBool(answer, "allowedOffline");
            result.defaultAutolockDelay = json::readOptStrictInt(answer, "defaultAutolockDelay");
            result.maxAutolockDelay = json::readOptStrictInt(answer, "maxAutolockDelay");
            json::readBool(answer, "allowedToExport");
            _deviceSession = json::readString(answer, "deviceSession");
            co_return result;
        }
        throwUnexpected(response);
    }
}

// ---- Shared vault data ----

QCoro::Task<ProSharedVaultRemoteData> KelvaroProApi::getSharedVaultData(std::int64_t sharedVaultId) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    const auto response = co_await _postWithReauth(QStringLiteral("get-shared-vault-data"), std::move(body));
    if (!response.body.isEmpty()) {
        const auto answer = parseObject(response);
        if (json::has(answer, "sharedVault"))
            co_return ProSharedVaultRemoteData::fromJson(json::readObject(answer, "sharedVault"));
    }
    throwUnexpected(response);
}

QCoro::Task<QString> KelvaroProApi::updateSharedVaultData(SharedVaultContentDetails contentDetails,
                                                          QString lastUpdatedAt, QString newEncryptedData,
                                                          std::int64_t sharedVaultId, VaultStats vaultStats) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["newEncryptedData"] = json::stringValue(newEncryptedData);
    body["lastUpdatedAt"] = json::stringValue(lastUpdatedAt);
    body["vaultStats"] = vaultStats.toMap();
    body["contentDetails"] = contentDetails.toMap();
    const auto response = co_await _postWithReauth(QStringLiteral("update-shared-vault-data"), std::move(body));
    _dependencies.reporter->addLog(QStringLiteral("updateSharedVaultData response: ") +
                                   QString::number(response.statusCode) + QStringLiteral(", ") +
                                   bodyShape(response.body));
    if (!response.body.isEmpty()) {
        const auto answer = parseObject(response);
        if (errorOf(answer) == QStringLiteral("outdated")) throw OutdatedDataException();
        if (auto stamp = textOf(answer, "lastUpdatedAt")) co_return *stamp;
    }
    throwUnexpected(response);
}

QCoro::Task<std::pair<std::int64_t, QString>> KelvaroProApi::createProSharedVault(QString encryptedData,
                                                                                  QString encryptedSharedVaultKey,
                                                                                  QString name) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["encryptedData"] = json::stringValue(encryptedData);
    body["sharedVaultName"] = json::stringValue(name);
    body["encryptedSharedVaultKey"] = json::stringValue(encryptedSharedVaultKey);
    const auto response = co_await _postWithReauth(QStringLiteral("create-shared-vault"), std::move(body));
    if (response.body.isEmpty()) throwUnexpected(response);
    const auto answer = parseObject(response);
    co_return std::pair{json::readStrictInt(answer, "sharedVaultId"), json::readString(answer, "lastUpdatedAt")};
}

QCoro::Task<void> KelvaroProApi::deleteSharedVaultData(std::int64_t sharedVaultId) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    const auto response = co_await _postWithReauth(QStringLiteral("delete-shared-vault"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

QCoro::Task<void> KelvaroProApi::renameSharedVaultData(QString newName, std::int64_t sharedVaultId) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["newName"] = json::stringValue(newName);
    const auto response = co_await _postWithReauth(QStringLiteral("rename-shared-vault"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

// ---- Shared vault recipients ----

QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> KelvaroProApi::getRecipientsForSharedVaults(
    std::int64_t sharedVaultId) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    const auto response = co_await _postWithReauth(QStringLiteral("get-recipients-for-shared-vault"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
    co_return pro_api::readObjectList(parseObject(response), "recipients", &ProSharedVaultRecipientWithEmail::fromMap);
}

QCoro::Task<QStringList> KelvaroProApi::getMatchingEmailAddressesForSharing(QString emailAddressSearch) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["emailAddressSearch"] = json::stringValue(emailAddressSearch);
    body["searchSession"] = _searchSession ? json::stringValue(*_searchSession) : boost::json::value(nullptr);
    const auto response =
        co_await _postWithReauth(QStringLiteral("get-matching-email-addresses-for-sharing"), std::move(body));
    if (response.body.isEmpty()) throwUnexpected(response);
    const auto answer = parseObject(response);
    if (auto session = textOf(answer, "searchSession")) _searchSession = std::move(session);
    QStringList emails;
    for (const auto& item : json::readArray(answer, "emails")) emails.append(json::asString(item, "emails"));
    co_return emails;
}

QCoro::Task<ProSharedVaultRecipientWithPublicKey> KelvaroProApi::getRecipientPublicKey(QString emailAddress) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["emailAddress"] = json::stringValue(emailAddress);
    const auto response = co_await _postWithReauth(QStringLiteral("get-recipient-public-key"), std::move(body));
    if (response.body.isEmpty()) throwUnexpected(response);
    co_return ProSharedVaultRecipientWithPublicKey::fromMap(parseObject(response));
}

QCoro::Task<void> KelvaroProApi::addRecipientToSharedVault(AccessLevel, QString encryptedSharedVaultKey,
                                                           std::int64_t recipientId, std::int64_t sharedVaultId) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["recipientId"] = recipientId;
    body["encryptedSharedVaultKey"] = json::stringValue(encryptedSharedVaultKey);
    body["accessLevel"] = json::stringValue(toName(AccessLevel::BlindAccess));
    const auto response = co_await _postWithReauth(QStringLiteral("add-recipient-to-shared-vault"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

QCoro::Task<void> KelvaroProApi::updateRecipientsRightsOnSharedVault(std::vector<std::int64_t> recipientIds,
                                                                     std::int64_t sharedVaultId,
                                                                     AccessLevel accessLevel) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["recipientIds"] = idList(recipientIds);
    body["updatedAccessLevel"] = json::stringValue(toName(accessLevel));
    const auto response =
        co_await _postWithReauth(QStringLiteral("update-recipients-rights-on-shared-vault"), std::move(body));
    if (response.statusCode >= 200 && response.statusCode <= 299) co_return;
    if (!response.body.isEmpty() && errorOf(parseObject(response)) == QStringLiteral("last_owner_error"))
        throw LastOwnerException();
    if (!isSuccess(response)) throwUnexpected(response);
}

QCoro::Task<void> KelvaroProApi::removeRecipientsFromSharedVault(std::vector<std::int64_t> recipientIds,
                                                                 std::int64_t sharedVaultId) {
    auto self = shared_from_this();
    auto body = _identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["recipientIds"] = idList(recipientIds);
    const auto response =
        co_await _postWithReauth(QStringLiteral("remove-recipients-from-shared-vault"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

}  // namespace kelvaro
