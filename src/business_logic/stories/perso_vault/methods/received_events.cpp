/*
 * Turns the server's encrypted events into vault events, and the vault's events into encrypted
 * uploads. On the way in, each item is decrypted and parsed separately, so a bad one costs only
 * itself. On the way out, the queue and the missing events are encrypted, cut into parts of
 * bounded size and sent one after the other. Queue positions tie the steps together: they are the
 * temporary ids the server answers with, and keepSentPart needs the same queue that encryptUpload
 * was given to turn them back into events.
 */
#include "business_logic/stories/perso_vault/methods/received_events.h"

#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/perso_vault_exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <boost/json.hpp>

#include <algorithm>
#include <exception>
#include <string>

namespace kelvaro {

std::optional<KelvaroEvent> readReceivedEvent(const ServerEventResponse& item, BytesView key) {
    if (item.eventIndex < 0) throw UnreadableReceivedEvent("a received event has a negative index");
    DecryptionResult decrypted = KelvaroCryptographyV2::decryptWithSecretKey(item.encryptedData, key);
    // A text that fails authentication is no exception: it gives no event, which callers can tell
    // apart from an unreadable one.
    if (!decrypted.authenticationSuccess || !decrypted.value) return std::nullopt;
    std::string plain = decrypted.value->toStdString();
    // The decrypted text is overwritten once its UTF-8 copy exists; that copy is overwritten after
    // the parsing.
    decrypted.value->fill(QChar(u'\0'));
    std::optional<boost::json::value> parsed;
    // A parse failure is held here and not let through at once, so that the plain text is wiped on
    // both paths before the rethrow.
    std::exception_ptr failure;
    try {
        parsed.emplace(json::parse(plain));
    } catch (...) {
        failure = std::current_exception();
    }
    std::fill(plain.begin(), plain.end(), '\0');
    if (failure) std::rethrow_exception(failure);
    if (!parsed->is_object()) throw UnreadableReceivedEvent("a received event is not a JSON object");
    // Any object is kept: one of a kind this version cannot read, or with no valid tag at all,
    // is stored and written back unchanged, as every device that holds it does.
    return KelvaroEvent::fromJsonSafe(parsed->as_object());
}

namespace {

// Below this many events the thread hop costs more than the reading.
constexpr std::size_t kReadOnAWorkerFrom = 32;

// Entry i of the result belongs to item i. An exception stays in its own entry and the loop goes
// on; an entry with neither event nor exception is one that did not authenticate.
std::vector<ReceivedEventRead> readAll(const std::vector<ServerEventResponse>& items, BytesView key) {
    std::vector<ReceivedEventRead> read(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        read[i].eventIndex = items[i].eventIndex;
        try {
            read[i].event = readReceivedEvent(items[i], key);
        } catch (...) {
            read[i].unreadable = std::current_exception();
        }
    }
    return read;
}

// Its own lowered threads: a synchronisation must not queue behind the weighing of a vault just opened.
QThreadPool& readingPool() {
    // Made at the first call and never deleted, so no pool is torn down during static destruction
    // at exit.
    static QThreadPool* const pool = newBackgroundPool();
    return *pool;
}

}  // namespace

QCoro::Task<std::vector<ReceivedEventRead>> readReceivedEvents(std::vector<ServerEventResponse> items,
                                                               QString base64Key,
                                                               std::shared_ptr<ErrorReporter> reporter) {
    // 31 items are read right here, 32 go to the worker.
    if (items.size() < kReadOnAWorkerFrom) {
        std::vector<ReceivedEventRead> read;
        {
            const ReportedDecodeFailures reported(*reporter);
            // The temporary key lives until the whole call has returned, so the view readAll takes
            // of it stays valid.
            read = readAll(items, SecretBytes::fromBase64(base64Key));
        }
        co_return read;
    }
    struct Reading {
        std::vector<ReceivedEventRead> read;
        DecodeFailures passedOver;
    };
    // The items and the key text are moved into the closure, so the worker refers to nothing in
    // this coroutine's frame.
    auto work = [items = std::move(items), base64Key = std::move(base64Key)] {
        Reading reading;
        // The worker never touches the reporter: what was passed over travels back with the result
        // and is reported after the await.
        const CollectingDecodeFailures collecting(reading.passedOver);
        reading.read = readAll(items, SecretBytes::fromBase64(base64Key));
        return reading;
    };
    QFuture<Reading> reading = runGivingWay(readingPool(), std::move(work));
    auto finished = whenFinished(reading);
    co_await finished;
    // takeResult moves the events out and leaves the future invalid, so it can be called only
    // once.
    Reading done = reading.takeResult();
    done.passedOver.reportTo(*reporter);
    co_return std::move(done.read);
}

void addReceivedEvents(const std::vector<ServerEventResponse>& items, BytesView key, IndexedEventList& list,
                       ErrorReporter& reporter, const QString& tag) {
    for (const auto& item : items) {
        // Tested before decrypting, so events already held cost nothing. When two items share an
        // index, the first that gives an event wins: an unreadable 7 followed by a readable 7
        // still adds the second.
        if (list.contains(item.eventIndex)) continue;
        std::optional<KelvaroEvent> event;
        std::exception_ptr unreadable;
        try {
            const ReportedDecodeFailures reported(reporter);
            event = readReceivedEvent(item, key);
        } catch (...) {
            unreadable = std::current_exception();
        }
        if (unreadable) reportTo(reporter, tag, unreadable);
        if (event) list.emplace(item.eventIndex, std::move(*event));
    }
}

QString encryptEvent(const KelvaroCryptographyV2& cryptography, const KelvaroEvent& event, BytesView key) {
    return cryptography.encryptWithSecretKey(json::writeQString(KelvaroEvent::toJsonSafe(event)), key);
}

EncryptedUpload encryptUpload(const KelvaroCryptographyV2& cryptography, BytesView key,
                              const std::vector<KelvaroEvent>& queue, const IndexedEventList& list,
                              const std::vector<std::int64_t>& missingIndices) {
    EncryptedUpload upload;
    upload.queueItems.reserve(queue.size());
    // The temporary id is the position in this very queue, counted across all parts and not
    // restarted for each.
    for (std::size_t i = 0; i < queue.size(); ++i)
        upload.queueItems.push_back({std::int64_t(i), encryptEvent(cryptography, queue[i], key)});
    // An index this list does not hold is skipped without an error.
    for (const auto index : missingIndices)
        if (const auto found = list.find(index); found != list.end())
            upload.missingEvents.push_back({index, encryptEvent(cryptography, found->second, key)});
    return upload;
}

namespace {

// A request carries at most this much encrypted text (each event counted with the JSON around
// it): what a 1 Mbit/s uplink, the slowest the value limits were planned for, sends in 15 s, half
// of the 30 s a request is given. The servers would take 16 MiB in one request; a part that big
// would leave such a link in two minutes.
constexpr std::size_t kUploadPartBytes = kUplinkBytesPerSecond * 15;

// Fills the parts greedily, in order. The limit is 125,000 * 15 = 1,875,000 bytes: three events of
// 900,000 characters count 900,064 each, so two fit (1,800,128) and the third opens a second part.
std::vector<EncryptedUpload> uploadParts(EncryptedUpload upload) {
    std::vector<EncryptedUpload> parts(1);
    std::size_t used = 0;
    // An event larger than a part goes in a part of its own.
    const auto makeRoom = [&](const QString& encrypted) {
        const std::size_t bytes = std::size_t(encrypted.size()) + 64;
        // Without the test on used, an oversized first event would leave an empty part in front of
        // it.
        if (used > 0 && used + bytes > kUploadPartBytes) {
            parts.emplace_back();
            used = 0;
        }
        used += bytes;
    };
    for (auto& item : upload.queueItems) {
        makeRoom(item.encryptedData);
        parts.back().queueItems.push_back(std::move(item));
    }
    // These go on filling the last queue part, so one part can carry both kinds.
    for (auto& event : upload.missingEvents) {
        makeRoom(event.encryptedData);
        parts.back().missingEvents.push_back(std::move(event));
    }
    return parts;
}

}  // namespace

QCoro::Task<bool> sendInParts(
    EncryptedUpload upload,
    std::function<QCoro::Task<InsertedEventIds>(std::vector<EncryptedEventQueueItem>, std::vector<EncryptedEvent>)>
        send,
    std::function<QCoro::Task<void>(const std::vector<std::int64_t>& positions, const InsertedEventIds& inserted)>
        keep) {
    bool insertedAny = false;
    // uploadParts gives at least one part, so an empty upload must stop here or it would make an
    // empty request.
    if (upload.empty()) co_return false;
    for (EncryptedUpload& part : uploadParts(std::move(upload))) {
        // Taken before the items are moved into the request, since the answer is checked against
        // them.
        std::vector<std::int64_t> positions;
        positions.reserve(part.queueItems.size());
        for (const auto& item : part.queueItems) positions.push_back(item.tempId);
        const InsertedEventIds inserted = co_await send(std::move(part.queueItems), std::move(part.missingEvents));
        // Equal sizes and every position present mean the answer covers exactly this part.
        // Positions 4, 5 and 6 answered for 4 and 5 only are incomplete; a part of missing events
        // alone must get an empty answer.
        bool complete = inserted.size() == positions.size();
        for (std::size_t i = 0; complete && i < positions.size(); ++i) complete = inserted.contains(positions[i]);
        if (!complete) throw IncompleteServerUpdateException();
        // Missing events are in the list already, so there is nothing to keep and they do not
        // count as inserted.
        if (positions.empty()) continue;
        co_await keep(positions, inserted);
        insertedAny = true;
    }
    co_return insertedAny;
}

void keepSentPart(IndexedEventList& list, std::vector<KelvaroEvent>& queue, const std::vector<KelvaroEvent>& uploaded,
                  const std::vector<std::int64_t>& positions, const InsertedEventIds& inserted) {
    std::vector<KelvaroEvent> sent;
    sent.reserve(positions.size());
    for (const std::int64_t position : positions) {
        // Both lookups throw on an unknown position; sendInParts has checked the answer before it
        // calls keep.
        const KelvaroEvent& event = uploaded.at(std::size_t(position));
        list.insert_or_assign(inserted.at(position), event);
        sent.push_back(event);
    }
    // Compared by value, because positions count from the queue as sent and shift once an earlier
    // part is erased. With A and B sent, a queue of A, B, C keeps C. With A sent, a queue of X, A,
    // A fails this test and the search below removes only the first A.
    if (queue.size() >= sent.size() && std::equal(sent.begin(), sent.end(), queue.begin())) {
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(sent.size()));
        return;
    }
    for (const auto& event : sent)
        if (const auto found = std::find(queue.begin(), queue.end(), event); found != queue.end()) queue.erase(found);
}

}  // namespace kelvaro
