// One personal shared vault: its content and file, recipients, ids, invitations and removals.

#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"

#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/external_models/perso_server/trusted_contact_message.h"
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/async.h"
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

const QString& loadTag() {
    static const QString tag = QStringLiteral("PersoSharedVaultOrchestrator.initFromFile");
    return tag;
}

// Reads a decrypted content; the failure's text names the shape, never the value.
RawPersoSharedVaultContent parseContent(const QString& json) {
    const std::string text = json.toStdString();
    const auto parsed = json::parse(text);
    if (!parsed.is_object()) throw std::runtime_error("a shared vault file is not a JSON object");
    return RawPersoSharedVaultContent::fromJson(parsed.as_object());
}

}  // namespace

PersoSharedVaultOrchestrator::PersoSharedVaultOrchestrator(std::shared_ptr<DeviceEnvironment> environment,
                                                           std::int64_t index, QString elId, QString serverId,
                                                           QString secretKey, QString syncID, QString syncAuthCode,
                                                           std::int64_t currentDeviceIndex)
    : _weakEnvironment(environment),
      _reporter(environment->reporter),
      _secretKey(std::move(secretKey)),
      _serverId(std::move(serverId)),
      _elId(std::move(elId)),
      _index(index),
      _syncID(std::move(syncID)),
      _syncAuthCode(std::move(syncAuthCode)),
      _currentDeviceIndex(currentDeviceIndex),
      _failedSave(environment->indicators) {}

std::shared_ptr<PersoSharedVaultOrchestrator> PersoSharedVaultOrchestrator::create(
    std::shared_ptr<DeviceEnvironment> environment, std::int64_t index, QString syncID, QString syncAuthCode,
    QString elId, QString serverId, QString secretKey, std::optional<QString> name, QString creatorName,
    std::int64_t deviceIndex) {
    auto created = std::make_shared<PersoSharedVaultOrchestrator>(std::move(environment), index, std::move(elId),
                                                                  std::move(serverId), std::move(secretKey), syncID,
                                                                  std::move(syncAuthCode), deviceIndex);
    RawPersoSharedVaultContent content = RawPersoSharedVaultContent::virgin();
    if (!name) content.eventQueue.push_back(SharedVaultUniqueElementSet{});
    content.eventQueue.push_back(SharedVaultNameEditionEvent{name.value_or(QStringLiteral("-"))});
    content.eventQueue.push_back(SharedVaultRecipientAdditionEvent{1, syncID, std::move(creatorName)});
    created->_rawPersoSharedVaultContent.emplace(std::move(content));
    created->_refreshVaultRecipientList();
    created->_isInitialized = true;
    return created;
}

std::shared_ptr<DeviceEnvironment> PersoSharedVaultOrchestrator::_environment() const {
    auto environment = _weakEnvironment.lock();
    if (!environment) throw std::logic_error("the shared vault's device environment is gone");
    return environment;
}

RawPersoSharedVaultContent& PersoSharedVaultOrchestrator::_content() {
    if (!_rawPersoSharedVaultContent) throw std::logic_error("the shared vault is used before it was loaded");
    return *_rawPersoSharedVaultContent;
}

void PersoSharedVaultOrchestrator::_report(const QString& tag, std::exception_ptr error) const {
    reportTo(*_reporter, tag, std::move(error));
}

PersoSharedVaultPlace PersoSharedVaultOrchestrator::place() const {
    return {_index, _elId, _syncID, _syncAuthCode, _currentDeviceIndex, _serverId};
}

// --- file ---

