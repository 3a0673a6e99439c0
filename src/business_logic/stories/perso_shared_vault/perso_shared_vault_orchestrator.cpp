// One personal shared vault: its content and its file.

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

const QString& loadTag() {
    static const QString tag = QStringLiteral("PersoSharedVaultOrchestrator.initFromFile");
    return tag;
}

// Reads a decrypted content; the failure's text names the shape, never the value.
RawPersoSharedVaultContent parseContent(const QString& json) {
    const std::string text = json.toStdString();
    const auto parsed = json::parse(text);
    // Text such as "[]" or "3" is valid JSON and gets past the parser, so the shape is checked
    // separately.
    if (!parsed.is_object()) throw std::runtime_error("a shared vault file is not a JSON object");
    return RawPersoSharedVaultContent::fromJson(parsed.as_object());
}

}  // namespace

// Must be given a live environment: the reporter and the indicators are read from it at once,
// which is also why the parameter is not moved into the weak pointer. The methods and events
// families merely store the reference to this object, which is still being built when they receive
// it.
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
      _failedSave(environment->indicators),
      _methods(std::make_unique<PersoSharedVaultMethods>(*this)),
      _events(std::make_unique<PersoSharedVaultEvents>(*this)),
      _sync(std::make_unique<PersoSharedVaultSync>(*this)) {}

// The first events go straight into the queue, since addEvent would refuse them while there is no
// owner yet. With the name "Bills" the queue is the name, then the creator; without a name it is
// the one-element marker, the name "-", then the creator.
std::shared_ptr<PersoSharedVaultOrchestrator> PersoSharedVaultOrchestrator::create(
    std::shared_ptr<DeviceEnvironment> environment, std::int64_t index, QString syncID, QString syncAuthCode,
    QString elId, QString serverId, QString secretKey, std::optional<QString> name, QString creatorName,
    std::int64_t deviceIndex) {
    // syncID is copied here rather than moved, because the creator's recipient event below still
    // needs it.
    auto created = std::make_shared<PersoSharedVaultOrchestrator>(std::move(environment), index, std::move(elId),
                                                                  std::move(serverId), std::move(secretKey), syncID,
                                                                  std::move(syncAuthCode), deviceIndex);
    RawPersoSharedVaultContent content = RawPersoSharedVaultContent::virgin();
    if (!name) content.eventQueue.push_back(SharedVaultUniqueElementSet{});
    content.eventQueue.push_back(SharedVaultNameEditionEvent{name.value_or(QStringLiteral("-"))});
    // Numbering starts at 1, so the first contact invited becomes recipient 2.
    content.eventQueue.push_back(SharedVaultRecipientAdditionEvent{1, syncID, std::move(creatorName)});
    // The content has to be in place before the recipients are derived, as they are read from its
    // events.
    created->_rawPersoSharedVaultContent.emplace(std::move(content));
    created->events()._refreshVaultRecipientList();
    created->_isInitialized = true;
    return created;
}

// Callers keep the returned pointer in a local, so the environment outlives their waits although
// this class holds it weakly.
std::shared_ptr<DeviceEnvironment> PersoSharedVaultOrchestrator::_environment() const {
    auto environment = _weakEnvironment.lock();
    if (!environment) throw std::logic_error("the shared vault's device environment is gone");
    return environment;
}

// The reference points into the loaded content, which a new load replaces, so it should be fetched
// again after a wait rather than kept.
RawPersoSharedVaultContent& PersoSharedVaultOrchestrator::_content() {
    if (!_rawPersoSharedVaultContent) throw std::logic_error("the shared vault is used before it was loaded");
    return *_rawPersoSharedVaultContent;
}

void PersoSharedVaultOrchestrator::_report(const QString& tag, std::exception_ptr error) const {
    reportTo(*_reporter, tag, std::move(error));
}

// A snapshot: after moveToId, a place taken earlier still carries the old element id.
PersoSharedVaultPlace PersoSharedVaultOrchestrator::place() const {
    return {_index, _elId, _syncID, _syncAuthCode, _currentDeviceIndex, _serverId};
}

// --- file ---

QCoro::Task<void> PersoSharedVaultOrchestrator::initFromFile() {
    auto self = shared_from_this();
    auto environment = _environment();
    auto persistor = environment->persoSharedVaultPersistor;
    const std::optional<QString> text = co_await persistor->read(_index, _elId);
    // Stays in use when there is no file, or when decrypting, authenticating or parsing fails, as
    // content is assigned only once the parse has succeeded.
    RawPersoSharedVaultContent content = RawPersoSharedVaultContent::virgin();
    if (text) {
        const SecretBytes key = SecretBytes::fromBase64(_secretKey);
        DecryptionResult decrypted;
        std::exception_ptr failure;
        try {
            decrypted = KelvaroCryptographyV2::decryptWithSecretKey(*text, key);
            // The authentication result is checked before the text is parsed, so altered data
            // never reaches the parser.
            if (!decrypted.authenticationSuccess || !decrypted.value)
                throw std::runtime_error("a shared vault file does not open under its key");
            const ReportedDecodeFailures reported(*_reporter);
            content = parseContent(*decrypted.value);
        } catch (...) {
            failure = std::current_exception();
        }
        // Placed after the try block so that the decrypted text is overwritten with zeros whether
        // or not it parsed.
        if (decrypted.value) decrypted.value->fill(QChar(u'\0'));
        // The server holds every accepted event: the next synchronisation refills the copy.
        if (failure) _report(loadTag(), failure);
    }
    // The steps from here build on each other: the recipients come from the content, the counter
    // needs my recipient index for its prefix, and the renumbering needs the raised counter to get
    // free ids. If the log holds "2_3_5" and a queued creation has the same id, the counter is at
    // 5 or more, so the new id is "2_3_6" or later.
    _rawPersoSharedVaultContent.emplace(std::move(content));
    events()._refreshVaultRecipientList();
    methods()._raiseElementCounter();
    // An older file may queue a creation whose id the log gave another element meanwhile.
    if (_myRecipientIndex)
        renumberTakenCreations(_rawPersoSharedVaultContent->eventQueue, _rawPersoSharedVaultContent->eventList,
                               [this] { return methods().nextSharedElementID(); });
    // Set last, so the vault does not count as loaded while the file is being read. An exception
    // from the read itself is not caught here and leaves it unloaded.
    _isInitialized = true;
}

