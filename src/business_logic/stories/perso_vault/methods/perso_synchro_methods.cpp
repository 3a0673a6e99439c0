// Synchronising a personal vault with the personal server: the device synchronisation, the
// same followed by a rebuild, and the full synchronisation with contacts and shared vaults.

#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/services/helpers/future_extension.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/next_turn.h"
#include "foundation/sync_lock.h"

#include <boost/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

namespace {

const QString& synchroTag() {
    static const QString tag = QStringLiteral("PersoSynchroMethods.launchDeviceSynchro");
    return tag;
}

const QString& fullSynchroTag() {
    static const QString tag = QStringLiteral("PersoSynchroMethods.launchFullSynchro");
    return tag;
}

// The highest index of a list that the missing indexes are looked for below: past it, a
// server answer would make the list (and the walk) as long as it likes.
constexpr std::size_t kMaxReportedMissing = 100'000;

// What each received kind needs before it is stored: the edits and moves of one field lose
// to a later edit of the same field; password and connector-data edits, creations,
// deletions and the vault's other events are kept as they are. One overload per kind: a new
// kind that is not placed here does not compile.
struct ReceivedEventDispatch {
    PersoVaultOrchestrator& vault;

    template <class E>
    void resolve(const E& e) const {
        vault.synchro()._resolveEditionConflicts(kindIndexOf<E>, e.elId, e.date);
    }

    void operator()(const SecureCodeNameEditionEvent& e) const { resolve(e); }
    void operator()(const SecureCodeCodeEditionEvent& e) const { resolve(e); }
    void operator()(const SecureCodeNoteEditionEvent& e) const { resolve(e); }
    void operator()(const SecureCodeMoveEvent& e) const { resolve(e); }
    void operator()(const InternetAccountNameEditionEvent& e) const { resolve(e); }
    void operator()(const InternetAccountLoginEditionEvent& e) const { resolve(e); }
    void operator()(const InternetAccountUrlsEditionEvent& e) const { resolve(e); }
    void operator()(const InternetAccountNoteEditionEvent& e) const { resolve(e); }
    void operator()(const InternetAccountTotpEditionEvent& e) const { resolve(e); }
    void operator()(const InternetAccountMoveEvent& e) const { resolve(e); }
    void operator()(const ConnectorAccountNameEditionEvent& e) const { resolve(e); }
    void operator()(const ConnectorAccountNoteEditionEvent& e) const { resolve(e); }
    void operator()(const ConnectorAccountMoveEvent& e) const { resolve(e); }
    void operator()(const FolderEditionEvent& e) const { resolve(e); }
    void operator()(const FolderMoveEvent& e) const { resolve(e); }
    void operator()(const IbanTitleEditionEvent& e) const { resolve(e); }
    void operator()(const IbanNumberEditionEvent& e) const { resolve(e); }
    void operator()(const IbanBicEditionEvent& e) const { resolve(e); }
    void operator()(const IbanHolderNameEditionEvent& e) const { resolve(e); }
    void operator()(const CreditCardTitleEditionEvent& e) const { resolve(e); }
    void operator()(const CreditCardNumberEditionEvent& e) const { resolve(e); }
    void operator()(const CreditCardNameOnCardEditionEvent& e) const { resolve(e); }
    void operator()(const CreditCardExpiryDateEditionEvent& e) const { resolve(e); }
    void operator()(const CreditCardCvvEditionEvent& e) const { resolve(e); }
    void operator()(const CreditCardPostalCodeEditionEvent& e) const { resolve(e); }

    // Every password and connector-data edit is folded, in log order.
    void operator()(const InternetAccountPasswordEditionEvent&) const {}
    void operator()(const ConnectorAccountDataEditionEvent&) const {}

