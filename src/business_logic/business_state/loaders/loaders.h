#pragma once
// The global loader (a blocking overlay with an optional message) and the synchronisation
// indicator (the outcome of the last synchronisation of any vault). Both are process-wide
// observable values; as with every observable, setting an equal value notifies nobody.

#include "foundation/clock.h"
#include "foundation/observable.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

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

// Starts hidden, without a message.
Observable<LoadingState>& loadingStateNotifier();
void showLoader(std::optional<QString> message = std::nullopt);
// No nesting count: the first hide removes the overlay even while another story still works.
void hideLoader();

// Starts at success; nothing resets it when a vault is locked or another one opened. While a
// vault's file is behind, a synchronisation that ends shows notSaved instead of its outcome,
// and the outcome shows again once the file is saved or the vault locked.
Observable<SyncState>& synchronizationState();
void syncLoaderStart();
void syncLoaderSuccess();
void syncLoaderFailure();

// Whether the file of some open vault on this computer is behind what the program holds.
Observable<bool>& vaultSaveFailing();

// Held by a vault while its file is behind: the indicator shows notSaved and vaultSaveFailing
// is true until the last one goes. On the UI thread, where every vault lives.
class VaultSaveFailureHold {
public:
    VaultSaveFailureHold();
    ~VaultSaveFailureHold();
    VaultSaveFailureHold(const VaultSaveFailureHold&) = delete;
    VaultSaveFailureHold& operator=(const VaultSaveFailureHold&) = delete;
};

// What the owner of a vault's file keeps while its last save failed: the hold above, and the
// next try of a timer, after 30 s, 1, 2, 4 and 8 minutes; past those, only the owner's own
// next save tries again.
class FailedSaveRetries {
public:
    FailedSaveRetries();
    ~FailedSaveRetries();
    FailedSaveRetries(const FailedSaveRetries&) = delete;
    FailedSaveRetries& operator=(const FailedSaveRetries&) = delete;

    // Whether the last save failed: the file is behind what the program holds.
    bool fileBehind() const { return _hold != nullptr; }
    // The outcome of a save. After a failure a timer calls retry, unless a try is already
    // armed or the tries are spent.
    void noteSave(bool saved, TimerFactory& timers, std::function<void()> retry);
    // Forgets the failure and the armed try: the content is no longer held.
    void forget();

private:
    std::unique_ptr<VaultSaveFailureHold> _hold;
    std::unique_ptr<TimerHandle> _retry;
    std::size_t _tries = 0;
};

// The names of the vaults that locked while their file was behind, holding changes that had not
// reached the server either: those changes are lost, and the screens say so until the user
// dismisses it.
Observable<QStringList>& vaultChangesLostAtLock();
void noteVaultChangesLostAtLock(const QString& vaultName);
// A save that outlasted the lock's wait ended well after all.
void withdrawVaultChangesLostAtLock(const QString& vaultName);
void dismissVaultChangesLostAtLock();

}  // namespace kelvaro
