// Trusted contacts of a personal vault: invitations by code, acceptance, renaming, revocation
// and the messages sent to a contact.

#include "business_logic/external_models/perso_server/trusted_contact_message.h"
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
#include <type_traits>

namespace kelvaro {

namespace {
using contact_support::Caller;
using contact_support::callerOf;

// Length of each secret half of an invitation code. Two halves are drawn, so the password that
// encrypts the invitation has 8 + 8 = 16 characters.
constexpr int kCodeHalfLength = 8;
}  // namespace

// Gives a copy, so a caller can keep the contact across a wait while _refreshTrustedContactList
// replaces the list. A list that was never built and an unknown id end in the same
// std::out_of_range, whereas trustedContacts() throws std::logic_error for the former.
TrustedContactCache TrustedContactMethods::_trustedContact(const QString& contactRelationshipId) const {
    if (_trustedContacts) {
        for (const auto& contact : *_trustedContacts)
            if (contact.contactRelationshipID == contactRelationshipId) return contact;
    }
    throw std::out_of_range("no trusted contact has that relationship id");
}

// Encrypts the message as JSON under the key held in the contact's record and sends the result
// under the relationship id. _pullTrustedContactEvents is the receiving counterpart: it decrypts
// with the key of the same relationship. Both parameters are taken by value because the coroutine
// may outlive the caller's arguments.
QCoro::Task<void> TrustedContactMethods::_sendMessageToTrustedContact(TrustedContactCache contact,
                                                                      TrustedContactMessage message) {
    // Holds the vault alive while the coroutine is suspended; without it `_vault` could dangle
    // once the server answers. The other coroutines here do the same.
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const Caller caller = callerOf(_vault.mutableRawContent().metadata);
    const SecretBytes key = SecretBytes::fromBase64(contact.secretKey);
    const QString encrypted = environment->cryptography->encryptWithSecretKey(json::writeQString(toJson(message)), key);
    auto api = environment->api;
    co_await api->sendMessageToTrustedContact(caller.syncId, caller.authCode, caller.deviceIndex,
                                              contact.contactRelationshipID, encrypted);
}

// Produces the three parts of an invitation code. The data the contact needs (key, my name,
// relationship id) is encrypted under both halves joined, and the server stores it with the first
// half only; the second half goes nowhere but into the returned object. A reinvitation reuses the
// relationship and key already recorded, a first invitation creates both. Throws std::out_of_range
// when a reinvitation names no known contact.
QCoro::Task<PhysicalDataTransferDTO> TrustedContactMethods::generateTrustedContactInvitation(QString myName,
                                                                                             QString contactName,
                                                                                             bool isReinvitation) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    // The token stands for the present unlocked period. It is checked again after a wait, before
    // the vault content is touched, because the vault may have been locked while the coroutine was
    // suspended.
    const auto token = _vault._requireUnlocked();
    co_await _vault.synchro()._ensureVaultServerRegistration();
    _vault._ensureUnlockedSince(token);
    const QString firstHalf = KelvaroPasswordGenerator::generateSecureRandomString(kCodeHalfLength);
    const QString secondHalf = KelvaroPasswordGenerator::generateSecureRandomString(kCodeHalfLength);
    // Taken after the registration step, so that it reflects the metadata as that step leaves it.
    const Caller caller = callerOf(_vault.mutableRawContent().metadata);
    auto api = environment->api;