    void operator()(const SecureCodeCreationEvent&) const {}
    void operator()(const SecureCodeDeletionEvent&) const {}
    void operator()(const InternetAccountCreationEvent&) const {}
    void operator()(const InternetAccountDeletionEvent&) const {}
    void operator()(const ConnectorAccountCreationEvent&) const {}
    void operator()(const ConnectorAccountDeletionEvent&) const {}
    void operator()(const FolderCreationEvent&) const {}
    void operator()(const FolderDeletionEvent&) const {}
    void operator()(const IbanCreationEvent&) const {}
    void operator()(const IbanDeletionEvent&) const {}
    void operator()(const CreditCardCreationEvent&) const {}
    void operator()(const CreditCardDeletionEvent&) const {}

    void operator()(const PasswordBackupKeyGenerationEvent&) const {}
    void operator()(const DeviceAdditionEvent&) const {}
    void operator()(const MasterPasswordUpdate&) const {}
    void operator()(const DeviceRemovalEvent&) const {}

    // Contacts, backups and shared vaults act through the refreshes that read the whole log.
    void operator()(const TrustedContactAdditionEvent&) const {}
    void operator()(const TrustedContactNameEditionEvent&) const {}
    void operator()(const TrustedContactConfirmationEvent&) const {}
    void operator()(const TrustedContactDropEvent&) const {}
    void operator()(const MyDataBackup&) const {}
    void operator()(const MyDataBackupCancellation&) const {}
    void operator()(const ContactDataBackup&) const {}
    void operator()(const ContactDataBackupCancellation&) const {}
    void operator()(const MyPasswordBackup&) const {}
    void operator()(const MyPasswordBackupCancellation&) const {}
    void operator()(const ContactPasswordBackup&) const {}
    void operator()(const ContactPasswordBackupCancellation&) const {}
    void operator()(const SharedVaultCreationEvent&) const {}
    void operator()(const SharedVaultUniqueElementSet&) const {}
    void operator()(const SharedVaultNameEditionEvent&) const {}
    void operator()(const SharedVaultRecipientAdditionEvent&) const {}
    void operator()(const SharedVaultRecipientRemovalEvent&) const {}
    void operator()(const SharedVaultDropEvent&) const {}
    void operator()(const GiveSharedVaultOwnershipEvent&) const {}
    void operator()(const RemoveSharedVaultOwnershipEvent&) const {}
    void operator()(const SharedVaultMoveToFolder&) const {}
    void operator()(const UnknownEvent&) const {}
};

// The indexes below the highest one that the list lacks, ascending, at most kMaxReportedMissing.
std::vector<std::int64_t> missingIndexes(const IndexedEventList& events) {
    std::vector<std::int64_t> missing;
    // As many indexes as from 0 to the highest: none lacks, and a long log is not walked.
    if (events.empty() || (events.begin()->first == 0 && std::size_t(events.rbegin()->first) + 1 == events.size()))
        return missing;
    std::int64_t expected = 0;
    for (const auto& [index, event] : events) {
        for (; expected < index && missing.size() < kMaxReportedMissing; ++expected) missing.push_back(expected);
        if (missing.size() >= kMaxReportedMissing) break;
        expected = index + 1;
    }
    return missing;
}

QCoro::Task<void> synchronizeOneSharedVault(std::shared_ptr<SharedVaultEventSource> sharedVault, SyncScope* scope,
                                            std::shared_ptr<std::vector<std::exception_ptr>> errors,
                                            std::shared_ptr<ErrorReporter> reporter) {
    std::exception_ptr failure;
    try {
        co_await sharedVault->synchronizeSharedVault(scope);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    reporter->reportException(currentStackTrace(), fullSynchroTag(), failure);
    if (isKelvaroException(failure)) errors->push_back(failure);
}

// Whether a creation that came may have overtaken an element the queue names: one of its ids is
// named in the queue and two devices were added with the index it starts with (the fold's rule).
bool mayOvertakeQueuedIds(const RawPersoVaultContent& content, const QSet<QString>& createdIds) {
    if (createdIds.isEmpty() || content.eventQueue.empty()) return false;
    QSet<std::int64_t> indexes;
    for (const KelvaroEvent& event : content.eventQueue)
        forEachNamedElementId(event, [&](const QString& named) {
            if (!createdIds.contains(named)) return;
            if (const auto index = creatorDeviceIndex(named)) indexes.insert(*index);
        });
    if (indexes.isEmpty()) return false;
    std::map<std::int64_t, int> added;
    for (const auto& [at, event] : content.eventList)
        if (const auto* addition = std::get_if<DeviceAdditionEvent>(&event.variant());
            addition && indexes.contains(addition->deviceIndex) && ++added[addition->deviceIndex] >= 2)
            return true;
    return false;
}

// The elements of the log that the received events overtook, in fold order. A log whose fold
// fails has none: its rebuild reports the failure.
std::vector<OvertakenElement> overtakenByReceived(const IndexedEventList& list,
                                                  const std::vector<std::int64_t>& receivedAt) {
    const std::set<std::int64_t> received(receivedAt.begin(), receivedAt.end());
    std::vector<OvertakenElement> overtaken;
    try {
        PersoVaultFold fold;
        for (const auto& [index, event] : list) {
            const std::size_t before = fold.overtakenElements().size();
            fold.applyEvent(event);
            if (!received.contains(index)) continue;
            const auto& all = fold.overtakenElements();
            overtaken.insert(overtaken.end(), all.begin() + std::ptrdiff_t(before), all.end());
        }
    } catch (...) {
        return {};
    }
    return overtaken;
}

}  // namespace

void PersoSynchroMethods::dropLocalDuplicatedEvents(const KelvaroEvent& received) {
    auto& queue = _vault.mutableRawContent().eventQueue;
    const auto found = std::find(queue.begin(), queue.end(), received);
    if (found != queue.end()) queue.erase(found);
}

void PersoSynchroMethods::_resolveEditionConflicts(std::size_t kind, const QString& elId, const DateTime& date) {
    auto& queue = _vault.mutableRawContent().eventQueue;
    // The element first: the instant of a local date goes through the time zone.
    std::erase_if(queue, [&](const KelvaroEvent& queued) {
        if (queued.index() != kind) return false;
        return std::visit(
            [&](const auto& e) {
                if constexpr (EditionEvent<std::decay_t<decltype(e)>>) {
                    return e.elId == elId && e.date.isBefore(date);
                } else {
                    return false;
                }
            },
            queued.variant());
    });
}

QCoro::Task<void> PersoSynchroMethods::_ensureVaultServerRegistration() {
    auto self = _vault.shared_from_this();
    // A vault made offline holds an empty id: no server gives that one.
    if (const auto& id = _vault.mutableRawContent().metadata.syncID; id && !id->isEmpty()) co_return;
    auto environment = _vault._environment();
    auto api = environment->api;
    const QString syncId = co_await api->getVaultSyncID(_vault.mutableRawContent().metadata.syncAuthCode);
    _vault.mutableRawContent().metadata.syncID = syncId;
    co_await _vault.file().persist();
}

std::optional<QString> PersoSynchroMethods::syncId() const {
    if (!_vault._rawContent) return std::nullopt;
    return _vault._rawContent->metadata.syncID;
}

QCoro::Task<void> PersoSynchroMethods::launchDeviceSynchro(SyncScope* parent) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_await lock->synchronized(
        parent,
        [](SyncScope&, std::shared_ptr<PersoVaultOrchestrator> vault) -> QCoro::Task<void> {
            auto environment = vault->_environment();
            auto& connectivity = environment->connectivity();
            const QUrl server(environment->api->baseUrl());
            auto watch = connectivity.watch(server);
            std::exception_ptr failure;
            try {
                // A server known not to answer is not waited for: the queue is saved below and
                // goes with a later synchronisation.
                connectivity.ensureReaches(server);
                co_await vault->synchro()._deviceSynchroSteps();
            } catch (...) {
                failure = std::current_exception();
            }
            watch.failed(failure);
            if (!failure) co_return;
            vault->_report(synchroTag(), failure);
            // What was queued offline, and what this run received, reach the vault file.
            std::exception_ptr persistFailure;
            try {
                co_await vault->file().persist();
            } catch (...) {
                persistFailure = std::current_exception();
            }
            if (persistFailure) vault->_report(synchroTag(), persistFailure);
            std::rethrow_exception(failure);
        },
        self);
}

