// What is done to one personal shared vault: its queue, element ids, access levels, recipients
// on the server, and its clean-up once it is gone.

#include "business_logic/stories/perso_shared_vault/perso_shared_vault_methods.h"

#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/external_models/perso_server/trusted_contact_message.h"
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <boost/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace kelvaro {

namespace {

const QString& cleanUpTag() {
    static const QString tag = QStringLiteral("cleanUpRemovedSharedVault");
    return tag;
}

}  // namespace

// Reads the level from the owners as last derived, so a queued ownership change counts only once
// the recipients are derived again. It throws, so callers place it ahead of their first change or
// server call.
void PersoSharedVaultMethods::_require(SharedVaultOperation operation, const char* message) const {
    if (!AccessPolicy::allows(myAccessLevel(), operation)) throw NotSharedVaultOwnerError(message);
}

// Takes the event by value and moves it into the queue only after the checks have passed, so a
// refused event leaves the queue as it was. It only queues: saving the file and deriving the
// recipients again are left to the caller.
void PersoSharedVaultMethods::addEvent(KelvaroEvent event) {
    // Refers into event, so it must not be read once event has been moved into the queue.
    const auto& v = event.variant();
    // What every recipient will see changed needs the level the policy asks for it.
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // The branch is chosen at compile time for each event type, and the first match wins.
            // Deletions are matched by exact type, so a new kind of element deletion must be added
            // to that list to be checked here.
            if constexpr (CreationEvent<E>) {
                _require(SharedVaultOperation::addElement, "Your access level does not allow adding an element.");
            } else if constexpr (EditionEvent<E>) {
                _require(SharedVaultOperation::editElement, "Your access level does not allow editing an element.");
            } else if constexpr (std::is_same_v<E, InternetAccountDeletionEvent> ||
                                 std::is_same_v<E, SecureCodeDeletionEvent> ||
                                 std::is_same_v<E, ConnectorAccountDeletionEvent> ||
                                 std::is_same_v<E, FolderDeletionEvent>) {
                _require(SharedVaultOperation::deleteElement, "Your access level does not allow deleting an element.");
            }
        },
        v);
    // These checks come on top of the visit above: an event type that also counts there as a
    // creation or an edition needs both rights. The one-element marker asks for the same right as
    // the name.
    if (std::holds_alternative<SharedVaultNameEditionEvent>(v) ||
        std::holds_alternative<SharedVaultUniqueElementSet>(v))
        _require(SharedVaultOperation::renameSharedVault, "You must be owner to rename a shared vault.");
    if (std::holds_alternative<SharedVaultRecipientAdditionEvent>(v))
        _require(SharedVaultOperation::manageRecipients, "You must be owner to invite a recipient.");
    if (std::holds_alternative<GiveSharedVaultOwnershipEvent>(v) ||
        std::holds_alternative<RemoveSharedVaultOwnershipEvent>(v))
        _require(SharedVaultOperation::manageRecipients, "You must be owner to change the owners of a shared vault.");
    _vault._content().eventQueue.push_back(std::move(event));
}

// The counter holds the last number given, not the next one. As recipient 2 on device 3 with the
// counter at 7, it becomes 8 and the id is "2_3_8". The counter lives in the content, so asking
// for an id changes the content.
QString PersoSharedVaultMethods::nextSharedElementID() {
    auto& content = _vault._content();
    // Without this stop the prefix would fall back to -1 and give ids such as "-1_3_8", which name
    // no recipient.
    if (!_vault._myRecipientIndex)
        throw std::logic_error("an element id is asked in a shared vault I am no recipient of");
    content.lastElementIndex += 1;
    return _ownElementPrefix() + QString::number(content.lastElementIndex);
}

// The closing underscore is part of the prefix: "1_2_" does not match the start of "1_20_5", which
// device 20 made, whereas "1_2" would. Callers check my recipient index first, so the -1 stays out
// of the ids.
QString PersoSharedVaultMethods::_ownElementPrefix() const {
    return QString::number(_vault._myRecipientIndex.value_or(-1)) + QLatin1Char('_') +
           QString::number(_vault._currentDeviceIndex) + QLatin1Char('_');
}

// Needs the content and my recipient index, so it runs after the recipients are derived; without
// either it leaves the counter alone. With "2_3_5" in the log, "2_3_9" in the queue and a counter
// of 0, recipient 2 on device 3 goes on from 9 and next gives "2_3_10".
void PersoSharedVaultMethods::_raiseElementCounter() {
    if (!_vault._rawPersoSharedVaultContent || !_vault._myRecipientIndex) return;
    auto& content = *_vault._rawPersoSharedVaultContent;
    const QString prefix = _ownElementPrefix();
    for (const auto& [index, event] : content.eventList) raiseElementCounter(content.lastElementIndex, event, prefix);
    // Queued creations carry ids that the accepted log does not show yet; passing over them would
    // let the same id be given again.
    for (const auto& event : content.eventQueue) raiseElementCounter(content.lastElementIndex, event, prefix);
}

