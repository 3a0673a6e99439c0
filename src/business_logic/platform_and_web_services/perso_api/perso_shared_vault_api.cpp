/*
 * Posts the shared vault operations and turns each answer into a value or an exception. Each
 * method builds its JSON body, awaits _post with v2, then applies a rule: readAlways where the
 * answer carries a result, checkNon2xx where the caller gets nothing back. The tables given to
 * these rules pair an error value from the server with the function that raises its exception, so
 * a method's table is the list of refusals its callers can tell apart by type. No state is kept
 * between calls; createSharedVault supplies the sharedVaultId that the other methods need.
 */
#include "business_logic/platform_and_web_services/perso_api/perso_shared_vault_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

// Parameters are taken by value, here and in the other methods, because a coroutine may still be
// suspended after the caller's own strings are gone; the copies live in the coroutine frame.
QCoro::Task<QString> PersoSharedVaultAPI::createSharedVault(QString vaultId, QString vaultAuthCode,
                                                            std::int64_t deviceIndex) const {
    const json::object request{
        {"vaultId", text(vaultId)}, {"vaultAuthCode", text(vaultAuthCode)}, {"deviceIndex", deviceIndex}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("create-shared-vault"), request,
                                                               KelvaroApi::ApiVersion::v2);
    // Tested before the body is read, so a timeout keeps its own exception type whatever the body
    // holds.
    if (response.statusCode == 408) throw TimeOutAPIException();
    co_return json::readString(readAlways(response), "sharedVaultId");
}

// Asks for the shared vault's events, with lastSharedEventIndex telling the server how far this
// device has got. That index comes before deviceIndex here, while
// updateSharedVaultDeviceSyncStatus takes deviceIndex first; both are 64-bit integers, so swapped
// arguments compile without a warning.
QCoro::Task<PersoVaultEventsResponse> PersoSharedVaultAPI::getSharedVaultEvents(QString vaultId, QString vaultAuthCode,
                                                                                std::int64_t lastSharedEventIndex,
                                                                                std::int64_t deviceIndex,
                                                                                QString sharedVaultId) const {
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"lastSharedEventIndex", lastSharedEventIndex},
                               {"sharedVaultId", text(sharedVaultId)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("get-shared-vault-events"), request,
                                                               KelvaroApi::ApiVersion::v2);
    // The three refusals stay apart: the contact revoked, this vault's access revoked, or the
    // shared vault missing. The same RevokedContactException answers to "revoked" here but to
    // "contact_relationship_revoked" in inviteContactToSharedVault, so the tables cannot be merged
    // by exception type.
    co_return PersoVaultEventsResponse::fromMap(
        readAlways(response, {{"revoked", &raise<RevokedContactException>},
                              {"shared_vault_access_revoked", &raise<SharedVaultAccessRevokedException>},
                              {"shared_vault_missing_error", &raise<SharedVaultMissingException>}}));
}

// Sends two lists in one request: queued events, which are still known by temporary ids, and
// missing events, which have the plain EncryptedEvent type. The returned map lets the caller match
// queued events with their server indexes.
QCoro::Task<std::map<std::int64_t, std::int64_t>> PersoSharedVaultAPI::updateSharedVaultEvents(
    QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex, QString sharedVaultId,
    std::vector<EncryptedEventQueueItem> encryptedEventsQueue,
    std::vector<EncryptedEvent> encryptedMissingEvents) const {
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"sharedVaultId", text(sharedVaultId)},
                               {"encryptedEventsQueue", records(encryptedEventsQueue)},
                               {"encryptedMissingEvents", records(encryptedMissingEvents)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("update-shared-vault-events"), request,
                                                               KelvaroApi::ApiVersion::v2);
    // JSON object keys are strings, so they have to be converted: {"insertedEventIdsMap": {"7":
    // 120}} becomes the entry 7 to 120, meaning temporary id 7 now has event index 120.
    co_return readIntegerKeyedMap(
        readAlways(response, {{"shared_vault_access_revoked", &raise<SharedVaultAccessRevokedException>}}),
        "insertedEventIdsMap");
}

