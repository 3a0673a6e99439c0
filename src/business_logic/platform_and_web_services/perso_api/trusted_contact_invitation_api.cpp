/*
 * Creates invitations for trusted contacts, reads an invitation's data and looks up the contact's
 * vault id. Every request goes out as v2 through the client behind KelvaroApi::of(*this), and the
 * answer is read into a response object or a single string. The contact data passes through
 * encrypted in both directions. The relationship id given to generateContactInvitation must exist
 * beforehand, and getContactVaultId takes such an id too.
 */
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_invitation_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

// Four of the parameters after the vault's fields and the two codes are plain QString, so their
// order has to be kept by the caller.
QCoro::Task<TrustedContactInvitationResponse> TrustedContactInvitationAPI::generateContactInvitation(
    QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex, QString encryptedContactData,
    QString invitationAuthCode, QString contactRelationshipId) const {
    // Held as a local in the coroutine frame, so the body outlives the suspension during the post.
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"encryptedContactData", text(encryptedContactData)},
                               {"invitationAuthCode", text(invitationAuthCode)},
                               {"contactRelationshipId", text(contactRelationshipId)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("generate-contact-invitation"), request,
                                                               KelvaroApi::ApiVersion::v2);
    // The whole body is converted, and no mapping is passed for this call.
    co_return TrustedContactInvitationResponse::fromMap(readAlways(response));
}

QCoro::Task<QString> TrustedContactInvitationAPI::getContactInvitationData(QString vaultId, QString vaultAuthCode,
                                                                           std::int64_t deviceIndex,
                                                                           QString invitationId,
                                                                           QString invitationAuthCode) const {
    // The invitation is named by its own id and code; the relationship id is not part of this
    // request.
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"invitationId", text(invitationId)},
                               {"invitationAuthCode", text(invitationAuthCode)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("get-contact-invitation-data"), request,
                                                               KelvaroApi::ApiVersion::v2);
    // Maps accepting one's own invitation and "bad_sync_id" to their own exceptions, the latter as
    // a revoked invitation. The shared relationship mappings are not used here.
    const auto body = readAlways(response, {{"cannot_self_accept_invitation", &raise<SelfInvitationException>},
                                            {"bad_sync_id", &raise<ContactInvitationRevokedException>}});
    co_return json::readString(body, "encryptedContactData");
}

// The contact's vault id is the answer, while vaultId is the caller's own.
QCoro::Task<QString> TrustedContactInvitationAPI::getContactVaultId(QString contactRelationshipId, QString vaultId,
                                                                    QString vaultAuthCode,
                                                                    std::int64_t deviceIndex) const {
    const auto response = co_await KelvaroApi::of(*this)._post(
        QStringLiteral("get-contact-vault-id"),
        relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), KelvaroApi::ApiVersion::v2);
    // A pending invitation surfaces as PendingInvitationException, so callers can tell it from a
    // revoked contact.
    co_return json::readString(readAlways(response, {kRevoked, kPending}), "contactVaultId");
}

}  // namespace kelvaro