    QString relationshipId;
    QString contactKey;
    if (isReinvitation) {
        // The contact is found by the name this vault gave it.
        const TrustedContactCache* found = nullptr;
        // The match is exact, and the first contact wins when two carry the same name.
        for (const auto& contact : trustedContacts()) {
            if (contact.name == contactName) {
                found = &contact;
                break;
            }
        }
        if (!found) throw std::out_of_range("no trusted contact has that name");
        // Copied out at once: `found` points into the contact list, which a refresh during a later
        // wait may replace.
        relationshipId = found->contactRelationshipID;
        contactKey = found->secretKey;
    } else {
        relationshipId =
            co_await api->createTrustedContactRelationship(caller.syncId, caller.authCode, caller.deviceIndex);
        _vault._ensureUnlockedSince(token);
        // The key is generated here and not by the server, whose part in creating the relationship
        // is to give its id.
        contactKey = environment->cryptography->generateRandomSecretKey();
        // The contact is recorded and synchronised before the invitation itself is requested. If
        // that later request fails, the contact is already known under this name and can be
        // invited again with isReinvitation.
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
    // The server gets the first half to look the invitation up by, as
    // retrieveContactDataFromPairingCode later presents it with the invitation id.
    const TrustedContactInvitationResponse invitation = co_await api->generateContactInvitation(
        caller.syncId, caller.authCode, caller.deviceIndex, encrypted, firstHalf, relationshipId);
    co_return PhysicalDataTransferDTO::fromParts(invitation.invitationId, firstHalf, secondHalf,
                                                 invitation.expirationDate);
}

// Reverses generateTrustedContactInvitation on the invited side. It changes nothing in the vault:
// the contact is recorded only when the result is handed to acceptTrustedContactRelationship. That
// is also why no unlock token is checked after the waits.
QCoro::Task<TrustedContactData> TrustedContactMethods::retrieveContactDataFromPairingCode(QString code) {
    auto self = _vault.shared_from_this();
    if (!_vault._rawContent) throw MissingVaultSyncIdException();
    const Caller caller = callerOf(_vault._rawContent->metadata);
    const QStringList parts = code.split(QLatin1Char('-'));
    // Checked before the server is asked. For a code "77-abcdefgh-ijklmnop" the parts are 77,
    // abcdefgh and ijklmnop; anything after a third dash is ignored.
    if (parts.size() < 3) throw std::invalid_argument("an invitation code has three parts");
    auto environment = _vault._environment();
    auto api = environment->api;
    const QString encrypted =
        co_await api->getContactInvitationData(caller.syncId, caller.authCode, caller.deviceIndex, parts[0], parts[1]);
    // Must join the halves in the order used for encryption, without the dash: "abcdefgh" and
    // "ijklmnop" give "abcdefghijklmnop". The last part is not sent to the server.
    const QString codePassword = parts[1] + parts[2];
    DecryptionResult decrypted =
        co_await KelvaroCryptographyV2::decryptWithPassword(encrypted, codePassword, _vault._reporter);
    if (!decrypted.authenticationSuccess || !decrypted.value) throw DecryptionException();
    const std::string plain = decrypted.value->toStdString();
    decrypted.value->fill(QChar(u'\0'));
    const boost::json::value parsed = json::parse(plain);
    co_return TrustedContactData::fromJson(json::asObject(parsed));
}

// Records the contact first, then tries to learn its vault id and synchronise. A failure of that
// second stage is reported and not thrown, so the caller sees success with a contact that has no
// serverId yet; _pullTrustedContactEvents asks for the id again as long as it is missing.
QCoro::Task<void> TrustedContactMethods::acceptTrustedContactRelationship(TrustedContactData data,
                                                                          QString contactName) {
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
        // A lock noticed during the waits also lands here; the token check after the report raises
        // it again, so it does not pass for a mere network failure.
        failure = std::current_exception();
    }
    // The contact stays recorded; the confirmation comes with a later pull.
    if (failure) _vault._report(QStringLiteral("TrustedContactMethods.acceptTrustedContactRelationship"), failure);
    _vault._ensureUnlockedSince(token);
    // Runs on both paths, since the addition event is in the queue whether or not the server
    // answered.
    _vault.publisher()._rebuildFullState();
    _refreshTrustedContactList();
}

