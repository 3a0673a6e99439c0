/*
 * Posts the requests that hand over, fetch and withdraw data backups between trusted contacts.
 * Each method builds its body from relationshipBody, posts it as v2 through the client that
 * KelvaroApi::of finds for this object, and then checks or reads the answer. The class holds no
 * state of its own, so the identity of vault, device and relationship comes with every call. All
 * three map the revoked and the pending case.
 */
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_data_backup_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

// The backups must be encrypted beforehand, as the string goes into the body unchanged.
QCoro::Task<void> TrustedContactDataBackupAPI::entrustContactWithDataBackups(QString contactRelationshipId,
                                                                             QString vaultId, QString vaultAuthCode,
                                                                             std::int64_t deviceIndex,
                                                                             QString encryptedDeviceBackups) const {
    // Left non-const so that the backup field can be added to the four common ones.
    auto request = relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex);
    request["encryptedDeviceBackups"] = text(encryptedDeviceBackups);
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("entrust-contact-with-data-backups"),
                                                               request, KelvaroApi::ApiVersion::v2);
    checkNon2xx(response, {kRevoked, kPending});
}

// Returns the "backups" field, or none when readOptString finds no value.
QCoro::Task<std::optional<QString>> TrustedContactDataBackupAPI::getContactDataBackups(QString contactRelationshipId,
                                                                                       QString vaultId,
                                                                                       QString vaultAuthCode,
                                                                                       std::int64_t deviceIndex) const {
    const auto response = co_await KelvaroApi::of(*this)._post(
        QStringLiteral("get-contact-data-backups"),
        relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), KelvaroApi::ApiVersion::v2);
    // Errors are mapped before the field is read, so a revoked contact shows up as an exception
    // and not as none.
    co_return json::readOptString(readAlways(response, {kRevoked, kPending}), "backups");
}

// Sends no backup data; the relationship id alone tells which contact is meant.
QCoro::Task<void> TrustedContactDataBackupAPI::stopTrustingContactWithDataBackups(QString contactRelationshipId,
                                                                                  QString vaultId,
                                                                                  QString vaultAuthCode,
                                                                                  std::int64_t deviceIndex) const {
    const auto response = co_await KelvaroApi::of(*this)._post(
        QStringLiteral("stop-trusting-contact-with-data-backups"),
        relationshipBody(contactRelationshipId, vaultId, vaultAuthCode, deviceIndex), KelvaroApi::ApiVersion::v2);
    checkNon2xx(response, {kRevoked, kPending});
}

}  // namespace kelvaro