QCoro::Task<void> PersoSynchroMethods::_deviceSynchroSteps() {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto api = environment->api;
    auto cryptography = environment->cryptography;

    // A vault made offline registers first; its id is read after the registration that may
    // have written it.
    co_await _ensureVaultServerRegistration();
    const PersoVaultMetadata metadata = _vault.mutableRawContent().metadata;
    if (!metadata.syncID || metadata.syncID->isEmpty())
        throw std::logic_error("the vault has no synchronisation id after its registration");
    const QString syncId = *metadata.syncID;
    const auto& held = _vault.mutableRawContent().eventList;
    const std::int64_t lastIndex = held.empty() ? -1 : held.rbegin()->first;

    // The events the other devices added since the last one held here.
    PersoVaultEventsResponse received =
        co_await api->getPersoVaultEvents(syncId, metadata.syncAuthCode, lastIndex, metadata.currentDeviceIndex);

    // Each received event drops its queued copy, makes older queued edits of the same field
    // give way, and is stored under its index. An event that cannot be read stays out of the
    // list, so its index is reported missing and a device that holds it sends it again.
    const SecretBytes key = SecretBytes::fromBase64(metadata.syncKey);
    const bool receivedAny = !received.events.empty();
    auto reading = readReceivedEvents(std::move(received.events), metadata.syncKey, _vault._reporter);
    std::vector<ReceivedEventRead> read = co_await std::move(reading);
    // The synchronisation lock is held: a lock asked meanwhile waits to wipe the content.
    const std::vector<std::int64_t> receivedAt = _storeReceivedEvents(std::move(read), synchroTag());
    // Nothing made under an index that another device holds is sent.
    co_await _vault.pairing()._leaveDeviceIndexHeldByAnother(receivedAt);
    // The device index is read again: a move to a free one changed it.
    const std::int64_t deviceIndex = _vault.mutableRawContent().metadata.currentDeviceIndex;

    // The queue, each event under its position in it, and the events other devices reported
    // missing that this one holds. What leaves the queue later is exactly this snapshot.
    std::vector<KelvaroEvent> uploaded = _vault.mutableRawContent().eventQueue;
    EncryptedUpload upload = encryptUpload(*cryptography, key, uploaded, _vault.mutableRawContent().eventList,
                                           received.otherDevicesMissingEventIds);

    // Sent only when there is something to send, in parts that each fit one request; the events
    // of each part the server answered move from the queue into the list under their indexes
    // before the next part goes. Events queued during the upload stay queued.
    auto sending = sendInParts(
        std::move(upload),
        [&](std::vector<EncryptedEventQueueItem> items, std::vector<EncryptedEvent> missing) {
            return api->updatePersoVaultEvents(syncId, metadata.syncAuthCode, deviceIndex, std::move(items),
                                               std::move(missing));
        },
        [&](const std::vector<std::int64_t>& positions, const InsertedEventIds& inserted) -> QCoro::Task<void> {
            auto& content = _vault.mutableRawContent();
            keepSentPart(content.eventList, content.eventQueue, uploaded, positions, inserted);
            co_return;
        });
    const bool insertedAny = co_await std::move(sending);

    // The contacts' backups refreshed once, then the file saved when the log changed (or a
    // save failed before).
    co_await _vault.synchro()._forceUpdateBackupsIfNeeded();
    if (receivedAny || insertedAny || _vault.file().fileBehind()) co_await _vault.file().persist();
    // The walks of a large log below get a turn of their own, apart from the save's end.
    if (isLargeLog(_vault.mutableRawContent())) co_await nextTurn();

    // The indexes this device lacks; the contacts and shared vaults as the log now says, the
    // dropped shared vaults cleaned up and the state rebuilt.
    const auto& list = _vault.mutableRawContent().eventList;
    const std::int64_t highest = list.empty() ? -1 : list.rbegin()->first;
    std::vector<std::int64_t> missing = missingIndexes(list);
    _vault.contacts()._refreshTrustedContactList();
    co_await _vault.sharing()._refreshSharedVaultList();
    co_await _vault.sharing().cleanUpRemovedSharedVaults();

    // This device's status for the server, then the device statuses the screens show.
    co_await api->updateDeviceSyncStatus(syncId, metadata.syncAuthCode, deviceIndex, highest, std::move(missing));
    auto deviceStates = environment->deviceStates;
    co_await deviceStates->fetchPersoDeviceStatuses();
}

