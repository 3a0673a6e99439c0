// Data backups with trusted contacts: the vault's synchronisation secrets entrusted to a contact
// (one copy per master password in use), withdrawn, and handed back to their owner.

#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/trusted_contact_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <stdexcept>

namespace kelvaro {

// Entrusts the vault's synchronisation secrets to a contact through the server, in two layers: one
// copy encrypted per distinct master password, then the list of copies encrypted under the
// contact's secret key. Restoring takes off the outer layer only, so the contact passes on copies
// that still need one of the owner's master passwords. The methods take an unlock token before
// waiting and check it before they go back to the vault's content. Entrusting and withdrawing both
// call the server, then message the contact, and queue their event last.
QCoro::Task<void> DataBackupMethods::initDataBackupWithTrustedContactRAW(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    const TrustedContactCache contact = _vault.contacts()._trustedContact(contactRelationshipId);
    co_await _createDataBackupWithContact(contactRelationshipId, contact.secretKey);
    _vault._ensureUnlockedSince(token);
    const TrustedContactMessage message = DataBackupMessage{};
    co_await _vault.contacts()._sendMessageToTrustedContact(contact, message);
    _vault._ensureUnlockedSince(token);
    // Queued only once the server has the backup and the message has gone out, so a failure in
    // either leaves no event claiming a backup.
    _vault.mutableRawContent().eventQueue.push_back(MyDataBackup{contactRelationshipId});
}

// Adds the synchronisation and refresh that the RAW variant leaves to its caller; the event must
// already be in the queue when they start.
QCoro::Task<void> DataBackupMethods::initDataBackupWithTrustedContact(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    co_await initDataBackupWithTrustedContactRAW(contactRelationshipId);
    co_await contact_support::synchroniseThenRefresh(self);
}

QCoro::Task<void> DataBackupMethods::cancelDataBackupWithTrustedContact(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const auto token = _vault._requireUnlocked();
    const contact_support::Caller caller = contact_support::callerOf(_vault.mutableRawContent().metadata);
    auto api = environment->api;
    // The server is told first: if this call throws, the contact gets no message and no
    // cancellation is queued, so the vault still records the backup as active.
    co_await api->stopTrustingContactWithDataBackups(contactRelationshipId, caller.syncId, caller.authCode,
                                                     caller.deviceIndex);
    _vault._ensureUnlockedSince(token);
    const TrustedContactCache contact = _vault.contacts()._trustedContact(contactRelationshipId);
    const TrustedContactMessage message = DropDataBackupMessage{};
    co_await _vault.contacts()._sendMessageToTrustedContact(contact, message);
    _vault._ensureUnlockedSince(token);
    _vault.mutableRawContent().eventQueue.push_back(MyDataBackupCancellation{contactRelationshipId});
    co_await contact_support::synchroniseThenRefresh(self);
}

QCoro::Task<PhysicalDataTransferDTO> DataBackupMethods::sendContactDataBackupToRestore(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const auto token = _vault._requireUnlocked();
    const contact_support::Caller caller = contact_support::callerOf(_vault.mutableRawContent().metadata);
    auto api = environment->api;
    const std::optional<QString> backup =
        co_await api->getContactDataBackups(contactRelationshipId, caller.syncId, caller.authCode, caller.deviceIndex);
    _vault._ensureUnlockedSince(token);
    // An empty string counts as no backup, just like an absent one, and is caught here before any
    // decryption is tried.
    if (!backup || backup->isEmpty()) throw NoDataBackupForThisContact();
    const TrustedContactCache contact = _vault.contacts()._trustedContact(contactRelationshipId);
    // Stays unset when authentication fails, which the check after the block turns into
    // CannotDecryptBackupData. The block also ends the life of the contact's key as soon as the
    // decryption is done.
    std::optional<QString> copies;
    {
        const SecretBytes key = SecretBytes::fromBase64(contact.secretKey);
        DecryptionResult decrypted = KelvaroCryptographyV2::decryptWithSecretKey(*backup, key);
        if (decrypted.authenticationSuccess) copies = std::move(decrypted.value);
    }
    if (!copies) throw CannotDecryptBackupData();
    std::optional<QString> ownerVaultId;
    // The owner's vault id comes from the event that confirmed this contact; the first match in
    // event order wins.
    for (const auto& event : _vault._allVaultEvents()) {
        const auto* confirmation = std::get_if<TrustedContactConfirmationEvent>(&event.variant());
        if (confirmation && confirmation->contactRelationshipID == contactRelationshipId) {
            ownerVaultId = confirmation->serverId;
            break;
        }
    }
    if (!ownerVaultId) throw std::logic_error("the contact who entrusted the backup was never confirmed");
    // The copies go into the record as decrypted from the outer layer, each still encrypted under
    // a master password of the owner. The id beside them tells whose vault they belong to.
    const QString record = json::writeQString(DataBackupToRestore{*ownerVaultId, *copies}.toJson());
    auto transfer = _vault.pairing()._generatePhysicalDataTransferDTO(record, PhysicalDataTransferType::dataRecovery);
    co_return co_await std::move(transfer);
}

// Encrypts and uploads only: it sends no message and queues no event, which is left to the caller.
// ownPassword is handed on to the listing of the devices' master passwords.
QCoro::Task<void> DataBackupMethods::_createDataBackupWithContact(QString contactRelationshipId,
                                                                  QString contactSecretKey,
                                                                  std::optional<QString> ownPassword) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    if (!_vault.unlockedState()) throw VaultLockedException();
    const auto token = _vault._requireUnlocked();
    const contact_support::Caller caller = contact_support::callerOf(_vault.mutableRawContent().metadata);
    QStringList passwords;
    // Devices sharing a master password need one copy between them: passwords A, B, A give the
    // list A, B and so two copies. The order of first appearance is kept.
    for (const QString& password : _vault.passwordBackups().masterPasswordsOfDevices(ownPassword))
        if (!passwords.contains(password)) passwords.append(password);
    const PersoVaultMetadata& metadata = _vault.mutableRawContent().metadata;
    // The payload is built before the first wait, so every copy holds the same synchronisation key
    // and authentication code even if the vault's metadata changes meanwhile.
    const QString payload = json::writeQString(DataBackupToEncrypt{metadata.syncKey, metadata.syncAuthCode}.toJson());
    auto cryptography = environment->cryptography;
    boost::json::array copies;
    for (const QString& password : passwords) {
        const QString copy = co_await cryptography->encryptWithPassword(payload, password, false);
        copies.push_back(json::stringValue(copy));
    }
    // Encrypting the copies may have taken several waits; a vault locked in that time must not go
    // on to upload them.
    _vault._ensureUnlockedSince(token);
    const SecretBytes key = SecretBytes::fromBase64(contactSecretKey);
    // The outer layer covers the whole JSON array, so the contact's key opens all the copies at
    // once but none of the secrets inside. sendContactDataBackupToRestore undoes exactly this
    // step.
    const QString entrusted = cryptography->encryptWithSecretKey(json::writeQString(copies), key);
    auto api = environment->api;
    co_await api->entrustContactWithDataBackups(contactRelationshipId, caller.syncId, caller.authCode,
                                                caller.deviceIndex, entrusted);
}

}  // namespace kelvaro
