#pragma once
// The engine of one personal shared vault inside one personal vault: the shared vault's raw
// content (its own event log and queue), its encrypted local file and its recipients. What is
// done with them is done by its method families, each reached through an accessor: the queue,
// ids, access levels and recipients on the server (PersoSharedVaultMethods), the recipients and
// owners derived from its events (PersoSharedVaultEvents) and its synchronisation with the
// personal server (PersoSharedVaultSync).
//
// Everything runs on the event loop; only the synchronisation takes the device's
// synchronisation lock. The holding personal vault owns one of these per shared vault.

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/perso_server/device_dto.h"
#include "business_logic/external_models/perso_vault/raw_perso_shared_vault_content.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_events.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_methods.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_sync.h"
#include "business_logic/stories/perso_vault/shared_vault_event_source.h"
#include "foundation/async.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class ErrorReporter;
class SyncScope;

// A reader asked for what only an owner of the shared vault may do. A plain failure: its text
// is the one the screens show.
class NotSharedVaultOwnerError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a shared vault lives: its holding vault and its ids on this device and on the server.
struct PersoSharedVaultPlace {
    std::int64_t index = 0;  // the holding personal vault's index
    QString elId;            // the shared vault's element id in the holding vault
    QString syncID;          // the holding vault's id on the personal server
    QString syncAuthCode;
    std::int64_t currentDeviceIndex = 0;
    QString serverId;  // the shared vault's id on the personal server
};

class PersoSharedVaultOrchestrator final : public SharedVaultEventSource,
                                           public std::enable_shared_from_this<PersoSharedVaultOrchestrator> {
public:
    // Not loaded: initFromFile loads it.
    PersoSharedVaultOrchestrator(std::shared_ptr<DeviceEnvironment> environment, std::int64_t index, QString elId,
                                 QString serverId, QString secretKey, QString syncID, QString syncAuthCode,
                                 std::int64_t currentDeviceIndex);

    // A shared vault just made on the server: loaded, with its first events queued (the one-element
    // marker without a name, the name or "-", and the creator as recipient 1). Nothing is written.
    static std::shared_ptr<PersoSharedVaultOrchestrator> create(std::shared_ptr<DeviceEnvironment> environment,
                                                                std::int64_t index, QString syncID,
                                                                QString syncAuthCode, QString elId, QString serverId,
                                                                QString secretKey, std::optional<QString> name,
                                                                QString creatorName, std::int64_t deviceIndex);

    // Reads the local file. A missing file, or one that does not open under the key (reported),
    // gives an empty content that the next synchronisation refills from the server.
    QCoro::Task<void> initFromFile();
    // Writes the local file. After a failure the synchronisation indicator shows that the vault
    // is not saved on this computer until a save succeeds; a timer tries again a few times, at
    // growing intervals, as every synchronisation does.
    QCoro::Task<void> _persistSharedVault();
    // Whether the last save failed: the file is behind the memory.
    bool fileBehind() const { return _failedSave.fileBehind(); }
    // The holding vault locks or lets this shared vault go: a save failure no longer shows, and
    // no timer saves again.
    void forgetFailedSave();
    // The holding vault's log gave this shared vault another id (another device's shared vault
    // took the one it had): it is named by that id from now on, and so is its file.
    QCoro::Task<void> moveToId(QString elId);
    // Ends once the save under way, if any, has ended.
    QCoro::Task<void> afterSaveUnderWay();

    // The accepted events by ascending index, then the queue; empty before the load.
    std::vector<KelvaroEvent> allSharedVaultEvents() const override;
    // What the holding vault's operations hand it: see PersoSharedVaultMethods and
    // PersoSharedVaultSync.
    void addEvent(KelvaroEvent event) override;
    QString nextSharedElementID() override;
    QCoro::Task<void> synchronizeSharedVault(SyncScope* parent) override;

    // --- method families ---
    PersoSharedVaultMethods& methods() const { return *_methods; }
    PersoSharedVaultEvents& events() const { return *_events; }
    PersoSharedVaultSync& sync() const { return *_sync; }

    // --- fields ---
    bool isInitialized() const { return _isInitialized; }
    const std::optional<RawPersoSharedVaultContent>& rawContent() const { return _rawPersoSharedVaultContent; }
    const std::vector<PersoSharedVaultRecipient>& recipients() const { return _recipients; }
    const std::set<std::int64_t>& ownerIndexes() const { return _ownerIndexes; }
    std::optional<std::int64_t> myRecipientIndex() const { return _myRecipientIndex; }
    const QString& secretKey() const { return _secretKey; }
    PersoSharedVaultPlace place() const;
    const QString& elId() const { return _elId; }

private:
    friend class PersoSharedVaultMethods;
    friend class PersoSharedVaultEvents;
    friend class PersoSharedVaultSync;

    std::shared_ptr<DeviceEnvironment> _environment() const;
    RawPersoSharedVaultContent& _content();
    void _report(const QString& tag, std::exception_ptr error) const;

    std::weak_ptr<DeviceEnvironment> _weakEnvironment;
    // The device's, kept so that a failure after the device is gone still reaches it.
    const std::shared_ptr<ErrorReporter> _reporter;
    std::optional<RawPersoSharedVaultContent> _rawPersoSharedVaultContent;
    std::vector<PersoSharedVaultRecipient> _recipients;
    std::set<std::int64_t> _ownerIndexes;
    bool _isInitialized = false;
    std::optional<std::int64_t> _myRecipientIndex;
    const QString _secretKey;
    const QString _serverId;
    QString _elId;
    const std::int64_t _index;
    const QString _syncID;
    const QString _syncAuthCode;
    const std::int64_t _currentDeviceIndex;
    FailedSaveRetries _failedSave;
    bool _saveFailureForgotten = false;
    // Held by each save while it writes.
    std::shared_ptr<AsyncMutex> _saveLock = std::make_shared<AsyncMutex>();
    const std::unique_ptr<PersoSharedVaultMethods> _methods;
    const std::unique_ptr<PersoSharedVaultEvents> _events;
    const std::unique_ptr<PersoSharedVaultSync> _sync;
};

}  // namespace kelvaro
