// The trusted-contact endpoints of the personal server client: invitations, relationships,
// messages and data backups.
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

namespace {

// The body of the calls that name a relationship before the caller.
json::object relationshipBody(const QString& contactRelationshipId, const QString& vaultId,
                              const QString& vaultAuthCode, std::int64_t deviceIndex) {
    // The three strings pass through text(), while deviceIndex goes in as a number, so index 2 is
    // written as 2 and not as "2". The first three parameters are all QString: the compiler
    // accepts swapped arguments, so callers must keep the order contact, vault, code.
    return {{"contactRelationshipId", text(contactRelationshipId)},
            {"vaultId", text(vaultId)},
            {"vaultAuthCode", text(vaultAuthCode)},
            {"deviceIndex", deviceIndex}};
}

// Pairs the text "revoked" with the raiser of RevokedContactException. It is handed over by the
// calls that work with the contact's vault id, messages or backups, and not by those that create,
// clean up or revoke the relationship itself.
const ErrorMapping kRevoked{"revoked", &raise<RevokedContactException>};
// Goes along with kRevoked in getContactVaultId, getContactMessages and the three backup calls.
// Sending and cleaning up messages pass kRevoked alone.
const ErrorMapping kPending{"pending_invitation", &raise<PendingInvitationException>};

}  // namespace

// --- TrustedContactInvitationAPI ---

QCoro::Task<TrustedContactInvitationResponse> KelvaroApi::generateContactInvitation(
    QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex, QString encryptedContactData,
    QString invitationAuthCode, QString contactRelationshipId) const {
    // The body is a named local, so it lives in the coroutine frame while the post is awaited. The
    // parameters are taken by value for the same reason: a reference could dangle once the method
    // has suspended.
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"encryptedContactData", text(encryptedContactData)},
                               {"invitationAuthCode", text(invitationAuthCode)},
                               {"contactRelationshipId", text(contactRelationshipId)}};
    const auto response = co_await _post(QStringLiteral("generate-contact-invitation"), request, ApiVersion::v2);
    // No error mapping is passed, and fromMap receives the whole body because the response is more
    // than one string.
    co_return TrustedContactInvitationResponse::fromMap(readAlways(response));
}

// Posts the caller's vault identity together with the invitation's id and code, then returns the
// one field holding the contact data, still encrypted; decryption is left to the caller.
QCoro::Task<QString> KelvaroApi::getContactInvitationData(QString vaultId, QString vaultAuthCode,
                                                          std::int64_t deviceIndex, QString invitationId,
                                                          QString invitationAuthCode) const {
    // Two codes travel here: vaultAuthCode belongs to the calling vault, invitationAuthCode to the
    // invitation. Both are QString, so a mix-up would compile.
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"invitationId", text(invitationId)},
                               {"invitationAuthCode", text(invitationAuthCode)}};
    const auto response = co_await _post(QStringLiteral("get-contact-invitation-data"), request, ApiVersion::v2);
    // These texts are specific to this call, so they are mapped in place. "bad_sync_id" is turned
    // into ContactInvitationRevokedException, which concerns the invitation and is a different
    // type from the RevokedContactException behind kRevoked.
    const auto body = readAlways(response, {{"cannot_self_accept_invitation", &raise<SelfInvitationException>},
                                            {"bad_sync_id", &raise<ContactInvitationRevokedException>}});
    co_return json::readString(body, "encryptedContactData");
}

