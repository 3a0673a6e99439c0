// The operations of the method families that come later (backups, trusted contacts,
// data backups), in their simplest form until those families replace them.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/trusted_contact_support.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <stdexcept>
#include <type_traits>

namespace kelvaro {

// Folds the contact events into a list built from scratch, so calling it again gives the same
// result. While the vault is locked it returns early and leaves the previous list in place.
void PersoVaultContacts::refreshTrustedContactList() {
    if (!_vault._rawContent) return;
    // A new list object: a walk over the previous one keeps a consistent list.
    std::vector<TrustedContactCache> contacts;
    // Throws for an unknown relationship; the handler further down turns that into a report, so a
    // stray event costs only itself. The reference points into the vector and must be used at
    // once, since a later addition or drop can move the elements.
    auto entry = [&contacts](const QString& id) -> TrustedContactCache& {
        for (auto& contact : contacts)
            if (contact.contactRelationshipID == id) return contact;
        throw std::out_of_range("a contact event names a relationship that has no contact");
    };
    auto handleTrustedContactEvents = [&](const KelvaroEvent& event) {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, TrustedContactAdditionEvent>) {
                    // A new contact starts with no server id and both backup flags off; later
                    // events fill them in.
                    contacts.push_back({e.contactRelationshipID, e.name, e.secretKey, std::nullopt, false, false});
                } else if constexpr (std::is_same_v<E, TrustedContactConfirmationEvent>) {
                    // Unlike the branches that go through entry(), a confirmation for an unknown
                    // relationship is passed over without a report.
                    for (auto& contact : contacts) {
                        if (contact.contactRelationshipID != e.contactRelationshipID) continue;
                        contact.serverId = e.serverId;
                        break;
                    }
                } else if constexpr (std::is_same_v<E, TrustedContactDropEvent>) {
                    // A drop that matches nothing is not an error. Events that still name the
                    // relationship afterwards, other than a confirmation or another drop, fail in
                    // entry() and are reported.
                    std::erase_if(contacts, [&e](const TrustedContactCache& contact) {
                        return contact.contactRelationshipID == e.contactRelationshipID;
                    });
                } else if constexpr (std::is_same_v<E, TrustedContactNameEditionEvent>) {
                    entry(e.contactRelationshipID).name = e.name;
                } else if constexpr (std::is_same_v<E, MyDataBackup>) {
                    entry(e.contactRelationshipID).myDataBackup = true;
                } else if constexpr (std::is_same_v<E, MyDataBackupCancellation>) {
                    entry(e.contactRelationshipID).myDataBackup = false;
                } else if constexpr (std::is_same_v<E, MyPasswordBackup>) {
                    entry(e.contactRelationshipID).myPasswordBackup = true;
                } else if constexpr (std::is_same_v<E, MyPasswordBackupCancellation>) {
                    entry(e.contactRelationshipID).myPasswordBackup = false;
                } else if constexpr (std::is_same_v<E, ContactDataBackup> ||
                                     std::is_same_v<E, ContactDataBackupCancellation> ||
                                     std::is_same_v<E, ContactPasswordBackup> ||
                                     std::is_same_v<E, ContactPasswordBackupCancellation>) {
                    // Called only for its check: these events change no field here, but one that
                    // names an unknown relationship is still reported.
                    entry(e.contactRelationshipID);
                }
            },
            event.variant());
    };
    // The try surrounds a single event, not the whole walk, so the events after a failing one are
    // still folded.
    auto handle = [&](const KelvaroEvent& event) {
        try {
            handleTrustedContactEvents(event);
        } catch (const std::exception& e) {
            const std::exception_ptr failure =
                std::make_exception_ptr(std::runtime_error(std::string("Contact event parsing failed - ") + e.what()));
            _vault._report(
                QStringLiteral("TrustedContactMethods._refreshTrustedContactList.handleTrustedContactEvents"), failure);
        }
    };
    // Accepted events come before the queue because the fold depends on order. For example, with
    // an addition already accepted and its confirmation still queued, the contact exists by the
    // time its server id is set; the other way round the confirmation would be lost.
    for (const auto& [index, event] : _vault._rawContent->eventList) handle(event);
    for (const auto& event : _vault._rawContent->eventQueue) handle(event);
    _trustedContacts = std::move(contacts);
}

// Throws std::logic_error, rather than returning an empty list, when no list has been built, so
// that "not read yet" cannot pass for "no contact".
std::vector<TrustedContactCache>& PersoVaultContacts::trustedContacts() {
    if (!_trustedContacts) throw std::logic_error("the trusted contacts are read before the vault was opened");
    return *_trustedContacts;
}