// An index that belongs to nobody reads as a reader rather than failing, so this cannot be used to
// test whether a recipient exists.
AccessLevel PersoSharedVaultMethods::recipientAccessLevel(std::int64_t idx) const {
    return _vault._ownerIndexes.contains(idx) ? AccessLevel::OwnerAccess : AccessLevel::ReaderAccess;
}

AccessLevel PersoSharedVaultMethods::myAccessLevel() const {
    return _vault._myRecipientIndex ? recipientAccessLevel(*_vault._myRecipientIndex) : AccessLevel::ReaderAccess;
}

// Goes by the highest index, not by the number of recipients: with 1 and 4 present the next is 5,
// and the gap at 2 and 3 is not filled.
std::int64_t PersoSharedVaultMethods::_nextRecipientIndex() const {
    if (_vault._recipients.empty())
        throw std::logic_error("a shared vault without recipients has no next recipient index");
    std::int64_t highest = _vault._recipients.front().idx;
    for (const auto& r : _vault._recipients) highest = std::max(highest, r.idx);
    return highest + 1;
}

// --- recipients on the server ---

QCoro::Task<void> PersoSharedVaultMethods::inviteTrustedContactToShareVaultWithSync(QString contactRelationshipId,
                                                                                    QString contactVaultId,
                                                                                    QString contactName,
                                                                                    QString relationshipSecretKey) {
    // Keeps the shared vault, and with it this object, alive across the waits below, even if the
    // holding vault drops it meanwhile.
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    _require(SharedVaultOperation::manageRecipients, "You must be owner to invite a recipient.");
    const std::int64_t idx = _nextRecipientIndex();
    _vault._content().eventQueue.push_back(
        SharedVaultRecipientAdditionEvent{idx, contactVaultId, std::move(contactName)});
    // Derived before the first wait, so that another invitation started during the save sees this
    // recipient and takes a higher index.
    _vault.events()._refreshVaultRecipientList();
    // A save that fails throws here, before the contact is told anything; the addition stays in
    // the queue.
    co_await _vault._persistSharedVault();

    auto api = environment->api;
    auto cryptography = environment->cryptography;
    const QString message =
        json::writeQString(toJson(TrustedContactMessage{SharedVaultMessage{_vault._serverId, _vault._secretKey}}));
    QString encryptedMessage;
    {
        // The block ends the key's life before the request is awaited, so the key object does not
        // stay in the suspended coroutine.
        const SecretBytes contactKey = SecretBytes::fromBase64(relationshipSecretKey);
        encryptedMessage = cryptography->encryptWithSecretKey(message, contactKey);
    }
    // The key goes out before the server opens the shared vault to the contact, so a contact who
    // is let in has already been sent what opens the events.
    co_await api->sendMessageToTrustedContact(_vault._syncID, _vault._syncAuthCode, _vault._currentDeviceIndex,
                                              contactRelationshipId, encryptedMessage);

    // Only the accepted events: the queued addition reaches the contact through the upload below.
    std::vector<EncryptedEvent> accepted;
    {
        const SecretBytes key = SecretBytes::fromBase64(_vault._secretKey);
        for (const auto& [index, event] : _vault._content().eventList)
            accepted.push_back(
                {index, cryptography->encryptWithSecretKey(json::writeQString(KelvaroEvent::toJsonSafe(event)), key)});
    }
    co_await api->inviteContactToSharedVault(_vault._syncID, _vault._syncAuthCode, _vault._currentDeviceIndex,
                                             _vault._serverId, contactRelationshipId, std::move(accepted));
    co_await _vault.sync().synchronizeSharedVault(nullptr);
}