QCoro::Task<void> PersoSharedVaultOrchestrator::initFromFile() {
    auto self = shared_from_this();
    auto environment = _environment();
    auto persistor = environment->persoSharedVaultPersistor;
    const std::optional<QString> text = co_await persistor->read(_index, _elId);
    RawPersoSharedVaultContent content = RawPersoSharedVaultContent::virgin();
    if (text) {
        const SecretBytes key = SecretBytes::fromBase64(_secretKey);
        DecryptionResult decrypted;
        std::exception_ptr failure;
        try {
            decrypted = KelvaroCryptographyV2::decryptWithSecretKey(*text, key);
            if (!decrypted.authenticationSuccess || !decrypted.value)
                throw std::runtime_error("a shared vault file does not open under its key");
            const ReportedDecodeFailures reported(*_reporter);
            content = parseContent(*decrypted.value);
        } catch (...) {
            failure = std::current_exception();
        }
        if (decrypted.value) decrypted.value->fill(QChar(u'\0'));
        // The server holds every accepted event: the next synchronisation refills the copy.
        if (failure) _report(loadTag(), failure);
    }
    _rawPersoSharedVaultContent.emplace(std::move(content));
    _refreshVaultRecipientList();
    _raiseElementCounter();
    // An older file may queue a creation whose id the log gave another element meanwhile.
    if (_myRecipientIndex)
        renumberTakenCreations(_rawPersoSharedVaultContent->eventQueue, _rawPersoSharedVaultContent->eventList,
                               [this] { return nextSharedElementID(); });
    _isInitialized = true;
}