// Brings in what one contact left on the server and turns it into queued events. The first value
// returned tells whether events were queued or messages received; the second is the error met,
// null when there is none. Both can be set together. A lock during the pull is thrown, not
// returned.
QCoro::Task<std::pair<bool, std::exception_ptr>> PersoVaultContacts::pullTrustedContactEvents(
    QString contactRelationshipId) {
    // Keeps the vault alive across the suspensions, as this object only holds a reference to it.
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto api = environment->api;
    const QString tag = QStringLiteral("TrustedContactMethods._pullTrustedContactEvents");
    const auto token = _vault._requireUnlocked();
    // A copy, because a refresh during a suspension replaces the list this entry comes from.
    const TrustedContactCache contact = _trustedContact(contactRelationshipId);
    const contact_support::Caller caller = contact_support::callerOf(_vault.mutableRawContent().metadata);
    bool changed = false;
    std::exception_ptr error;

    QStringList messages;
    std::exception_ptr failure;
    try {
        // Asked only while no confirmation has been folded for this contact. Once the queued event
        // has been folded into the list, later pulls skip this call.
        if (!contact.serverId) {
            const QString contactVaultId = co_await api->getContactVaultId(contactRelationshipId, caller.syncId,
                                                                           caller.authCode, caller.deviceIndex);
            _vault._ensureUnlockedSince(token);
            _vault.mutableRawContent().eventQueue.push_back(
                TrustedContactConfirmationEvent{contactRelationshipId, contactVaultId});
            // Set before the next request, so that if fetching the messages fails the caller still
            // learns that a confirmation was queued.
            changed = true;
        }
        messages =
            co_await api->getContactMessages(contactRelationshipId, caller.syncId, caller.authCode, caller.deviceIndex);
        _vault._ensureUnlockedSince(token);
    } catch (...) {
        // Kept for later because C++ forbids co_await inside a catch handler, and the revoked case
        // below has to await a server call.
        failure = std::current_exception();
    }
    if (failure) {
        try {
            // Rethrown only to sort it by type. A revoked contact falls through its empty handler
            // to the cleanup below, a pending invitation counts as no error, and an exception of
            // none of these types leaves the coroutine.
            std::rethrow_exception(failure);
        } catch (const RevokedContactException&) {
        } catch (const PendingInvitationException&) {
            co_return std::pair<bool, std::exception_ptr>{changed, nullptr};
        } catch (const VaultLockedException&) {
            throw;
        } catch (const KelvaroException&) {
            _vault._report(QStringLiteral("TrustedContactMethods._pullTrustedContactsEvents"), failure);
            co_return std::pair<bool, std::exception_ptr>{changed, failure};
        }
        // Revoked by the contact: the relationship is cleaned up and dropped here too.
        co_await api->cleanupContactRelationship(contactRelationshipId, caller.syncId, caller.authCode,
                                                 caller.deviceIndex);
        _vault._ensureUnlockedSince(token);
        // Queued only once the server cleanup has succeeded: if that call throws, no drop is
        // recorded and the contact stays in the list.
        _vault.mutableRawContent().eventQueue.push_back(TrustedContactDropEvent{contactRelationshipId});
        co_return std::pair<bool, std::exception_ptr>{true, failure};
    }

    const SecretBytes key = SecretBytes::fromBase64(contact.secretKey);
    for (const auto& message : messages) {
        // A message that is not ours to read (another format, another key) is reported and
        // skipped: it must not hold back the others, nor every later synchronisation.
        std::optional<QString> plain;
        std::exception_ptr unreadable;
        try {
            DecryptionResult decrypted = KelvaroCryptographyV2::decryptWithSecretKey(message, key);
            // Decryption can fail in two ways, by throwing or by returning an unauthenticated
            // result. Both leave the text unset and are handled together below.
            if (decrypted.authenticationSuccess && decrypted.value) plain = std::move(decrypted.value);
        } catch (...) {
            unreadable = std::current_exception();
        }
        if (!plain) {
            // Only the last unreadable message is returned, though each is reported. With three
            // messages of which the second is unreadable, the first and third can still become
            // events and the result is true with the second's error.
            error = std::make_exception_ptr(ContactMessageDecryptionException(contact.name));
            _vault._report(tag, unreadable ? unreadable : error);
            continue;
        }
        try {
            const boost::json::value parsed = json::parse(plain->toStdString());
            const TrustedContactMessage received = trustedContactMessageFromJson(json::asObject(parsed));
            // Three of the handlers take no argument, so only their position ties them to a kind
            // of message: reordering them would compile and queue the wrong event.
            KelvaroEvent event = when(
                received,
                [&](const QString& serverSharedVaultID, const QString& sharedVaultSecret) -> KelvaroEvent {
                    return SharedVaultCreationEvent{_vault.elements().nextElementID(), serverSharedVaultID,
                                                    sharedVaultSecret};
                },
                [&]() -> KelvaroEvent { return ContactDataBackup{contactRelationshipId}; },
                [&]() -> KelvaroEvent { return ContactDataBackupCancellation{contactRelationshipId}; },
                [&](const QString& passwordBackupKey) -> KelvaroEvent {
                    return ContactPasswordBackup{contactRelationshipId, passwordBackupKey};
                },
                [&]() -> KelvaroEvent { return ContactPasswordBackupCancellation{contactRelationshipId}; });
            _vault.mutableRawContent().eventQueue.push_back(std::move(event));
        } catch (...) {
            // Reported only: a message that decrypts but cannot be decoded does not set the
            // returned error.
            _vault._report(tag, std::current_exception());
        }
        // Zeroes the decrypted text in place before it is released. It is reached after a decoding
        // failure too, since the catch above lets nothing out.
        plain->fill(QChar(u'\0'));
    }
    // True even if no message could be read, as the messages are about to be removed from the
    // server.
    if (!messages.isEmpty()) changed = true;
    // The file is saved before the server is told to delete the messages. In the reverse order, a
    // crash or a failed save in between would lose events that exist nowhere else.
    if (changed) co_await _vault.file().persist();
    // If a lock came during the save, the messages stay on the server and the next pull reads them
    // again.
    _vault._ensureUnlockedSince(token);
    co_await api->cleanUpContactMessages(contactRelationshipId, caller.syncId, caller.authCode, caller.deviceIndex);
    co_return std::pair<bool, std::exception_ptr>{changed, error};
}

