// Trusted contacts of a personal vault: invitations by code, acceptance, renaming, revocation
// and the messages sent to a contact.

#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/trusted_contact_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <stdexcept>

namespace kelvaro {

namespace {
using contact_support::Caller;
using contact_support::callerOf;

constexpr int kCodeHalfLength = 8;
}  // namespace

TrustedContactCache PersoVaultContacts::_trustedContact(const QString& contactRelationshipId) const {
    if (_trustedContacts) {
        for (const auto& contact : *_trustedContacts)
            if (contact.contactRelationshipID == contactRelationshipId) return contact;
    }
    throw std::out_of_range("no trusted contact has that relationship id");
}

QCoro::Task<void> PersoVaultContacts::_sendMessageToTrustedContact(TrustedContactCache contact,
                                                                   TrustedContactMessage message) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const Caller caller = callerOf(_vault.mutableRawContent().metadata);
    const SecretBytes key = SecretBytes::fromBase64(contact.secretKey);
    const QString encrypted = environment->cryptography->encryptWithSecretKey(json::writeQString(toJson(message)), key);
    auto api = environment->api;
    co_await api->sendMessageToTrustedContact(caller.syncId, caller.authCode, caller.deviceIndex,
                                              contact.contactRelationshipID, encrypted);
}

QCoro::Task<PhysicalDataTransferDTO> PersoVaultContacts::generateTrustedContactInvitation(QString myName,
                                                                                          QString contactName,
                                                                                          bool isReinvitation) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const auto token = _vault._requireUnlocked();
    co_await _vault.synchro().ensureVaultServerRegistration();
    _vault._ensureUnlockedSince(token);
    const QString firstHalf = KelvaroPasswordGenerator::generateSecureRandomString(kCodeHalfLength);
    const QString secondHalf = KelvaroPasswordGenerator::generateSecureRandomString(kCodeHalfLength);
    const Caller caller = callerOf(_vault.mutableRawContent().metadata);
    auto api = environment->api;

    QString relationshipId;
    QString contactKey;
    if (isReinvitation) {
        // The contact is found by the name this vault gave it.
        const TrustedContactCache* found = nullptr;
        for (const auto& contact : trustedContacts()) {
            if (contact.name == contactName) {
                found = &contact;
                break;
            }
        }
        if (!found) throw std::out_of_range("no trusted contact has that name");
        relationshipId = found->contactRelationshipID;
        contactKey = found->secretKey;
    } else {
        relationshipId =
            co_await api->createTrustedContactRelationship(caller.syncId, caller.authCode, caller.deviceIndex);
        _vault._ensureUnlockedSince(token);
        contactKey = environment->cryptography->generateRandomSecretKey();
        _vault.mutableRawContent().eventQueue.push_back(
            TrustedContactAdditionEvent{relationshipId, contactName, contactKey});
        co_await contact_support::synchroniseThenRefresh(self);
        _vault._ensureUnlockedSince(token);
    }

    const TrustedContactData data{contactKey, myName, relationshipId, std::nullopt};
    auto cryptography = environment->cryptography;
    const QString dataText = json::writeQString(data.toJson());
    const QString codePassword = firstHalf + secondHalf;
    const QString encrypted = co_await cryptography->encryptWithPassword(dataText, codePassword, false);
    const TrustedContactInvitationResponse invitation = co_await api->generateContactInvitation(
        caller.syncId, caller.authCode, caller.deviceIndex, encrypted, firstHalf, relationshipId);
    co_return PhysicalDataTransferDTO::fromParts(invitation.invitationId, firstHalf, secondHalf,
                                                 invitation.expirationDate);
}

QCoro::Task<TrustedContactData> PersoVaultContacts::retrieveContactDataFromPairingCode(QString code) {
    auto self = _vault.shared_from_this();
    if (!_vault._rawContent) throw MissingVaultSyncIdException();
    const Caller caller = callerOf(_vault._rawContent->metadata);
    const QStringList parts = code.split(QLatin1Char('-'));
    if (parts.size() < 3) throw std::invalid_argument("an invitation code has three parts");
    auto environment = _vault._environment();
    auto api = environment->api;
    const QString encrypted =
        co_await api->getContactInvitationData(caller.syncId, caller.authCode, caller.deviceIndex, parts[0], parts[1]);
    const QString codePassword = parts[1] + parts[2];
    DecryptionResult decrypted =
        co_await KelvaroCryptographyV2::decryptWithPassword(encrypted, codePassword, _vault._reporter);
    if (!decrypted.authenticationSuccess || !decrypted.value) throw DecryptionException();
    const std::string plain = decrypted.value->toStdString();
    decrypted.value->fill(QChar(u'\0'));
    const boost::json::value parsed = json::parse(plain);
    co_return TrustedContactData::fromJson(json::asObject(parsed));
}

QCoro::Task<void> PersoVaultContacts::acceptTrustedContactRelationship(TrustedContactData data, QString contactName) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const auto token = _vault._requireUnlocked();
    _vault.mutableRawContent().eventQueue.push_back(
        TrustedContactAdditionEvent{data.contactRelationshipID, contactName, data.secretKey});
    std::exception_ptr failure;
    try {
        const Caller caller = callerOf(_vault.mutableRawContent().metadata);
        auto api = environment->api;
        const QString contactVaultId = co_await api->getContactVaultId(data.contactRelationshipID, caller.syncId,
                                                                       caller.authCode, caller.deviceIndex);
        _vault._ensureUnlockedSince(token);
        _vault.mutableRawContent().eventQueue.push_back(
            TrustedContactConfirmationEvent{data.contactRelationshipID, contactVaultId});
        co_await _vault.synchro().launchDeviceSynchro();
    } catch (...) {
        failure = std::current_exception();
    }
    // The contact stays recorded; the confirmation comes with a later pull.
    if (failure) _vault._report(QStringLiteral("TrustedContactMethods.acceptTrustedContactRelationship"), failure);
    _vault._ensureUnlockedSince(token);
    _vault.publisher().rebuildFullState();
    refreshTrustedContactList();
}

QCoro::Task<void> PersoVaultContacts::revokeTrustedContact(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const auto token = _vault._requireUnlocked();
    const Caller caller = callerOf(_vault.mutableRawContent().metadata);
    auto api = environment->api;
    co_await api->revokeContactRelationship(contactRelationshipId, caller.syncId, caller.authCode, caller.deviceIndex);
    _vault._ensureUnlockedSince(token);
    _vault.mutableRawContent().eventQueue.push_back(TrustedContactDropEvent{contactRelationshipId});
    co_await contact_support::synchroniseThenRefresh(self);
}

QCoro::Task<void> PersoVaultContacts::editTrustedContact(QString contactRelationshipId, QString name) {
    auto self = _vault.shared_from_this();
    _vault._requireUnlocked();
    _vault.mutableRawContent().eventQueue.push_back(TrustedContactNameEditionEvent{contactRelationshipId, name});
    co_await contact_support::synchroniseThenRefresh(self);
}

}  // namespace kelvaro