// Asks with the relationship's id and the caller's own vault id, and returns the "contactVaultId"
// field. The vaultId parameter is the caller's, not the one being looked up.
QCoro::Task<QString> KelvaroApi::getContactVaultId(QString contactRelationshipId, QString vaultId,
                                                   QString vaultAuthCode, std::int64_t deviceIndex) const {
    const auto response =
        co_await _post(QStringLiteral("get-contact-vault-id"),
                       relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    // The temporary body returned by readAlways lives until the end of this full expression, so
    // the field can be read from it directly.
    co_return json::readString(readAlways(response, {kRevoked, kPending}), "contactVaultId");
}

// --- TrustedContactRelationshipAPI ---

QCoro::Task<QString> KelvaroApi::createTrustedContactRelationship(QString vaultId, QString vaultAuthCode,
                                                                  std::int64_t deviceIndex) const {
    // There is no relationship id to send yet, so relationshipBody does not fit; the body holds
    // only the caller's three fields.
    const json::object request{
        {"vaultId", text(vaultId)}, {"vaultAuthCode", text(vaultAuthCode)}, {"deviceIndex", deviceIndex}};
    const auto response =
        co_await _post(QStringLiteral("create-trusted-contact-relationship"), request, ApiVersion::v2);
    // The id comes from the server's answer. It is the value the relationship, message and backup
    // calls expect as contactRelationshipId.
    co_return json::readString(readAlways(response), "contactRelationshipId");
}

// The argument order differs from createTrustedContactRelationship: the relationship id comes
// first here, before the vault's fields.
QCoro::Task<void> KelvaroApi::cleanupContactRelationship(QString contactRelationshipId, QString vaultId,
                                                         QString vaultAuthCode, std::int64_t deviceIndex) const {
    const auto response =
        co_await _post(QStringLiteral("clean-up-contact-relationship"),
                       relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    // The answer carries no value for the caller. If the check throws, the exception is kept in
    // the task and reaches whoever awaits it, so a task that is dropped hides the failure.
    checkNon2xx(response);
}

// Sends the same four fields as cleanupContactRelationship; only the endpoint tells the two
// requests apart, so its text must match the intended operation.
QCoro::Task<void> KelvaroApi::revokeContactRelationship(QString contactRelationshipId, QString vaultId,
                                                        QString vaultAuthCode, std::int64_t deviceIndex) const {
    const auto response =
        co_await _post(QStringLiteral("revoke-contact-relationship"),
                       relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    // Neither kRevoked nor kPending is passed, so a caller should not count on
    // RevokedContactException from this mapping list.
    checkNon2xx(response);
}

// --- TrustedContactSyncAPI ---

QCoro::Task<void> KelvaroApi::sendMessageToTrustedContact(QString vaultId, QString vaultAuthCode,
                                                          std::int64_t deviceIndex, QString contactRelationshipId,
                                                          QString encryptedMessage) const {
    // Built by hand with the vault's fields first, following this method's parameter order, which
    // puts contactRelationshipId fourth. The message must already be encrypted, as it is copied
    // into the body unchanged.
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"contactRelationshipId", text(contactRelationshipId)},
                               {"encryptedMessage", text(encryptedMessage)}};
    const auto response = co_await _post(QStringLiteral("send-message-to-trusted-contact"), request, ApiVersion::v2);
    // Only the revoked case gets a mapping here, unlike getContactMessages, which also maps a
    // pending invitation.
    checkNon2xx(response, {kRevoked});
}

// Returns the messages in the order of the server's array, still as the strings it sent. Nothing
// is deleted by this method; cleanUpContactMessages is a separate request.
QCoro::Task<QStringList> KelvaroApi::getContactMessages(QString contactRelationshipId, QString vaultId,
                                                        QString vaultAuthCode, std::int64_t deviceIndex) const {
    const auto response =
        co_await _post(QStringLiteral("get-contact-messages"),
                       relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    // The body is kept in a local because the loop below walks an array read from it.
    const auto body = readAlways(response, {kRevoked, kPending});
    QStringList messages;
    // Each element is converted on its own, with the field name passed along. An empty array
    // leaves the list empty, and an exception on one element gives up the whole result, including
    // the strings already appended.
    for (const auto& message : json::readArray(body, "messages")) messages.append(json::asString(message, "messages"));
    co_return messages;
}

// Names only the relationship and the caller, not single messages, so a caller cannot select which
// ones the request is about.
QCoro::Task<void> KelvaroApi::cleanUpContactMessages(QString contactRelationshipId, QString vaultId,
                                                     QString vaultAuthCode, std::int64_t deviceIndex) const {
    const auto response =
        co_await _post(QStringLiteral("clean-up-contact-messages"),
                       relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    // Finishing without an exception is the only sign of success, as the method returns nothing.
    checkNon2xx(response, {kRevoked});
}

// --- TrustedContactDataBackupAPI ---

QCoro::Task<void> KelvaroApi::entrustContactWithDataBackups(QString contactRelationshipId, QString vaultId,
                                                            QString vaultAuthCode, std::int64_t deviceIndex,
                                                            QString encryptedDeviceBackups) const {
    // A mutable copy of the common four fields, since one more is added before posting.
    auto request = relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex);
    // The key is not among those set by relationshipBody, so this adds a fifth member and replaces
    // none.
    request["encryptedDeviceBackups"] = text(encryptedDeviceBackups);
    const auto response = co_await _post(QStringLiteral("entrust-contact-with-data-backups"), request, ApiVersion::v2);
    checkNon2xx(response, {kRevoked, kPending});
}

// The result is optional: a caller must test for none before using the string, which is the
// "backups" field as read from the answer.
QCoro::Task<std::optional<QString>> KelvaroApi::getContactDataBackups(QString contactRelationshipId, QString vaultId,
                                                                      QString vaultAuthCode,
                                                                      std::int64_t deviceIndex) const {
    const auto response =
        co_await _post(QStringLiteral("get-contact-data-backups"),
                       relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    // readOptString is used instead of readString because the field may have no value. The revoked
    // and pending cases are mapped before that, so they are not reported as an empty result.
    co_return json::readOptString(readAlways(response, {kRevoked, kPending}), "backups");
}

// Needs no backup data, only the relationship and the caller, so the plain relationshipBody is
// enough.
QCoro::Task<void> KelvaroApi::stopTrustingContactWithDataBackups(QString contactRelationshipId, QString vaultId,
                                                                 QString vaultAuthCode,
                                                                 std::int64_t deviceIndex) const {
    const auto response =
        co_await _post(QStringLiteral("stop-trusting-contact-with-data-backups"),
                       relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), ApiVersion::v2);
    // Maps the same two cases as entrustContactWithDataBackups, so callers can handle both
    // directions alike.
    checkNon2xx(response, {kRevoked, kPending});
}

}  // namespace kelvaro