// Renews the password and data backups held by the contacts, once per vault index, as remembered
// by a flag in the settings. Failures inside the try are reported and not thrown, so they do not
// stop the caller.
QCoro::Task<void> PersoVaultContacts::forceUpdateBackupsIfNeeded() {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const std::int64_t index = _vault._publicDescription.index;
    auto flag = std::make_shared<ShouldForceBackupUpdates>(environment->settings);
    std::exception_ptr failure;
    try {
        const auto token = _vault._requireUnlocked();
        if (co_await flag->getForced(index)) co_return;
        _vault._ensureUnlockedSince(token);
        const QString backupKey = _vault.password().lastPasswordBackupKey();
        {
            // The block ends the key's life before the awaits below; otherwise the coroutine frame
            // would hold it until the end.
            const SecretBytes key = SecretBytes::fromBase64(backupKey);
            _vault._password->_encryptedMasterPasswordBackup =
                environment->cryptography->encryptWithSecretKey(*_vault._password->_masterPassword, key);
        }
        // A copy, since the loops suspend and the vault's list may be replaced meanwhile.
        const std::vector<TrustedContactCache> contacts = trustedContacts();
        for (const auto& contact : contacts) {
            if (!contact.myPasswordBackup) continue;
            co_await forceRefreshPasswordBackupOnContactsSide(backupKey, contact.contactRelationshipID,
                                                              contact.secretKey);
            _vault._ensureUnlockedSince(token);
        }
        // A second pass, so a contact with both flags is handled in each loop. The first contact
        // that fails ends the whole run.
        for (const auto& contact : contacts) {
            if (!contact.myDataBackup) continue;
            co_await createDataBackupWithContact(contact.contactRelationshipID, contact.secretKey);
            _vault._ensureUnlockedSince(token);
        }
        // Reached only when every contact went through. If the second of three fails, the flag
        // stays unset and the first is renewed again next time.
        co_await flag->setForced(index);
    } catch (const VaultLockedException&) {
        // A lock ended it: nothing failed, and it runs again at the next synchronisation.
    } catch (...) {
        failure = std::current_exception();
    }
    // Not set: the whole refresh runs again at the next synchronisation.
    if (failure) _vault._report(QStringLiteral("PersoSynchroMethods._forceUpdateBackupsIfNeeded"), failure);
}

// Leaves with one contact the data needed to reach this vault, in a form that takes both the
// contact's key and one of the vault's master passwords to open. Failures are thrown to the
// caller.
QCoro::Task<void> PersoVaultContacts::createDataBackupWithContact(QString contactRelationshipId,
                                                                  QString contactSecretKey,
                                                                  std::optional<QString> ownPassword) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    if (!_vault.unlockedState()) throw VaultLockedException();
    const auto token = _vault._requireUnlocked();
    const contact_support::Caller caller = contact_support::callerOf(_vault.mutableRawContent().metadata);
    QStringList passwords;
    // One copy is made per distinct password: devices using A, B and A give two copies, and any
    // one of those passwords opens its own.
    for (const QString& password : _masterPasswordsOfDevices(ownPassword))
        if (!passwords.contains(password)) passwords.append(password);
    const PersoVaultMetadata& metadata = _vault.mutableRawContent().metadata;
    // Built before the first suspension, as the metadata is a reference into content that a lock
    // wipes. It carries the sync key and authentication code, not the vault's events.
    const QString payload = json::writeQString(DataBackupToEncrypt{metadata.syncKey, metadata.syncAuthCode}.toJson());
    auto cryptography = environment->cryptography;
    boost::json::array copies;
    for (const QString& password : passwords) {
        const QString copy = co_await cryptography->encryptWithPassword(payload, password, false);
        copies.push_back(json::stringValue(copy));
    }
    // One check after the loop is enough: the encryption works on local copies, and nothing is
    // sent before this point.
    _vault._ensureUnlockedSince(token);
    const SecretBytes key = SecretBytes::fromBase64(contactSecretKey);
    // The outer layer uses the key shared with the contact, so opening it yields only copies that
    // are still locked by a master password.
    const QString entrusted = cryptography->encryptWithSecretKey(json::writeQString(copies), key);
    auto api = environment->api;
    co_await api->entrustContactWithDataBackups(contactRelationshipId, caller.syncId, caller.authCode,
                                                caller.deviceIndex, entrusted);
}

}  // namespace kelvaro
