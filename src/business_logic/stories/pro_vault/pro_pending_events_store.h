#pragma once
// The queue of a pro vault's edits that the server has not received yet, kept on this device so
// that edits made while the server is unreachable survive a lock, a quit or a crash:
// "v6-vault<i>.PENDING_EVENTS.txt", the queue's JSON encrypted with the master password (the
// password format without a challenge), so only the master password opens it.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/pro_vault/content_fold_error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kelvaro {

class AsyncMutex;
class ErrorReporter;
class KelvaroCryptographyV2;
class KelvaroFiles;

// One queued event of the pro vault.
struct PendingProEvent {
    QString token;       // its identity: what leaves the queue is matched by it
    KelvaroEvent event;  // as it was made
    // Its ids in the numbering of the content it is folded into (a merge renumbers the
    // elements it created; the events that follow them are translated here).
    IdRemapTable remap;

    static PendingProEvent make(KelvaroEvent event);
};

class ProPendingEventsStore {
public:
    // The reporter (the device's; required, std::invalid_argument without one) is told of a
    // file that is no password text.
    ProPendingEventsStore(std::shared_ptr<KelvaroFiles> files,
                          std::shared_ptr<const KelvaroCryptographyV2> cryptography,
                          std::shared_ptr<ErrorReporter> reporter);
    ~ProPendingEventsStore();

    static QString fileName(std::int64_t vaultIndex);  // "vault<i>.PENDING_EVENTS.txt"

    // Writes the queue; an empty queue deletes the file.
    QCoro::Task<void> write(std::int64_t vaultIndex, std::vector<PendingProEvent> events, QString password);
    // Empty when there is no file. A file that does not open with the password or does not
    // parse fails with CorruptedVaultDataException and stays as it is.
    QCoro::Task<std::vector<PendingProEvent>> read(std::int64_t vaultIndex, QString password);
    // One read-change-write of the file (nothing when there is none).
    QCoro::Task<void> change(std::int64_t vaultIndex, QString password,
                             std::function<void(std::vector<PendingProEvent>&)> change);
    // Deletes the queue and the shared vaults' queues.
    QCoro::Task<void> remove(std::int64_t vaultIndex);

    // The queues of the vault's shared vaults, kept the same way beside the vault's queue:
    // "v6-vault<i>.SHARED_PENDING_EVENTS.txt", by shared vault id.
    using SharedQueues = std::map<std::int64_t, std::vector<PendingProEvent>>;
    static QString sharedFileName(std::int64_t vaultIndex);
    // Empty when there is no file; CorruptedVaultDataException as read().
    QCoro::Task<SharedQueues> readShared(std::int64_t vaultIndex, QString password);
    // One read-change-write of the file, read with one password and written with the other;
    // without a file, nothing unless createIfMissing. No queue left deletes the file.
    QCoro::Task<void> changeShared(std::int64_t vaultIndex, QString readPassword, QString writePassword,
                                   std::function<void(SharedQueues&)> change, bool createIfMissing);

private:
    std::shared_ptr<AsyncMutex> _mutexOf(std::int64_t vaultIndex);
    QCoro::Task<std::vector<PendingProEvent>> _read(std::int64_t vaultIndex, QString password);
    QCoro::Task<void> _write(std::int64_t vaultIndex, std::vector<PendingProEvent> events, QString password);
    QCoro::Task<SharedQueues> _readShared(std::int64_t vaultIndex, QString password);

    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<const KelvaroCryptographyV2> _cryptography;
    std::shared_ptr<ErrorReporter> _reporter;
    std::map<std::int64_t, std::shared_ptr<AsyncMutex>> _mutexes;
};

}  // namespace kelvaro
