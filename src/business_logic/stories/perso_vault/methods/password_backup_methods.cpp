// Master-password backups with trusted contacts: the password-backup key handed to a contact,
// withdrawn, refreshed, and handed back to its owner; and the master password of each device.

#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/trusted_contact_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <map>
#include <stdexcept>

namespace kelvaro {

// Makes one pass over the events to fill two maps, then answers for each device in the state's
// order, so index i of the result belongs to state->devices[i]. While the vault is locked or holds
// no content the result is empty. Traced: an update of device 0 to A, the addition of device 1,
// then an update of device 0 to B give own[0] = B and joinedUnder[1] = A. Device 0 is answered
// with B, and device 1, when it is another device with no update of its own, with A.
std::vector<QString> PasswordBackupMethods::masterPasswordsOfDevices(const std::optional<QString>& ownPassword) const {
    std::vector<QString> passwords;
    const auto state = _vault.unlockedState();
    if (!state || !_vault._rawContent) return passwords;
    std::map<std::int64_t, QString> own;
    // A device without a password of its own opened the vault it was paired with under the
    // password in use when it joined; counting it as having none would put a copy under the
    // built-in value into every data backup.
    std::map<std::int64_t, QString> joinedUnder;
    std::optional<QString> lastUpdate;
    // Read in place: this runs on every new state the screens are shown.
    _vault._rawContent->forEachEvent([&](const KelvaroEvent& event) {
        if (const auto* update = std::get_if<MasterPasswordUpdate>(&event.variant())) {
            // Overwritten at each update, so the last one in the walk's order stands for the
            // device.
            own[update->deviceIndex] = update->masterPwd;
            lastUpdate = update->masterPwd;
        } else if (const auto* addition = std::get_if<DeviceAdditionEvent>(&event.variant())) {
            // Only the first addition that has an update before it counts for an index. A later
            // addition of the same index must not replace the password the device joined under
            // with a newer one.
            if (lastUpdate && !joinedUnder.contains(addition->deviceIndex))
                joinedUnder[addition->deviceIndex] = *lastUpdate;
        }
    });
    const std::int64_t current = _vault._rawContent->metadata.currentDeviceIndex;
    for (const auto& device : state->devices) {
        // The order of these tests is the rule of precedence: the caller's own password, the
        // device's last logged update, the password in memory for the current device alone, the
        // one it joined under, and last the no-password value.
        if (ownPassword && device.index == current) {
            passwords.push_back(*ownPassword);
        } else if (const auto found = own.find(device.index); found != own.end()) {
            passwords.push_back(found->second);
        } else if (device.index == current && _vault._auth->_masterPassword) {
            passwords.push_back(*_vault._auth->_masterPassword);
        } else if (const auto joined = joinedUnder.find(device.index); joined != joinedUnder.end()) {
            passwords.push_back(joined->second);
        } else {
            passwords.push_back(noPasswordValue());
        }
    }
    return passwords;
}

// Compares the list of masterPasswordsOfDevices with the password in memory. Without an unlocked
// state or a password in memory there is nothing to compare with, and no name is given.
std::vector<QString> PasswordBackupMethods::getDevicesHavingOtherMasterPassword() const {
    std::vector<QString> names;
    const auto state = _vault.unlockedState();
    if (!state || !_vault._auth->_masterPassword) return names;
    const std::vector<QString> passwords = masterPasswordsOfDevices();
    // Passwords and devices are matched by position alone. The double bound covers an empty
    // password list, which comes back when the vault holds no content.
    for (std::size_t i = 0; i < passwords.size() && i < state->devices.size(); ++i)
        if (passwords[i] != *_vault._auth->_masterPassword) names.push_back(state->devices[i].name);
    return names;
}

// Sends the key and queues the event that records it, but does not synchronise: that is left to
// the caller, as initMasterPasswordBackupWithTrustedContact does. The message goes first, so a
// sending that throws leaves no record of a backup the contact never got.
QCoro::Task<void> PasswordBackupMethods::initMasterPasswordBackupWithTrustedContactRAW(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::optional<QString> backupKey;
    // The loop runs to the end on purpose: each key generation replaces the one before, and the
    // last one is the key sent.
    for (const auto& event : _vault._allVaultEvents())
        if (const auto* generation = std::get_if<PasswordBackupKeyGenerationEvent>(&event.variant()))
            backupKey = generation->passwordBackupKey;
    if (!backupKey) throw std::logic_error("Password backup key should have been set.");
    const TrustedContactCache contact = _vault.contacts()._trustedContact(contactRelationshipId);
    const TrustedContactMessage message = MasterPasswordBackupMessage{*backupKey};
    co_await _vault.contacts()._sendMessageToTrustedContact(contact, message);
    // The vault may have been locked while the message was on its way, so the token is tested
    // before the content is touched again.
    _vault._ensureUnlockedSince(token);
    _vault.mutableRawContent().eventQueue.push_back(MyPasswordBackup{contactRelationshipId});
}

QCoro::Task<void> PasswordBackupMethods::initMasterPasswordBackupWithTrustedContact(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    co_await initMasterPasswordBackupWithTrustedContactRAW(contactRelationshipId);
    co_await contact_support::synchroniseThenRefresh(self);
}

// Keeps the same order as the handing over: the message, the lock test, the event, then the
// synchronisation. When the message fails, the log still shows the backup as standing.
QCoro::Task<void> PasswordBackupMethods::cancelMasterPasswordBackupWithTrustedContact(QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    const TrustedContactCache contact = _vault.contacts()._trustedContact(contactRelationshipId);
    const TrustedContactMessage message = DropMasterPasswordBackupMessage{};
    co_await _vault.contacts()._sendMessageToTrustedContact(contact, message);
    _vault._ensureUnlockedSince(token);
    _vault.mutableRawContent().eventQueue.push_back(MyPasswordBackupCancellation{contactRelationshipId});
    co_await contact_support::synchroniseThenRefresh(self);
}

// Works from the id and secret key it is given, without looking the contact up, testing the lock
// or queuing an event. Only those two fields of the contact are filled in here.
QCoro::Task<void> PasswordBackupMethods::forceRefreshPasswordBackupOnContactsSide(QString passwordBackupKey,
                                                                                  QString contactRelationshipId,
                                                                                  QString contactSecretKey) {
    auto self = _vault.shared_from_this();
    TrustedContactCache contact;
    contact.contactRelationshipID = contactRelationshipId;
    contact.secretKey = contactSecretKey;
    const TrustedContactMessage message = MasterPasswordBackupMessage{passwordBackupKey};
    co_await _vault.contacts()._sendMessageToTrustedContact(contact, message);
}

QCoro::Task<PhysicalDataTransferDTO> PasswordBackupMethods::sendContactMasterPasswordBackup(
    QString contactRelationshipId, bool allKeys) {
    auto self = _vault.shared_from_this();
    _vault._requireUnlocked();
    QStringList keys;
    // Keys are gathered in the order of the events, which makes the last one the newest.
    for (const auto& event : _vault._allVaultEvents()) {
        const auto* backup = std::get_if<ContactPasswordBackup>(&event.variant());
        if (backup && backup->contactRelationshipID == contactRelationshipId) keys.append(backup->passwordBackupKey);
    }
    if (keys.isEmpty()) throw NoMasterPasswordBackupForThisContact();
    QString data;
    // With keys k1 and k2, allKeys gives the JSON text ["k1","k2"], and a single key still comes
    // as an array of one. Without allKeys the payload is k2 itself, with no JSON around it, so the
    // reader must know which form was asked for.
    if (allKeys) {
        boost::json::array array;
        for (const auto& key : keys) array.push_back(json::stringValue(key));
        data = json::writeQString(array);
    } else {
        data = keys.last();
    }
    auto transfer =
        _vault.pairing()._generatePhysicalDataTransferDTO(std::move(data), PhysicalDataTransferType::passwordRecovery);
    co_return co_await std::move(transfer);
}

}  // namespace kelvaro
