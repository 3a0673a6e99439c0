/*
 * Drives the loader, the synchronisation indicator and the list of vaults whose changes were lost
 * at lock. The indicator is derived from three things: a running synchronisation, the number of
 * vaults with a failed save, and the last outcome. A failed save takes a hold that raises that
 * number and schedules retries with growing delays; a successful one releases the hold. Failures
 * of saves during a synchronisation are remembered, so that a later good save can clear the failed
 * outcome they caused.
 */
#include "business_logic/business_state/loaders/loaders.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace kelvaro {

std::size_t LoadingState::hash() const {
    // The added 1 keeps a message that hashes to 0 apart from no message.
    return std::hash<bool>{}(loading)*31u + (message ? qHash(*message) + 1u : 0u);
}

QString LoadingState::toString() const {
    return QStringLiteral("LoadingState(loading: %1, message: %2)")
        .arg(loading ? "true" : "false", message ? *message : QStringLiteral("null"));
}

const char* toName(SyncState state) {
    switch (state) {
        case SyncState::syncing:
            return "syncing";
        case SyncState::success:
            return "success";
        case SyncState::failure:
            return "failure";
        case SyncState::notSaved:
            return "notSaved";
    }
    return "success";
}

void DeviceIndicators::showLoader(std::optional<QString> message) {
    _loading.setValue(LoadingState{true, std::move(message)});
}

void DeviceIndicators::hideLoader() {
    _loading.setValue(LoadingState{});
}

void DeviceIndicators::_showIndicator() {
    // A running synchronisation outranks unsaved vaults, which outrank the last outcome. A
    // synchronisation that succeeds while one vault is unsaved shows notSaved, and success appears
    // once that hold is gone.
    _synchronization.setValue(_syncing ? SyncState::syncing : _unsavedVaults > 0 ? SyncState::notSaved : _lastOutcome);
}

void DeviceIndicators::_endSynchronisation(SyncState outcome, const std::exception_ptr& cause) {
    _syncing = false;
    _lastOutcome = outcome;
    // Exception pointers compare equal only when they refer to the same exception object, so the
    // outcome is put down to a save only if the very failure noted by that save ended the
    // synchronisation.
    _failureOwedToSave = outcome == SyncState::failure && cause &&
                         std::find(_saveFailuresDuringSync.begin(), _saveFailuresDuringSync.end(), cause) !=
                             _saveFailuresDuringSync.end();
    _saveFailuresDuringSync.clear();
    _showIndicator();
}

void DeviceIndicators::syncLoaderStart() {
    _syncing = true;
    // Failures noted earlier must not be matched with the outcome of this run.
    _saveFailuresDuringSync.clear();
    _showIndicator();
}

void DeviceIndicators::_noteSaveFailed(std::exception_ptr failure) {
    if (_syncing && failure) _saveFailuresDuringSync.push_back(std::move(failure));
}

void DeviceIndicators::_noteSaveRecovered() {
    // Only the last vault that was behind clears a failure its save caused: until then the
    // failure may be another vault's.
    if (_unsavedVaults > 1 || !_failureOwedToSave) return;
    _failureOwedToSave = false;
    _lastOutcome = SyncState::success;
}
void DeviceIndicators::syncLoaderSuccess() {
    _endSynchronisation(SyncState::success);
}
void DeviceIndicators::syncLoaderFailure(std::exception_ptr cause) {
    _endSynchronisation(SyncState::failure, cause);
}

void DeviceIndicators::noteVaultChangesLostAtLock(const QString& vaultName) {
    // Works on a copy and sets it whole; a name already listed is not added twice.
    QStringList names = _changesLost.value();
    if (!names.contains(vaultName)) names.append(vaultName);
    _changesLost.setValue(std::move(names));
}

void DeviceIndicators::withdrawVaultChangesLostAtLock(const QString& vaultName) {
    QStringList names = _changesLost.value();
    names.removeAll(vaultName);
    _changesLost.setValue(std::move(names));
}

void DeviceIndicators::dismissVaultChangesLostAtLock() {
    _changesLost.setValue(QStringList{});
}

// One hold stands for one vault with a failed save: the constructor counts it and the destructor
// takes it back, so the count stays right on every way out.
VaultSaveFailureHold::VaultSaveFailureHold(std::shared_ptr<DeviceIndicators> indicators)
    : _indicators(std::move(indicators)) {
    if (!_indicators) throw std::invalid_argument("a save failure is held on a device's indicators");
    ++_indicators->_unsavedVaults;
    _indicators->_saveFailing.setValue(true);
    _indicators->_showIndicator();
}

VaultSaveFailureHold::~VaultSaveFailureHold() {
    // With other holds left the indicator and the flag stay as they are; only the last release
    // changes them.
    if (--_indicators->_unsavedVaults > 0) return;
    _indicators->_saveFailing.setValue(false);
    _indicators->_showIndicator();
}

namespace {
// The wait before each retry, indexed by the tries already made; its length is also the limit of
// tries.
constexpr std::array<std::chrono::seconds, 5> kSaveRetryDelays{std::chrono::seconds(30), std::chrono::seconds(60),
                                                               std::chrono::seconds(120), std::chrono::seconds(240),
                                                               std::chrono::seconds(480)};
}  // namespace

FailedSaveRetries::FailedSaveRetries(std::shared_ptr<DeviceIndicators> indicators)
    : _indicators(std::move(indicators)) {
    if (!_indicators) throw std::invalid_argument("failed saves are marked on a device's indicators");
}

FailedSaveRetries::~FailedSaveRetries() = default;

// A null failure means that the save succeeded.
void FailedSaveRetries::noteSave(std::exception_ptr failure, TimerFactory& timers, std::function<void()> retry) {
    if (!failure) {
        // Must come before forget, while this vault is still counted: a count of 1 then means that
        // it is the last one behind. Releasing the hold afterwards shows the corrected outcome.
        if (_hold) _indicators->_noteSaveRecovered();
        forget();
        return;
    }
    _indicators->_noteSaveFailed(std::move(failure));
    // Repeated failures keep the one hold, so the vault is counted once.
    if (!_hold) _hold = std::make_unique<VaultSaveFailureHold>(_indicators);
    // A failure during a pending wait schedules nothing more. The first failure waits 30 seconds
    // and the fifth 480; after that no retry is scheduled until forget resets the count.
    if ((_retry && _retry->isActive()) || _tries >= kSaveRetryDelays.size()) return;
    _retry = timers.singleShot(kSaveRetryDelays[_tries++], std::move(retry));
}

void FailedSaveRetries::forget() {
    _hold.reset();
    _retry.reset();
    _tries = 0;
}

}  // namespace kelvaro