QCoro::Task<void> PersoSharedVaultOrchestrator::persistSharedVault() {
    auto self = shared_from_this();
    auto environment = _environment();
    const QString json = json::writeQString(_content().toJson());
    const SecretBytes key = SecretBytes::fromBase64(_secretKey);
    const QString encrypted = environment->cryptography->encryptWithSecretKey(json, key);
    auto persistor = environment->persoSharedVaultPersistor;
    auto saveLock = _saveLock;
    auto saving = co_await saveLock->lock();
    std::exception_ptr failure;
    try {
        co_await persistor->write(_index, _elId, encrypted);
    } catch (...) {
        failure = std::current_exception();
    }
    saving.release();
    if (!_saveFailureForgotten) {
        const std::weak_ptr<PersoSharedVaultOrchestrator> weak = weak_from_this();
        _failedSave.noteSave(failure == nullptr, *environment->timers, [weak] {
            if (auto vault = weak.lock(); vault && vault->fileBehind())
                detach(retryFailedSave(vault->persistSharedVault(), vault->_weakEnvironment,
                                       QStringLiteral("A shared vault file")),
                       QStringLiteral("PersoSharedVaultOrchestrator.retrySave"));
        });
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> PersoSharedVaultOrchestrator::afterSaveUnderWay() {
    auto saveLock = _saveLock;
    auto guard = co_await saveLock->lock();
}

void PersoSharedVaultOrchestrator::forgetFailedSave() {
    _saveFailureForgotten = true;
    _failedSave.forget();
}

// --- events, ids, recipients ---

std::vector<KelvaroEvent> PersoSharedVaultOrchestrator::allSharedVaultEvents() const {
    std::vector<KelvaroEvent> events;
    if (!_rawPersoSharedVaultContent) return events;
    events.reserve(_rawPersoSharedVaultContent->eventList.size() + _rawPersoSharedVaultContent->eventQueue.size());
    for (const auto& [index, event] : _rawPersoSharedVaultContent->eventList) events.push_back(event);
    events.insert(events.end(), _rawPersoSharedVaultContent->eventQueue.begin(),
                  _rawPersoSharedVaultContent->eventQueue.end());
    return events;
}

void PersoSharedVaultOrchestrator::_require(SharedVaultOperation operation, const char* message) const {
    if (!AccessPolicy::allows(myAccessLevel(), operation)) throw NotSharedVaultOwnerError(message);
}

void PersoSharedVaultOrchestrator::addEvent(KelvaroEvent event) {
    const auto& v = event.variant();
    // What every recipient will see changed needs the level the policy asks for it.
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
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
    if (std::holds_alternative<SharedVaultNameEditionEvent>(v) ||
        std::holds_alternative<SharedVaultUniqueElementSet>(v))
        _require(SharedVaultOperation::renameSharedVault, "You must be owner to rename a shared vault.");
    if (std::holds_alternative<SharedVaultRecipientAdditionEvent>(v))
        _require(SharedVaultOperation::manageRecipients, "You must be owner to invite a recipient.");
    if (std::holds_alternative<GiveSharedVaultOwnershipEvent>(v) ||
        std::holds_alternative<RemoveSharedVaultOwnershipEvent>(v))
        _require(SharedVaultOperation::manageRecipients, "You must be owner to change the owners of a shared vault.");
    _content().eventQueue.push_back(std::move(event));
}

QString PersoSharedVaultOrchestrator::nextSharedElementID() {
    auto& content = _content();
    if (!_myRecipientIndex) throw std::logic_error("an element id is asked in a shared vault I am no recipient of");
    content.lastElementIndex += 1;
    return _ownElementPrefix() + QString::number(content.lastElementIndex);
}

QString PersoSharedVaultOrchestrator::_ownElementPrefix() const {
    return QString::number(_myRecipientIndex.value_or(-1)) + QLatin1Char('_') + QString::number(_currentDeviceIndex) +
           QLatin1Char('_');
}

void PersoSharedVaultOrchestrator::_raiseElementCounter() {
    if (!_rawPersoSharedVaultContent || !_myRecipientIndex) return;
    auto& content = *_rawPersoSharedVaultContent;
    const QString prefix = _ownElementPrefix();
    for (const auto& [index, event] : content.eventList) raiseElementCounter(content.lastElementIndex, event, prefix);
    for (const auto& event : content.eventQueue) raiseElementCounter(content.lastElementIndex, event, prefix);
}

void PersoSharedVaultOrchestrator::_refreshVaultRecipientList() {
    _recipients.clear();
    if (!_rawPersoSharedVaultContent) return;
    bool firstAdditionSeen = false;
    const auto apply = [&](const KelvaroEvent& event) {
        const auto& v = event.variant();
        if (const auto* added = std::get_if<SharedVaultRecipientAdditionEvent>(&v)) {
            _recipients.push_back({added->idx, added->name, added->serverId});
            if (added->serverId == _syncID) _myRecipientIndex = added->idx;
            if (!firstAdditionSeen) _ownerIndexes.insert(added->idx);
            firstAdditionSeen = true;
        } else if (const auto* removed = std::get_if<SharedVaultRecipientRemovalEvent>(&v)) {
            std::erase_if(_recipients, [&](const PersoSharedVaultRecipient& r) { return r.idx == removed->idx; });
        } else if (const auto* given = std::get_if<GiveSharedVaultOwnershipEvent>(&v)) {
            _ownerIndexes.insert(given->idx);
        } else if (const auto* taken = std::get_if<RemoveSharedVaultOwnershipEvent>(&v)) {
            _ownerIndexes.erase(taken->idx);
        }
    };
    for (const auto& [index, event] : _rawPersoSharedVaultContent->eventList) apply(event);
    for (const auto& event : _rawPersoSharedVaultContent->eventQueue) apply(event);
}

AccessLevel PersoSharedVaultOrchestrator::recipientAccessLevel(std::int64_t idx) const {
    return _ownerIndexes.contains(idx) ? AccessLevel::OwnerAccess : AccessLevel::ReaderAccess;
}

AccessLevel PersoSharedVaultOrchestrator::myAccessLevel() const {
    return _myRecipientIndex ? recipientAccessLevel(*_myRecipientIndex) : AccessLevel::ReaderAccess;
}

std::int64_t PersoSharedVaultOrchestrator::_nextRecipientIndex() const {
    if (_recipients.empty()) throw std::logic_error("a shared vault without recipients has no next recipient index");
    std::int64_t highest = _recipients.front().idx;
    for (const auto& r : _recipients) highest = std::max(highest, r.idx);
    return highest + 1;
}

// --- recipients on the server ---

QCoro::Task<void> PersoSharedVaultOrchestrator::inviteTrustedContactToShareVaultWithSync(
    QString contactRelationshipId, QString contactVaultId, QString contactName, QString relationshipSecretKey) {
    auto self = shared_from_this();
    auto environment = _environment();
    _require(SharedVaultOperation::manageRecipients, "You must be owner to invite a recipient.");
    const std::int64_t idx = _nextRecipientIndex();
    _content().eventQueue.push_back(SharedVaultRecipientAdditionEvent{idx, contactVaultId, std::move(contactName)});
    _refreshVaultRecipientList();
    co_await persistSharedVault();

    auto api = environment->api;
    auto cryptography = environment->cryptography;
    const QString message =
        json::writeQString(toJson(TrustedContactMessage{SharedVaultMessage{_serverId, _secretKey}}));
    QString encryptedMessage;
    {
        const SecretBytes contactKey = SecretBytes::fromBase64(relationshipSecretKey);
        encryptedMessage = cryptography->encryptWithSecretKey(message, contactKey);
    }
    co_await api->sendMessageToTrustedContact(_syncID, _syncAuthCode, _currentDeviceIndex, contactRelationshipId,
                                              encryptedMessage);

    // Only the accepted events: the queued addition reaches the contact through the upload below.
    std::vector<EncryptedEvent> accepted;
    {
        const SecretBytes key = SecretBytes::fromBase64(_secretKey);
        for (const auto& [index, event] : _content().eventList)
            accepted.push_back(
                {index, cryptography->encryptWithSecretKey(json::writeQString(KelvaroEvent::toJsonSafe(event)), key)});
    }
    co_await api->inviteContactToSharedVault(_syncID, _syncAuthCode, _currentDeviceIndex, _serverId,
                                             contactRelationshipId, std::move(accepted));
    co_await synchronize(nullptr);
}

QCoro::Task<void> PersoSharedVaultOrchestrator::removeRecipientWithSync(std::int64_t idx) {
    auto self = shared_from_this();
    auto environment = _environment();
    if (!_myRecipientIndex || idx != *_myRecipientIndex)
        _require(SharedVaultOperation::manageRecipients, "You must be owner to remove a recipient.");
    // Looked up first: an unknown recipient changes nothing.
    const auto found = std::find_if(_recipients.begin(), _recipients.end(),
                                    [&](const PersoSharedVaultRecipient& r) { return r.idx == idx; });
    if (found == _recipients.end()) throw std::out_of_range("the shared vault has no recipient of that index");
    const QString recipientVaultId = found->serverId;
    _content().eventQueue.push_back(SharedVaultRecipientRemovalEvent{idx});
    co_await synchronize(nullptr);
    auto api = environment->api;
    co_await api->removeRecipientFromSharedVault(_syncID, _syncAuthCode, _currentDeviceIndex, _serverId,
                                                 recipientVaultId);
}

QCoro::Task<void> PersoSharedVaultOrchestrator::removeAllRecipients() {
    auto self = shared_from_this();
    auto environment = _environment();
    _require(SharedVaultOperation::deleteSharedVault, "You must be owner to revoke recipients from a vault.");
    auto api = environment->api;
    const std::vector<PersoSharedVaultRecipient> recipients = _recipients;
    for (const auto& r : recipients) {
        if (r.serverId == _syncID) continue;
        co_await api->removeRecipientFromSharedVault(_syncID, _syncAuthCode, _currentDeviceIndex, _serverId,
                                                     r.serverId);
    }
    for (const auto& r : recipients) {
        if (r.serverId != _syncID) continue;
        co_await api->removeRecipientFromSharedVault(_syncID, _syncAuthCode, _currentDeviceIndex, _serverId,
                                                     r.serverId);
    }
}

QCoro::Task<void> PersoSharedVaultOrchestrator::cleanUpForRemoval() {
    auto self = shared_from_this();
    co_await cleanUpRemovedSharedVault(_environment(), place());
}

QCoro::Task<void> PersoSharedVaultOrchestrator::onSharedVaultRevoked(std::shared_ptr<DeviceEnvironment> environment,
                                                                     PersoSharedVaultPlace place) {
    if (auto holding = environment->personalVault(place.index); holding && holding->isUnlocked()) {
        holding->mutableRawContent().eventQueue.push_back(SharedVaultDropEvent{place.elId});
        // Forgotten at once, so the state built after this synchronisation no longer shows it.
        std::erase_if(holding->sharing().sharedVaultOrchestrators,
                      [&](const auto& entry) { return entry.first == place.elId; });
    }
    co_await cleanUpRemovedSharedVault(environment, std::move(place));
}

QCoro::Task<void> PersoSharedVaultOrchestrator::cleanUpRemovedSharedVault(
    std::shared_ptr<DeviceEnvironment> environment, PersoSharedVaultPlace place) {
    std::exception_ptr failure;
    try {
        auto persistor = environment->persoSharedVaultPersistor;
        const bool exists = co_await persistor->hasFile(place.index, place.elId);
        if (exists) {
            auto api = environment->api;
            co_await api->acknowledgeSharedVaultRevocation(place.syncID, place.syncAuthCode, place.currentDeviceIndex,
                                                           place.serverId);
            co_await persistor->deleteFile(place.index, place.elId);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) environment->reporter->reportException(currentStackTrace(), cleanUpTag(), failure);
}

}  // namespace kelvaro