// The server is told first. When that call throws, no drop event is queued and the contact
// remains, so the revocation can be tried again.
QCoro::Task<void> TrustedContactMethods::revokeTrustedContact(QString contactRelationshipId) {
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

// Changes only the name kept in this vault, through an event. No token is needed: nothing is
// awaited between the unlock check and the push.
QCoro::Task<void> TrustedContactMethods::editTrustedContact(QString contactRelationshipId, QString name) {
    auto self = _vault.shared_from_this();
    _vault._requireUnlocked();
    _vault.mutableRawContent().eventQueue.push_back(TrustedContactNameEditionEvent{contactRelationshipId, name});
    co_await contact_support::synchroniseThenRefresh(self);
}

// Rebuilds the contact list by replaying the whole log, so the list is derived data and the events
// are the source: a change made only to the list is lost at the next refresh. For example an
// addition of r1 as "Ann", an edition to "Anna" and a MyDataBackup for r1 give one contact "Anna"
// with myDataBackup set. Without raw content the earlier list is left as it is.
void TrustedContactMethods::_refreshTrustedContactList() {
    if (!_vault._rawContent) return;
    // A new list object: a walk over the previous one keeps a consistent list.
    std::vector<TrustedContactCache> contacts;
    // Finds the contact an event refers to. The throw is caught in `handle`, so an event that
    // comes before its addition or after its drop costs that event alone. The reference is valid
    // only until the next push_back or erase.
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
                    // A new contact starts without a serverId and with both backup flags off;
                    // later events fill them in.
                    contacts.push_back({e.contactRelationshipID, e.name, e.secretKey, std::nullopt, false, false});
                } else if constexpr (std::is_same_v<E, TrustedContactConfirmationEvent>) {
                    // Unlike the editions and backups, a confirmation for an unknown relationship
                    // is passed over without a report, as this loop does not go through `entry`.
                    for (auto& contact : contacts) {
                        if (contact.contactRelationshipID != e.contactRelationshipID) continue;
                        contact.serverId = e.serverId;
                        break;
                    }
                } else if constexpr (std::is_same_v<E, TrustedContactDropEvent>) {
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
                    // Sets nothing on the contact: the lookup is there for its throw, so that a
                    // backup event without a contact gets reported.
                    entry(e.contactRelationshipID);
                }
            },
            event.variant());
    };
    // Isolates each event: a failing one is reported with a prefix and the replay goes on with the
    // next, so one bad entry cannot empty the list.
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
    // Accepted events first, then those still queued, so that a pending local change prevails: an
    // accepted name "Ann" followed by a queued edition "Anna" shows "Anna".
    for (const auto& [index, event] : _vault._rawContent->eventList) handle(event);
    for (const auto& event : _vault._rawContent->eventQueue) handle(event);
    _trustedContacts = std::move(contacts);
}

// Gives the list itself, not a copy. Do not keep the reference or an iterator across a co_await,
// as a refresh may replace the contents meanwhile.
std::vector<TrustedContactCache>& TrustedContactMethods::trustedContacts() {
    if (!_trustedContacts) throw std::logic_error("the trusted contacts are read before the vault was opened");
    return *_trustedContacts;
}

