/*
 * Lists the recipients of a shared vault, finds people to share with, and adds recipients, changes
 * their rights or removes them. Sharing runs through several methods: a search gives addresses,
 * getRecipientPublicKey gives the key for one of them, and addRecipientToSharedVault sends the
 * vault key that the caller has encrypted. A new recipient gets a fixed level, so other rights
 * take a later update. The search also keeps a session in the client, which links one search to
 * the next.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_shared_vault_recipient.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace pro_api;

QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>>
KelvaroProApiSharedVaultRecipient::getRecipientsForSharedVaults(std::int64_t sharedVaultId) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    const auto response =
        co_await api._postWithReauth(QStringLiteral("get-recipients-for-shared-vault"), std::move(body));
    // The status is tested first, so the body of a failed request is not parsed as a list.
    if (!isSuccess(response)) throwUnexpected(response);
    // An item that is not an object fails the whole list instead of being skipped.
    co_return pro_api::readObjectList(parseObject(response), "recipients", &ProSharedVaultRecipientWithEmail::fromMap);
}

QCoro::Task<QStringList> KelvaroProApiSharedVaultRecipient::getMatchingEmailAddressesForSharing(
    QString emailAddressSearch) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["emailAddressSearch"] = json::stringValue(emailAddressSearch);
    // The key is sent even without a session, as JSON null. For example, the first search sends
    // null, the answer brings "s1", and the next search sends "s1".
    body["searchSession"] = api._searchSession ? json::stringValue(*api._searchSession) : boost::json::value(nullptr);
    const auto response =
        co_await api._postWithReauth(QStringLiteral("get-matching-email-addresses-for-sharing"), std::move(body));
    if (response.body.isEmpty()) throwUnexpected(response);
    const auto answer = parseObject(response);
    // An answer without a session text leaves the stored one in place. The field belongs to the
    // client, so when searches overlap, the answer handled last decides what the next one sends.
    if (auto session = textOf(answer, "searchSession")) api._searchSession = std::move(session);
    QStringList emails;
    for (const auto& item : json::readArray(answer, "emails")) emails.append(json::asString(item, "emails"));
    co_return emails;
}

QCoro::Task<ProSharedVaultRecipientWithPublicKey> KelvaroProApiSharedVaultRecipient::getRecipientPublicKey(
    QString emailAddress) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["emailAddress"] = json::stringValue(emailAddress);
    const auto response = co_await api._postWithReauth(QStringLiteral("get-recipient-public-key"), std::move(body));
    if (response.body.isEmpty()) throwUnexpected(response);
    // The whole answer is the record here; it is not nested under a key as the "recipients" list
    // is.
    co_return ProSharedVaultRecipientWithPublicKey::fromMap(parseObject(response));
}

QCoro::Task<void> KelvaroProApiSharedVaultRecipient::addRecipientToSharedVault(AccessLevel,
                                                                               QString encryptedSharedVaultKey,
                                                                               std::int64_t recipientId,
                                                                               std::int64_t sharedVaultId) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["recipientId"] = recipientId;
    body["encryptedSharedVaultKey"] = json::stringValue(encryptedSharedVaultKey);
    // The level parameter is unnamed because it is not used. For any other level, call
    // updateRecipientsRightsOnSharedVault after this.
    body["accessLevel"] = json::stringValue(toName(AccessLevel::BlindAccess));
    const auto response =
        co_await api._postWithReauth(QStringLiteral("add-recipient-to-shared-vault"), std::move(body));
    if (!isSuccess(response)) throwUnexpected(response);
}

// One access level applies to all the given ids, so different levels need separate calls.
QCoro::Task<void> KelvaroProApiSharedVaultRecipient::updateRecipientsRightsOnSharedVault(
    std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId, AccessLevel accessLevel) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["recipientIds"] = idList(recipientIds);
    body["updatedAccessLevel"] = json::stringValue(toName(accessLevel));
    const auto response =
        co_await api._postWithReauth(QStringLiteral("update-recipients-rights-on-shared-vault"), std::move(body));
    // A 2xx status settles the matter without reading the body.
    if (response.statusCode >= 200 && response.statusCode <= 299) co_return;
    // Has to come before the general status test, which would otherwise turn this error into an
    // unexpected result. A body that is not a JSON object makes parseObject throw its own error
    // here.
    if (!response.body.isEmpty() && errorOf(parseObject(response)) == QStringLiteral("last_owner_error"))
        throw LastOwnerException();
    // Reached with a status outside 2xx: an empty 304 still returns normally, an empty 400 throws.
    if (!isSuccess(response)) throwUnexpected(response);
}

QCoro::Task<void> KelvaroProApiSharedVaultRecipient::removeRecipientsFromSharedVault(
    std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId) {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    auto body = api._identityBody();
    body["sharedVaultId"] = sharedVaultId;
    body["recipientIds"] = idList(recipientIds);
    const auto response =
        co_await api._postWithReauth(QStringLiteral("remove-recipients-from-shared-vault"), std::move(body));
    // The error text is not examined, so every status from 400 up gives the same exception type.
    if (!isSuccess(response)) throwUnexpected(response);
}

}  // namespace kelvaro