std::vector<std::int64_t> PersoSynchroMethods::_storeReceivedEvents(std::vector<ReceivedEventRead> read,
                                                                    const QString& tag) {
    auto& content = _vault.mutableRawContent();
    std::vector<std::int64_t> stored;
    stored.reserve(read.size());
    for (ReceivedEventRead& item : read) {
        // Reported missing, the event comes again at every synchronisation until a device
        // repairs it: the report is made once.
        if (item.unreadable && _reportedUnreadableIndexes.insert(item.eventIndex).second)
            _vault._report(tag, item.unreadable);
        if (!item.event) continue;
        dropLocalDuplicatedEvents(*item.event);
        when(*item.event, ReceivedEventDispatch{_vault});
        content.eventList.insert_or_assign(item.eventIndex, std::move(*item.event));
        stored.push_back(item.eventIndex);
    }
    // Before anything else is awaited: a run stopped later leaves a queue that already fits.
    _fitQueueToReceived(stored);
    return stored;
}

void PersoSynchroMethods::_fitQueueToReceived(const std::vector<std::int64_t>& receivedAt) {
    auto& content = _vault.mutableRawContent();
    // The counter moves past this device's ids in what came, and in what it queued by other
    // ways than the counter.
    const QString ownIds = personalElementPrefix(content.metadata.currentDeviceIndex);
    std::int64_t counter = content.metadata.lastElementIndex;
    QSet<QString> createdIds;
    for (const std::int64_t index : receivedAt) {
        const KelvaroEvent& event = content.eventList.at(index);
        raiseElementCounter(counter, event, ownIds);
        if (const QString* id = createdIdOf(event)) createdIds.insert(*id);
    }
    for (const KelvaroEvent& event : content.eventQueue) raiseElementCounter(counter, event, ownIds);
    if (counter > content.metadata.lastElementIndex) {
        PersoVaultMetadata raised = content.metadata;
        raised.lastElementIndex = counter;
        content.metadata = raised;
    }
    // A creation queued before another element's with its id reached this device goes out
    // under a new id.
    if (createsAnyOf(content.eventQueue, createdIds))
        renumberTakenCreations(content.eventQueue, content.eventList,
                               [this] { return _vault.events()._nextElementID(); });
    // What the queue says of an element that another device's creation of its id overtook
    // concerns the element this device knew: it follows it to its new id.
    if (mayOvertakeQueuedIds(content, createdIds))
        followOvertakenElements(content.eventQueue, overtakenByReceived(content.eventList, receivedAt));
}