// Fetches a contact's messages and turns them into queued events. The first part of the result
// tells whether there is something new to handle, the second holds an error the caller may show
// without the pull having thrown. A locked vault, an unknown contact and failures outside the
// Kelvaro exceptions are still thrown. The contact list is not refreshed here.
QCoro::Task<std::pair<bool, std::exception_ptr>> TrustedContactMethods::_pullTrustedContactEvents(
    QString contactRelationshipId) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto api = environment->api;
    const QString tag = QStringLiteral("TrustedContactMethods._pullTrustedContactEvents");
    const auto token = _vault._requireUnlocked();
    const TrustedContactCache contact = _trustedContact(contactRelationshipId);
    const contact_support::Caller caller = contact_support::callerOf(_vault.mutableRawContent().metadata);
    bool changed = false;
    std::exception_ptr error;

    QStringList messages;
    std::exception_ptr failure;
    try {
        // The contact has accepted once the server can give its vault id. Until then this call is
        // repeated at each pull, and a pending invitation ends the pull quietly below.
        if (!contact.serverId) {
            const QString contactVaultId = co_await api->getContactVaultId(contactRelationshipId, caller.syncId,
                                                                           caller.authCode, caller.deviceIndex);
            _vault._ensureUnlockedSince(token);
            _vault.mutableRawContent().eventQueue.push_back(
                TrustedContactConfirmationEvent{contactRelationshipId, contactVaultId});
            changed = true;
        }
        messages =
            co_await api->getContactMessages(contactRelationshipId, caller.syncId, caller.authCode, caller.deviceIndex);
        _vault._ensureUnlockedSince(token);
    } catch (...) {
        // Kept for later because C++ forbids co_await inside a catch handler, and a revocation
        // needs a server call to be handled.
        failure = std::current_exception();
    }
    if (failure) {
        // Sorts the failure by type; the first matching handler wins, so the narrow types stay
        // ahead of KelvaroException. The empty handler for a revoked contact is deliberate control
        // flow: it alone falls through to the cleanup after this block. `changed` may already be
        // true here, when the confirmation was queued and only the message request failed.
        try {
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
        _vault.mutableRawContent().eventQueue.push_back(TrustedContactDropEvent{contactRelationshipId});
        // Gives both facts at once: a drop event is queued, and the revocation itself is the error
        // handed to the caller.
        co_return std::pair<bool, std::exception_ptr>{true, failure};
    }

    const SecretBytes key = SecretBytes::fromBase64(contact.secretKey);
    for (const auto& message : messages) {
        // A message that is not ours to read is skipped: it must not hold back the others, nor
        // every later synchronisation. One under another key makes the pull's error; one in no
        // format of ours is reported too.
        std::optional<QString> plain;
        std::exception_ptr unreadable;
        try {
            // Can fail in two ways: a result without authentication, which leaves `plain` empty,
            // or an exception for input it cannot process. Both set `error`, but only the
            // exception is also sent to the reporter.
            DecryptionResult decrypted = KelvaroCryptographyV2::decryptWithSecretKey(message, key);
            if (decrypted.authenticationSuccess && decrypted.value) plain = std::move(decrypted.value);
        } catch (...) {
            unreadable = std::current_exception();
        }
        if (!plain) {
            // Overwritten by each unreadable message, so the caller gets one error per pull
            // however many there were.
            error = std::make_exception_ptr(ContactMessageDecryptionException(contact.name));
            if (unreadable) _vault._report(tag, unreadable);
            continue;
        }
        try {
            const boost::json::value parsed = json::parse(plain->toStdString());
            const TrustedContactMessage received = trustedContactMessageFromJson(json::asObject(parsed));
            // Three of these handlers take no argument, so their position alone tells them apart.
            // Swapping two would compile and turn, say, a backup into its cancellation.
            KelvaroEvent event = when(
                received,
                [&](const QString& serverSharedVaultID, const QString& sharedVaultSecret) -> KelvaroEvent {
                    // The shared vault gets an element id of this vault's own; the server id and
                    // the secret come from the message.
                    return SharedVaultCreationEvent{_vault.events()._nextElementID(), serverSharedVaultID,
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
            // Covers bad JSON as well as unknown content. It is reported but leaves `error` alone,
            // so the caller does not see it as a decryption failure.
            _vault._report(tag, std::current_exception());
        }
        plain->fill(QChar(u'\0'));
    }
    // Any message counts as a change, even when none of them gave an event.
    if (!messages.isEmpty()) changed = true;
    // Must come before the server cleanup: the events made from the messages are saved here first,
    // so a crash or a failed write between the two steps leaves the messages on the server to be
    // fetched again.
    if (changed) co_await _vault.file().persist();
    _vault._ensureUnlockedSince(token);
    co_await api->cleanUpContactMessages(contactRelationshipId, caller.syncId, caller.authCode, caller.deviceIndex);
    co_return std::pair<bool, std::exception_ptr>{changed, error};
}

}  // namespace kelvaro