QCoro::Task<void> PersoSharedVaultMethods::removeRecipientWithSync(std::int64_t idx) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    // When my index is unknown the policy is asked as well, and it then sees a reader.
    if (!_vault._myRecipientIndex || idx != *_vault._myRecipientIndex)
        _require(SharedVaultOperation::manageRecipients, "You must be owner to remove a recipient.");
    // Looked up first: an unknown recipient changes nothing.
    const auto found = std::find_if(_vault._recipients.begin(), _vault._recipients.end(),
                                    [&](const PersoSharedVaultRecipient& r) { return r.idx == idx; });
    if (found == _vault._recipients.end()) throw std::out_of_range("the shared vault has no recipient of that index");
    // Copied because the synchronisation below derives the recipients again, after which found may
    // no longer point at a live element.
    const QString recipientVaultId = found->serverId;
    _vault._content().eventQueue.push_back(SharedVaultRecipientRemovalEvent{idx});
    co_await _vault.sync().synchronizeSharedVault(nullptr);
    auto api = environment->api;
    co_await api->removeRecipientFromSharedVault(_vault._syncID, _vault._syncAuthCode, _vault._currentDeviceIndex,
                                                 _vault._serverId, recipientVaultId);
}

// Works on the server alone: no removal event is queued and the local recipients stay as they are.
// With A, me and B as recipients, the calls go out for A, B and then me.
QCoro::Task<void> PersoSharedVaultMethods::removeAllRecipients() {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    _require(SharedVaultOperation::deleteSharedVault, "You must be owner to revoke recipients from a vault.");
    auto api = environment->api;
    // A copy, since the recipients may be derived again during the waits, which would break a loop
    // over the field itself.
    const std::vector<PersoSharedVaultRecipient> recipients = _vault._recipients;
    for (const auto& r : recipients) {
        if (r.serverId == _vault._syncID) continue;
        co_await api->removeRecipientFromSharedVault(_vault._syncID, _vault._syncAuthCode, _vault._currentDeviceIndex,
                                                     _vault._serverId, r.serverId);
    }
    for (const auto& r : recipients) {
        if (r.serverId != _vault._syncID) continue;
        co_await api->removeRecipientFromSharedVault(_vault._syncID, _vault._syncAuthCode, _vault._currentDeviceIndex,
                                                     _vault._serverId, r.serverId);
    }
}

// Hands over copies of the fields, as the static function works without this object. A missing
// device environment still throws here, before that function starts to catch failures.
QCoro::Task<void> PersoSharedVaultMethods::cleanUpForRemoval() {
    auto self = _vault.shared_from_this();
    co_await cleanUpRemovedSharedVault(_vault._environment(), _vault._index, _vault._elId, _vault._syncID,
                                       _vault._syncAuthCode, _vault._currentDeviceIndex, _vault._serverId);
}

// Static because forgetting the shared vault may release its last owner; all that is needed
// afterwards comes in as parameters.
QCoro::Task<void> PersoSharedVaultMethods::onSharedVaultRevoked(std::shared_ptr<DeviceEnvironment> environment,
                                                                std::int64_t index, QString elId, QString syncID,
                                                                QString syncAuthCode, std::int64_t deviceIndex,
                                                                QString serverId) {
    // The holding vault's content can only be changed while it is unlocked; when it is absent or
    // locked, only the clean-up below runs.
    if (auto holding = environment->personalVault(index); holding && holding->isUnlocked()) {
        holding->mutableRawContent().eventQueue.push_back(SharedVaultDropEvent{elId});
        // Forgotten at once: the state rebuilt at the end of this synchronisation would otherwise
        // still show the shared vault's elements, and take edits of them, until the next one.
        std::erase_if(holding->sharing().sharedVaultOrchestrators,
                      [&](const auto& entry) { return entry.first == elId; });
    }
    co_await cleanUpRemovedSharedVault(std::move(environment), index, std::move(elId), std::move(syncID),
                                       std::move(syncAuthCode), deviceIndex, std::move(serverId));
}

QCoro::Task<void> PersoSharedVaultMethods::cleanUpRemovedSharedVault(std::shared_ptr<DeviceEnvironment> environment,
                                                                     std::int64_t index, QString elId, QString syncID,
                                                                     QString syncAuthCode, std::int64_t deviceIndex,
                                                                     QString serverId) {
    std::exception_ptr failure;
    try {
        auto persistor = environment->persoSharedVaultPersistor;
        // The file marks that this device still has something to acknowledge: a second call finds
        // none, and neither sends nor deletes anything.
        const bool exists = co_await persistor->hasFile(index, elId);
        if (exists) {
            auto api = environment->api;
            // Acknowledged before the deletion: if the request fails, the file stays and a later
            // call tries again. Deleted first, the file would be missing at that later call and
            // the acknowledgement would be skipped.
            co_await api->acknowledgeSharedVaultRevocation(syncID, syncAuthCode, deviceIndex, serverId);
            co_await persistor->deleteFile(index, elId);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success too, with failure empty. The caller is not told of a failure, so it
    // cannot take a normal return as proof that the file is gone.
    if (failure) environment->reporter->reportException(currentStackTrace(), cleanUpTag(), failure);
}

}  // namespace kelvaro
