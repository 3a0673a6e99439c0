/*
 * Creates, cleans up and revokes the relationship with a trusted contact by posting v2 requests
 * through the client behind KelvaroApi::of(*this). Creation returns an id that the other two
 * methods need as their first argument, so it has to be kept by the caller. Nothing is remembered
 * between calls.
 */
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_relationship_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

// Takes only the caller's identity and returns the id read from the answer.
QCoro::Task<QString> TrustedContactRelationshipAPI::createTrustedContactRelationship(QString vaultId,
                                                                                     QString vaultAuthCode,
                                                                                     std::int64_t deviceIndex) const {
    // Written out here because relationshipBody would need an id that does not exist yet.
    const json::object request{
        {"vaultId", text(vaultId)}, {"vaultAuthCode", text(vaultAuthCode)}, {"deviceIndex", deviceIndex}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("create-trusted-contact-relationship"),
                                                               request, KelvaroApi::ApiVersion::v2);
    // No error mapping is passed, as there is no relationship yet that could be revoked or
    // pending.
    co_return json::readString(readAlways(response), "contactRelationshipId");
}

// The id leads the parameters, unlike in creation, where the vault id is first.
QCoro::Task<void> TrustedContactRelationshipAPI::cleanupContactRelationship(QString contactRelationshipId,
                                                                            QString vaultId, QString vaultAuthCode,
                                                                            std::int64_t deviceIndex) const {
    const auto response = co_await KelvaroApi::of(*this)._post(
        QStringLiteral("clean-up-contact-relationship"),
        relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), KelvaroApi::ApiVersion::v2);
    // A throwing check ends up in the returned task, so the caller must await it to see the
    // failure.
    checkNon2xx(response);
}

// Differs from the clean-up request only in the endpoint.
QCoro::Task<void> TrustedContactRelationshipAPI::revokeContactRelationship(QString contactRelationshipId,
                                                                           QString vaultId, QString vaultAuthCode,
                                                                           std::int64_t deviceIndex) const {
    const auto response = co_await KelvaroApi::of(*this)._post(
        QStringLiteral("revoke-contact-relationship"),
        relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), KelvaroApi::ApiVersion::v2);
    checkNon2xx(response);
}

}  // namespace kelvaro
