#pragma once
// The global loader (a blocking overlay with an optional message) and the synchronisation
// indicator (the outcome of the last synchronisation of any vault of the device). Both are
// observable values of the device's indicators; as with every observable, setting an equal value
// notifies nobody.

#include "foundation/clock.h"
#include "foundation/observable.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

struct LoadingState {
    bool loading = false;
    std::optional<QString> message;  // shown under the spinner

    bool operator==(const LoadingState&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

// notSaved: the file of an open vault on this computer is behind what the program holds (its
// last save failed), whatever the last synchronisation did.
enum class SyncState { syncing, success, failure, notSaved };

const char* toName(SyncState state);

class DeviceIndicators;

// Held by a vault while its file is behind: the device's indicator shows notSaved and its
// vaultSaveFailing is true until the last one goes. On the UI thread, where every vault lives.
class VaultSaveFailureHold {
public:
    explicit VaultSaveFailureHold(std::shared_ptr<DeviceIndicators> indicators);
    ~VaultSaveFailureHold();
    VaultSaveFailureHold(const VaultSaveFailureHold&) = delete;
    VaultSaveFailureHold& operator=(const VaultSaveFailureHold&) = delete;

private:
    std::shared_ptr<DeviceIndicators> _indicators;
};

// What one device shows of its work: the loader, the synchronisation indicator, whether a
// vault's file is behind, and the vaults whose changes were lost at lock. Each device owns one,
// so two devices in one process never see each other's.
class DeviceIndicators {
public:
    DeviceIndicators() = default;
    DeviceIndicators(const DeviceIndicators&) = delete;
    DeviceIndicators& operator=(const DeviceIndicators&) = delete;

    // Starts hidden, without a message.
    Observable<LoadingState>& loadingStateNotifier() { return _loading; }
    void showLoader(std::optional<QString> message = std::nullopt);
    // No nesting count: the first hide removes the overlay even while another story still works.
    void hideLoader();

    // Starts at success; nothing resets it when a vault is locked or another one opened. While a
    // vault's file is behind, a synchronisation that ends shows notSaved instead of its outcome,
    // and the outcome shows again once the file is saved or the vault locked. A synchronisation
    // whose failure (cause) is the very failure a save raised during it owed its failure to that
    // save: once the files are saved again, it shows success. Any other failure stays shown.
    Observable<SyncState>& synchronizationState() { return _synchronization; }
    void syncLoaderStart();
    void syncLoaderSuccess();
    void syncLoaderFailure(std::exception_ptr cause = nullptr);

    // Whether the file of some open vault of this device is behind what the program holds.
    Observable<bool>& vaultSaveFailing() { return _saveFailing; }

    // The names of the vaults that locked while their file was behind, holding changes that had
    // not reached the server either: those changes are lost, and the screens say so until the
    // user dismisses it.
    Observable<QStringList>& vaultChangesLostAtLock() { return _changesLost; }
    void noteVaultChangesLostAtLock(const QString& vaultName);
    // A save that outlasted the lock's wait ended well after all.
    void withdrawVaultChangesLostAtLock(const QString& vaultName);
    void dismissVaultChangesLostAtLock();

private:
    friend class VaultSaveFailureHold;
    friend class FailedSaveRetries;
    void _endSynchronisation(SyncState outcome, const std::exception_ptr& cause = nullptr);
    void _showIndicator();
    void _noteSaveFailed(std::exception_ptr failure);
    // A vault whose save had failed has just been saved.
    void _noteSaveRecovered();

    Observable<LoadingState> _loading{LoadingState{}};
    Observable<SyncState> _synchronization{SyncState::success};
    Observable<bool> _saveFailing{false};
    Observable<QStringList> _changesLost{QStringList{}};
    // What the indicator is made of: whether a synchronisation runs, how the last one ended,
    // and how many vaults hold a save failure.
    bool _syncing = false;
    SyncState _lastOutcome = SyncState::success;
    int _unsavedVaults = 0;
    // What the saves that failed during the synchronisation that runs raised, and whether the
    // last failure was one of them.
    std::vector<std::exception_ptr> _saveFailuresDuringSync;
    bool _failureOwedToSave = false;
};

// What the owner of a vault's file keeps while its last save failed: the hold above, and the
// next try of a timer, after 30 s, 1, 2, 4 and 8 minutes; past those, only the owner's own
// next save tries again.
class FailedSaveRetries {
public:
    // The indicators of the device whose vault this is.
    explicit FailedSaveRetries(std::shared_ptr<DeviceIndicators> indicators);
    ~FailedSaveRetries();
    FailedSaveRetries(const FailedSaveRetries&) = delete;
    FailedSaveRetries& operator=(const FailedSaveRetries&) = delete;

    // Whether the last save failed: the file is behind what the program holds.
    bool fileBehind() const { return _hold != nullptr; }
    // The outcome of a save: what it raised, null when it saved. After a failure a timer calls
    // retry, unless a try is already armed or the tries are spent.
    void noteSave(std::exception_ptr failure, TimerFactory& timers, std::function<void()> retry);
    // Forgets the failure and the armed try: the content is no longer held.
    void forget();

private:
    std::shared_ptr<DeviceIndicators> _indicators;
    std::unique_ptr<VaultSaveFailureHold> _hold;
    std::unique_ptr<TimerHandle> _retry;
    std::size_t _tries = 0;
};

}  // namespace kelvaro