QCoro::Task<void> PersoSynchroMethods::launchDeviceSynchroThenRefreshState(SyncScope* parent) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_await lock->synchronized(
        parent,
        [](SyncScope& scope, std::shared_ptr<PersoVaultOrchestrator> vault) -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                co_await vault->synchro().launchDeviceSynchro(&scope);
            } catch (...) {
                failure = std::current_exception();
            }
            if (vault->isUnlocked()) {
                auto rebuilding = vault->publisher().rebuildFullStateInTurns();
                co_await std::move(rebuilding);
            }
            if (failure) std::rethrow_exception(failure);
        },
        self);
}

QCoro::Task<std::vector<std::exception_ptr>> PersoSynchroMethods::launchFullSynchro(SyncScope* parent) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_return co_await lock->synchronized(
        parent,
        [](SyncScope& scope, std::shared_ptr<PersoVaultOrchestrator> vault,
           std::shared_ptr<ErrorReporter> reporter) -> QCoro::Task<std::vector<std::exception_ptr>> {
            auto errors = std::make_shared<std::vector<std::exception_ptr>>();
            std::exception_ptr failure;
            try {
                co_await vault->synchro().launchDeviceSynchro(&scope);
                bool changed = false;
                const std::vector<TrustedContactCache> contacts = vault->contacts().trustedContacts();
                for (const auto& contact : contacts) {
                    const auto [didChange, error] =
                        co_await vault->contacts()._pullTrustedContactEvents(contact.contactRelationshipID);
                    if (error) errors->push_back(error);
                    changed = changed || didChange;
                }
                if (changed) co_await vault->synchro().launchDeviceSynchro(&scope);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                if (vault->isUnlocked()) vault->publisher()._rebuildFullState();
                std::rethrow_exception(failure);
            }
            // Requested together, they run one after another inside this hold of the lock.
            std::vector<QCoro::Task<void>> sharedSynchros;
            const auto sharedVaults = vault->sharing().sharedVaultOrchestrators;
            for (const auto& [id, sharedVault] : sharedVaults) {
                if (sharedVault)
                    sharedSynchros.push_back(synchronizeOneSharedVault(sharedVault, &scope, errors, reporter));
            }
            co_await runWindowed(std::move(sharedSynchros));
            if (vault->isUnlocked()) {
                auto rebuilding = vault->publisher().rebuildFullStateInTurns();
                co_await std::move(rebuilding);
            }
            co_return std::move(*errors);
        },
        self, environment->reporter);
}

