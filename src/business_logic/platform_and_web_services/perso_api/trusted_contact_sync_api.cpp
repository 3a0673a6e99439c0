/*
 * Sends, fetches and clears the encrypted messages exchanged with a trusted contact. All requests
 * go out as v2 through the client behind KelvaroApi::of(*this), and messages enter and leave as
 * opaque strings. Fetching does not clear: a caller that has handled its messages makes the
 * clean-up call separately.
 */
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_sync_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

// Here contactRelationshipId comes fourth, while the other two methods take it first.
QCoro::Task<void> TrustedContactSyncAPI::sendMessageToTrustedContact(QString vaultId, QString vaultAuthCode,
                                                                     std::int64_t deviceIndex,
                                                                     QString contactRelationshipId,
                                                                     QString encryptedMessage) const {
    // Built by hand with five fields, the message being added to the four that relationshipBody
    // would set.
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"contactRelationshipId", text(contactRelationshipId)},
                               {"encryptedMessage", text(encryptedMessage)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("send-message-to-trusted-contact"),
                                                               request, KelvaroApi::ApiVersion::v2);
    checkNon2xx(response, {kRevoked});
}

// Reads the "messages" array into a list, keeping its order.
QCoro::Task<QStringList> TrustedContactSyncAPI::getContactMessages(QString contactRelationshipId, QString vaultId,
                                                                   QString vaultAuthCode,
                                                                   std::int64_t deviceIndex) const {
    const auto response = co_await KelvaroApi::of(*this)._post(
        QStringLiteral("get-contact-messages"),
        relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), KelvaroApi::ApiVersion::v2);
    // Maps the pending case as well as the revoked one; the other two methods map only the latter.
    const auto body = readAlways(response, {kRevoked, kPending});
    QStringList messages;
    // An empty array gives an empty list. If converting one element throws, no partial list is
    // returned.
    for (const auto& message : json::readArray(body, "messages")) messages.append(json::asString(message, "messages"));
    co_return messages;
}

// Carries no message ids or count, so messages to keep cannot be named.
QCoro::Task<void> TrustedContactSyncAPI::cleanUpContactMessages(QString contactRelationshipId, QString vaultId,
                                                                QString vaultAuthCode, std::int64_t deviceIndex) const {
    const auto response = co_await KelvaroApi::of(*this)._post(
        QStringLiteral("clean-up-contact-messages"),
        relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), KelvaroApi::ApiVersion::v2);
    checkNon2xx(response, {kRevoked});
}

}  // namespace kelvaro