// Reports how far this device has read the shared log: the last index reached, plus the ids still
// missing. With lastEventIndex 10 and missingEventIds {4, 8}, the body reports position 10 with 4
// and 8 as gaps. Note that sharedVaultId comes before deviceIndex in this signature.
QCoro::Task<void> PersoSharedVaultAPI::updateSharedVaultDeviceSyncStatus(
    QString vaultId, QString vaultAuthCode, QString sharedVaultId, std::int64_t deviceIndex,
    std::int64_t lastEventIndex, std::vector<std::int64_t> missingEventIds) const {
    const json::object request{{"vaultId", text(vaultId)},         {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},       {"sharedVaultId", text(sharedVaultId)},
                               {"lastEventIndex", lastEventIndex}, {"missingEventIds", integers(missingEventIds)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("update-shared-vault-device-sync-status"),
                                                               request, KelvaroApi::ApiVersion::v2);
    checkNon2xx(response, {{"shared_vault_access_revoked", &raise<SharedVaultAccessRevokedException>}});
}

// Tells the server that this device has taken note of the revocation. No error table is passed, so
// a refusal does not arrive as SharedVaultAccessRevokedException, as it can from the event calls.
QCoro::Task<void> PersoSharedVaultAPI::acknowledgeSharedVaultRevocation(QString vaultId, QString vaultAuthCode,
                                                                        std::int64_t deviceIndex,
                                                                        QString sharedVaultId) const {
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"sharedVaultId", text(sharedVaultId)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("acknowledge-shared-vault-revocation"),
                                                               request, KelvaroApi::ApiVersion::v2);
    checkNon2xx(response);
}

// Sends the invitation and the vault's events in a single request, so there is no separate upload
// that could fail after the invitation was made. The contact is named by the relationship id, not
// by a vault id.
QCoro::Task<void> PersoSharedVaultAPI::inviteContactToSharedVault(QString vaultId, QString vaultAuthCode,
                                                                  std::int64_t deviceIndex, QString sharedVaultId,
                                                                  QString contactRelationshipId,
                                                                  std::vector<EncryptedEvent> allVaultEvents) const {
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"sharedVaultId", text(sharedVaultId)},
                               {"contactRelationshipId", text(contactRelationshipId)},
                               {"allVaultEvents", records(allVaultEvents)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("invite-contact-to-shared-vault"),
                                                               request, KelvaroApi::ApiVersion::v2);
    // A pending invitation has its own exception type, which lets a caller tell a repeated
    // invitation from a revoked contact or from lost access to the shared vault.
    checkNon2xx(response, {{"contact_relationship_revoked", &raise<RevokedContactException>},
                           {"pending_invitation", &raise<PendingInvitationException>},
                           {"shared_vault_access_revoked", &raise<SharedVaultAccessRevokedException>}});
}

// Names the recipient by vault id, unlike the invitation, which takes a contact relationship id.
// Both are plain strings, so the compiler does not catch one passed for the other.
QCoro::Task<void> PersoSharedVaultAPI::removeRecipientFromSharedVault(QString vaultId, QString vaultAuthCode,
                                                                      std::int64_t deviceIndex, QString sharedVaultId,
                                                                      QString recipientVaultId) const {
    const json::object request{{"vaultId", text(vaultId)},
                               {"vaultAuthCode", text(vaultAuthCode)},
                               {"deviceIndex", deviceIndex},
                               {"sharedVaultId", text(sharedVaultId)},
                               {"recipientVaultId", text(recipientVaultId)}};
    const auto response = co_await KelvaroApi::of(*this)._post(QStringLiteral("remove-recipient-from-shared-vault"),
                                                               request, KelvaroApi::ApiVersion::v2);
    checkNon2xx(response);
}

}  // namespace kelvaro
