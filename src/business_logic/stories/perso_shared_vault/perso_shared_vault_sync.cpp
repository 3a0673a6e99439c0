// Synchronising one personal shared vault with the personal server.

#include "business_logic/stories/perso_shared_vault/perso_shared_vault_sync.h"
#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"

#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/sync_lock.h"

#include <boost/json.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <type_traits>

namespace kelvaro {

namespace {

const QString& synchroTag() {
    static const QString tag = QStringLiteral("synchronizeSharedVault");
    return tag;
}

constexpr std::size_t kMaxReportedMissing = 100'000;

// The edits and moves of one field lose to a later received edit of the same field; password
// and connector-data edits are all kept, in log order.
template <class E>
constexpr bool resolvesConflicts = EditionEvent<E> && !std::is_same_v<E, InternetAccountPasswordEditionEvent> &&
                                   !std::is_same_v<E, ConnectorAccountDataEditionEvent>;

// The event a received text holds; none when it does not open under the key or is no event.
// What its reading passes over goes to the reporter.
std::optional<KelvaroEvent> readReceived(const ServerEventResponse& item, BytesView key, ErrorReporter& reporter) {
    DecryptionResult decrypted;
    try {
        decrypted = KelvaroCryptographyV2::decryptWithSecretKey(item.encryptedData, key);
    } catch (...) {
        return std::nullopt;  // not even in the format: skipped like a text that does not open
    }
    if (!decrypted.authenticationSuccess || !decrypted.value) return std::nullopt;
    std::string plain = decrypted.value->toStdString();
    decrypted.value->fill(QChar(u'\0'));
    std::optional<KelvaroEvent> event;
    try {
        const auto parsed = json::parse(plain);
        const ReportedDecodeFailures reported(reporter);
        if (parsed.is_object()) event = KelvaroEvent::fromJsonSafe(parsed.as_object());
    } catch (...) {
        // Not JSON: skipped like an event that does not decrypt; its index is reported missing.
    }
    std::fill(plain.begin(), plain.end(), '\0');
    return event;
}

bool isRevocation(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SharedVaultAccessRevokedException&) {
        return true;
    } catch (const SharedVaultMissingException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void PersoSharedVaultSync::_dropLocalDuplicatedEvents(const KelvaroEvent& received) {
    // The received event is the server's copy of the first equal queued one, and the equal
    // copies right behind it add nothing to it: all of them go. A copy queued after some other
    // event is the user's later choice ("Bob", "Robert", "Bob") and stays.
    auto& queue = _vault._content().eventQueue;
    const auto first = std::find(queue.begin(), queue.end(), received);
    if (first == queue.end()) return;
    const auto end =
        std::find_if(first, queue.end(), [&](const KelvaroEvent& queued) { return !(queued == received); });
    queue.erase(first, end);
}

void PersoSharedVaultSync::_resolveSharedVaultEditionConflicts(std::size_t kind, const QString& elId,
                                                               const DateTime& date) {
    std::erase_if(_vault._content().eventQueue, [&](const KelvaroEvent& queued) {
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

QCoro::Task<bool> PersoSharedVaultSync::synchronizeSharedVault(SyncScope* parent) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_return co_await lock->synchronized(
        parent,
        [](SyncScope&, std::shared_ptr<PersoSharedVaultOrchestrator> vault,
           std::shared_ptr<DeviceEnvironment> environment) -> QCoro::Task<bool> {
            auto& connectivity = environment->connectivity();
            const QUrl server(environment->api->baseUrl());
            auto watch = connectivity.watch(server);
            std::exception_ptr failure;
            try {
                // Not waited for when known not to answer: the queue is saved below.
                connectivity.ensureReaches(server);
                co_await vault->sync()._synchronizeSteps();
            } catch (...) {
                failure = std::current_exception();
            }
            watch.failed(failure);
            if (!failure) co_return false;
            if (isRevocation(failure)) {
                const PersoSharedVaultPlace place = vault->place();
                auto revoked = PersoSharedVaultMethods::onSharedVaultRevoked(environment, place.index, place.elId,
                                                                             place.syncID, place.syncAuthCode,
                                                                             place.currentDeviceIndex, place.serverId);
                co_await std::move(revoked);
                co_return true;
            }
            vault->_report(synchroTag(), failure);
            // What was merged so far, and the queue, are kept.
            std::exception_ptr persistFailure;
            try {
                if (vault->_rawPersoSharedVaultContent) co_await vault->_persistSharedVault();
            } catch (...) {
                persistFailure = std::current_exception();
            }
            if (persistFailure) vault->_report(synchroTag(), persistFailure);
            std::rethrow_exception(failure);
        },
        self, environment);
}

QCoro::Task<bool> PersoSharedVaultSync::_synchronizeSteps() {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto api = environment->api;
    auto cryptography = environment->cryptography;
    if (!_vault._isInitialized) co_await _vault.initFromFile();
    const std::int64_t lastIndex =
        _vault._content().eventList.empty() ? -1 : _vault._content().eventList.rbegin()->first;
    const PersoVaultEventsResponse received = co_await api->getSharedVaultEvents(
        _vault._syncID, _vault._syncAuthCode, lastIndex, _vault._currentDeviceIndex, _vault._serverId);
    const SecretBytes key = SecretBytes::fromBase64(_vault._secretKey);
    QSet<QString> createdIds;
    for (const auto& item : received.events) {
        if (item.eventIndex < 0) continue;
        std::optional<KelvaroEvent> event = readReceived(item, key, *_vault._reporter);
        if (!event) continue;
        _dropLocalDuplicatedEvents(*event);
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (resolvesConflicts<E>) _resolveSharedVaultEditionConflicts(kindIndexOf<E>, e.elId, e.date);
            },
            event->variant());
        if (const QString* id = createdIdOf(*event)) createdIds.insert(*id);
        _vault._content().eventList.insert_or_assign(item.eventIndex, std::move(*event));
    }
    // A creation queued before another element's with its id reached this device goes out
    // under a new id, past every id received.
    if (_vault._myRecipientIndex && createsAnyOf(_vault._content().eventQueue, createdIds)) {
        _vault.methods()._raiseElementCounter();
        renumberTakenCreations(_vault._content().eventQueue, _vault._content().eventList,
                               [this] { return _vault.methods().nextSharedElementID(); });
    }

    // Exactly this snapshot leaves the queue afterwards.
    const std::vector<KelvaroEvent> uploaded = _vault._content().eventQueue;
    EncryptedUpload upload =
        encryptUpload(*cryptography, key, uploaded, _vault._content().eventList, received.otherDevicesMissingEventIds);
    // In parts that each fit one request; each part the server answered is in the log, out of
    // the queue and saved before the next one goes. Events queued while the upload ran stay queued.
    auto sending = sendInParts(
        std::move(upload),
        [&](std::vector<EncryptedEventQueueItem> items, std::vector<EncryptedEvent> missing) {
            return api->updateSharedVaultEvents(_vault._syncID, _vault._syncAuthCode, _vault._currentDeviceIndex,
                                                _vault._serverId, std::move(items), std::move(missing));
        },
        [&](const std::vector<std::int64_t>& positions, const InsertedEventIds& inserted) -> QCoro::Task<void> {
            auto& content = _vault._content();
            keepSentPart(content.eventList, content.eventQueue, uploaded, positions, inserted);
            if (positions.back() + 1 < std::int64_t(uploaded.size())) co_await _vault._persistSharedVault();
        });
    co_await std::move(sending);
    _vault.events()._refreshVaultRecipientList();
    _vault.methods()._raiseElementCounter();
    co_await _vault._persistSharedVault();
    const auto& list = _vault._content().eventList;
    const std::int64_t highest = list.empty() ? -1 : list.rbegin()->first;
    std::vector<std::int64_t> missing;
    {
        std::int64_t expected = 0;
        for (const auto& [index, event] : list) {
            // Bounded: the indexes come from the server.
            for (; expected < index && missing.size() < kMaxReportedMissing; ++expected) missing.push_back(expected);
            if (missing.size() >= kMaxReportedMissing) break;
            expected = index + 1;
        }
    }
    co_await api->updateSharedVaultDeviceSyncStatus(_vault._syncID, _vault._syncAuthCode, _vault._serverId,
                                                    _vault._currentDeviceIndex, highest, std::move(missing));
    co_return false;
}

}  // namespace kelvaro