// The content is turned into text and encrypted before the lock is awaited, so the file receives
// the state at the time of the call. A change made during the wait needs a save of its own.
QCoro::Task<void> PersoSharedVaultOrchestrator::_persistSharedVault() {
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
        // _elId is read under the lock, so a save that waited behind moveToId writes under the new
        // id.
        co_await persistor->write(_index, _elId, encrypted);
    } catch (...) {
        failure = std::current_exception();
    }
    saving.release();
    // A save that ends after forgetFailedSave must not bring the indicator or the timer back; its
    // failure still reaches the caller below.
    if (!_saveFailureForgotten) {
        // Weak, so that a pending retry does not keep a dropped shared vault alive.
        const std::weak_ptr<PersoSharedVaultOrchestrator> weak = weak_from_this();
        _failedSave.noteSave(failure, *environment->timers, [weak] {
            // Checked again when the timer fires, since another save may have succeeded in
            // between.
            if (auto vault = weak.lock(); vault && vault->fileBehind())
                detach(retryFailedSave(vault->_persistSharedVault(), vault->_weakEnvironment,
                                       QStringLiteral("A shared vault file")),
                       QStringLiteral("PersoSharedVaultOrchestrator.retrySave"));
        });
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> PersoSharedVaultOrchestrator::moveToId(QString elId) {
    auto self = shared_from_this();
    auto environment = _environment();
    auto persistor = environment->persoSharedVaultPersistor;
    // No save writes under either id meanwhile; the saves that follow write under the new one.
    auto saveLock = _saveLock;
    auto saving = co_await saveLock->lock();
    std::exception_ptr failure;
    try {
        // _elId must still hold the old id here, so it is assigned only after the move has ended.
        co_await persistor->moveFile(_index, _elId, elId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Named by its new id all the same: a file left under the old one does not open under the
    // key of the shared vault that has that id now, and the server refills what it lacks.
    _elId = std::move(elId);
    // The caller learns that the file did not move, but the new id is already in force.
    if (failure) std::rethrow_exception(failure);
}

// Takes the lock and gives it back when guard goes out of scope, so it waits for a file move as
// well. It says nothing of whether the save succeeded.
QCoro::Task<void> PersoSharedVaultOrchestrator::afterSaveUnderWay() {
    auto saveLock = _saveLock;
    auto guard = co_await saveLock->lock();
}

void PersoSharedVaultOrchestrator::forgetFailedSave() {
    // Set before the forgetting, and not reset by any method here: a save still under way then
    // leaves no new trace when it fails.
    _saveFailureForgotten = true;
    _failedSave.forget();
}

// --- events, ids, recipients ---

std::vector<KelvaroEvent> PersoSharedVaultOrchestrator::allSharedVaultEvents() const {
    std::vector<KelvaroEvent> events;
    // Unlike _content, this does not throw before the load, so a state can be built while the
    // shared vault is still loading.
    if (!_rawPersoSharedVaultContent) return events;
    events.reserve(_rawPersoSharedVaultContent->eventList.size() + _rawPersoSharedVaultContent->eventQueue.size());
    for (const auto& [index, event] : _rawPersoSharedVaultContent->eventList) events.push_back(event);
    // The queue comes last because its events are not accepted yet and apply on top of the log.
    // The result is a copy, so changing it leaves the vault as it was.
    events.insert(events.end(), _rawPersoSharedVaultContent->eventQueue.begin(),
                  _rawPersoSharedVaultContent->eventQueue.end());
    return events;
}

void PersoSharedVaultOrchestrator::addEvent(KelvaroEvent event) {
    _methods->addEvent(std::move(event));
}

QString PersoSharedVaultOrchestrator::nextSharedElementID() {
    return _methods->nextSharedElementID();
}

QCoro::Task<void> PersoSharedVaultOrchestrator::synchronizeSharedVault(SyncScope* parent) {
    // The holding vault may forget this shared vault while it synchronises, for instance on a
    // revocation; this reference keeps it alive until the end.
    auto self = shared_from_this();
    co_await _sync->synchronizeSharedVault(parent);
}

}  // namespace kelvaro
