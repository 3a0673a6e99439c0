#pragma once
// Reading and writing the events a personal vault exchanges with the server, under the vault's
// synchronisation key.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/external_models/perso_vault/event_list_serializer.h"
#include "business_logic/services/cryptography/secret_bytes.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelvaro {

class ErrorReporter;
class KelvaroCryptographyV2;

// A received event that decrypted but cannot be used; the text names the shape, never the value.
class UnreadableReceivedEvent final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The event a received text holds (an unknown event for an object that is no event of this
// version). None when it does not authenticate under the key; an UnreadableReceivedEvent (or the
// decryption's own format error) when it is not in the secret-key format or not a JSON object.
std::optional<KelvaroEvent> readReceivedEvent(const ServerEventResponse& item, BytesView key);

// One received event as read: the event, none when it does not authenticate, or why it cannot be read.
struct ReceivedEventRead {
    std::int64_t eventIndex = 0;
    std::optional<KelvaroEvent> event;
    std::exception_ptr unreadable;
};

// readReceivedEvent over every item, in order. Decrypting and parsing a large batch takes longer
// than a frame: from a few dozen events on, the reading runs on a lowered worker thread, under a
// key of its own made from the base64 text. What the events' reading passes over is reported to
// the reporter (the device's) once the reading is done, on the caller's thread.
QCoro::Task<std::vector<ReceivedEventRead>> readReceivedEvents(std::vector<ServerEventResponse> items,
                                                               QString base64Key,
                                                               std::shared_ptr<ErrorReporter> reporter);

// Adds to the list the received events it does not hold yet; one that does not authenticate is
// left out, one that cannot be read is reported under the tag and left out. What the events'
// reading passes over is reported to the reporter too.
void addReceivedEvents(const std::vector<ServerEventResponse>& items, BytesView key, IndexedEventList& list,
                       ErrorReporter& reporter, const QString& tag);

QString encryptEvent(const KelvaroCryptographyV2& cryptography, const KelvaroEvent& event, BytesView key);

// What one upload sends: every queued event under its position in the queue, and the events that
// other devices reported missing and this list holds.
struct EncryptedUpload {
    std::vector<EncryptedEventQueueItem> queueItems;
    std::vector<EncryptedEvent> missingEvents;
    bool empty() const { return queueItems.empty() && missingEvents.empty(); }
};
EncryptedUpload encryptUpload(const KelvaroCryptographyV2& cryptography, BytesView key,
                              const std::vector<KelvaroEvent>& queue, const IndexedEventList& list,
                              const std::vector<std::int64_t>& missingIndices);

// The server's answer to one request of an upload: each queued event's position to its index.
using InsertedEventIds = std::map<std::int64_t, std::int64_t>;

// The slowest uplink the requests are sized for: 1 Mbit/s.
inline constexpr std::size_t kUplinkBytesPerSecond = 125'000;

// Sends the upload in parts that each fit one request (well under the servers' 16 MiB limit on a
// request body, and within half of a request's 30 s on the slowest uplink), in queue order, the
// missing events after the queue. An event larger than a part goes alone in a part of its own: on
// such a link it takes longer than 30 s, which the transport allows while its bytes keep moving.
// `send` makes one request; `keep` then receives the part's queue positions and the server's
// answer, so that a part is in the log before the next one goes and none is sent twice when a
// later part fails. A part whose answer leaves out one of its positions throws
// IncompleteServerUpdateException, and the parts after it are not sent. True when the server
// stored any queued event.
QCoro::Task<bool> sendInParts(
    EncryptedUpload upload,
    std::function<QCoro::Task<InsertedEventIds>(std::vector<EncryptedEventQueueItem>, std::vector<EncryptedEvent>)>
        send,
    std::function<QCoro::Task<void>(const std::vector<std::int64_t>& positions, const InsertedEventIds& inserted)>
        keep);

// Moves the events of an answered part (positions in `uploaded`, the queue as it was sent) into
// the list under their indexes and out of the queue: the leading run when the queue starts with
// them, else the first copy of each. Events queued while the upload ran stay queued.
void keepSentPart(IndexedEventList& list, std::vector<KelvaroEvent>& queue, const std::vector<KelvaroEvent>& uploaded,
                  const std::vector<std::int64_t>& positions, const InsertedEventIds& inserted);

}  // namespace kelvaro
