/*
 * Reads, updates, creates, deletes and renames shared vaults on the pro server, with one endpoint
 * per method. Each method adds its own keys to the identity body and sends it through
 * _postWithReauth. Methods that return data judge the answer by its body and do not test the
 * status code, while delete and rename go by the status alone. Create and update return the
 * server's lastUpdatedAt stamp, which the caller passes to its next update.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_shared_vault_data.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/exceptions/server_answer_redaction.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace pro_api;

QCoro::Task<ProSharedVaultRemoteData> KelvaroProApiSharedVaultData::getSharedVaultData(std::int64_t sharedVaultId) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    const auto response = co_await api._postWithReauth(QStringLiteral("get-shared-vault-data"), std::move(body));
    // An empty body is kept away from the parser, so it ends as an unexpected result carrying the
    // response rather than as a parser error. So does an answer without "sharedVault", whatever
    // its status.
    if (!response.body.isEmpty()) {
        const auto answer = parseObject(response);
        if (json::has(answer, "sharedVault"))
            co_return ProSharedVaultRemoteData::fromJson(json::readObject(answer, "sharedVault"));
    }
    // Declared [[noreturn]], so the coroutine may end here without a co_return.
    throwUnexpected(response);
}

// The stamp passed in travels with the new data. The answer holds either a new stamp, to be kept
// for the following update, or the error "outdated", which gets its own exception so that callers
// can tell it from other failures.
QCoro::Task<QString> KelvaroProApiSharedVaultData::updateSharedVaultData(SharedVaultContentDetails contentDetails,
                                                                         QString lastUpdatedAt,
                                                                         QString newEncryptedData,
                                                                         std::int64_t sharedVaultId,
                                                                         VaultStats vaultStats) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["newEncryptedData"] = json::stringValue(newEncryptedData);
    body["lastUpdatedAt"] = json::stringValue(lastUpdatedAt);
    body["vaultStats"] = vaultStats.toMap();
    body["contentDetails"] = contentDetails.toMap();
    const auto response = co_await api._postWithReauth(QStringLiteral("update-shared-vault-data"), std::move(body));
    // Logged before parsing, so an answer that then throws has still left its status code in the
    // log. The body goes through bodyShape instead of being logged as it came.
    api._dependencies.reporter->addLog(QStringLiteral("updateSharedVaultData response: ") +
                                       QString::number(response.statusCode) + QStringLiteral(", ") +
                                       bodyShape(response.body));
    if (!response.body.isEmpty()) {
        const auto answer = parseObject(response);
        // An empty optional never equals a string, so an answer without an error passes this test.
        if (errorOf(answer) == QStringLiteral("outdated")) throw OutdatedDataException();
        if (auto stamp = textOf(answer, "lastUpdatedAt")) co_return *stamp;
    }
    throwUnexpected(response);
}

QCoro::Task<std::pair<std::int64_t, QString>> KelvaroProApiSharedVaultData::createProSharedVault(
    QString encryptedData, QString encryptedSharedVaultKey, QString name) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["encryptedData"] = json::stringValue(encryptedData);
    body["sharedVaultName"] = json::stringValue(name);
    body["encryptedSharedVaultKey"] = json::stringValue(encryptedSharedVaultKey);
    const auto response = co_await api._postWithReauth(QStringLiteral("create-shared-vault"), std::move(body));
    if (response.body.isEmpty()) throwUnexpected(response);
    const auto answer = parseObject(response);
    // The id comes first in the pair: sharedVaultId 7 with lastUpdatedAt "a" gives (7, "a").
    co_return std::pair{json::readStrictInt(answer, "sharedVaultId"), json::readString(answer, "lastUpdatedAt")};
}

QCoro::Task<void> KelvaroProApiSharedVaultData::deleteSharedVaultData(std::int64_t sharedVaultId) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    const auto response = co_await api._postWithReauth(QStringLiteral("delete-shared-vault"), std::move(body));
    // The body is not read, so an empty 204 counts as done, while a 404 for the vault throws.
    if (!isSuccess(response)) throwUnexpected(response);
}

// Sends no stamp and returns none, so the caller gets no new lastUpdatedAt from a rename.
QCoro::Task<void> KelvaroProApiSharedVaultData::renameSharedVaultData(QString newName, std::int64_t sharedVaultId) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["newName"] = json::stringValue(newName);
    const auto response = co_await api._postWithReauth(QStringLiteral("rename-shared-vault"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

}  // namespace kelvaro