QCoro::Task<void> PersoSynchroMethods::_forceUpdateBackupsIfNeeded() {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const std::int64_t index = _vault._publicDescription.index;
    auto flag = std::make_shared<ShouldForceBackupUpdates>(environment->settings);
    std::exception_ptr failure;
    try {
        const auto token = _vault._requireUnlocked();
        if (co_await flag->getForced(index)) co_return;
        _vault._ensureUnlockedSince(token);
        const QString backupKey = _vault.password()._getLastPasswordBackupKey();
        {
            const SecretBytes key = SecretBytes::fromBase64(backupKey);
            _vault._auth->_encryptedMasterPasswordBackup =
                environment->cryptography->encryptWithSecretKey(*_vault._auth->_masterPassword, key);
        }
        const std::vector<TrustedContactCache> contacts = _vault.contacts().trustedContacts();
        for (const auto& contact : contacts) {
            if (!contact.myPasswordBackup) continue;
            co_await _vault.passwordBackups().forceRefreshPasswordBackupOnContactsSide(
                backupKey, contact.contactRelationshipID, contact.secretKey);
            _vault._ensureUnlockedSince(token);
        }
        for (const auto& contact : contacts) {
            if (!contact.myDataBackup) continue;
            co_await _vault.dataBackups()._createDataBackupWithContact(contact.contactRelationshipID,
                                                                       contact.secretKey);
            _vault._ensureUnlockedSince(token);
        }
        co_await flag->setForced(index);
    } catch (const VaultLockedException&) {
        // A lock ended it: nothing failed, and it runs again at the next synchronisation.
    } catch (...) {
        failure = std::current_exception();
    }
    // Not set: the whole refresh runs again at the next synchronisation.
    if (failure) _vault._report(QStringLiteral("PersoSynchroMethods._forceUpdateBackupsIfNeeded"), failure);
}

}  // namespace kelvaro
