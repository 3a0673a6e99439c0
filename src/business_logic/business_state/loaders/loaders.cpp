#include "business_logic/business_state/loaders/loaders.h"

#include <QHash>

#include <array>
#include <chrono>
#include <functional>

namespace kelvaro {

std::size_t LoadingState::hash() const {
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

Observable<LoadingState>& loadingStateNotifier() {
    static Observable<LoadingState> notifier{LoadingState{}};
    return notifier;
}

void showLoader(std::optional<QString> message) {
    loadingStateNotifier().setValue(LoadingState{true, std::move(message)});
}

void hideLoader() {
    loadingStateNotifier().setValue(LoadingState{});
}

namespace {

// What the indicator is made of: whether a synchronisation runs, how the last one ended, and
// how many vaults hold a save failure.
struct IndicatorParts {
    bool syncing = false;
    SyncState lastOutcome = SyncState::success;
    int unsavedVaults = 0;
};

IndicatorParts& indicatorParts() {
    static IndicatorParts parts;
    return parts;
}

void showIndicator() {
    const IndicatorParts& parts = indicatorParts();
    synchronizationState().setValue(parts.syncing             ? SyncState::syncing
                                    : parts.unsavedVaults > 0 ? SyncState::notSaved
                                                              : parts.lastOutcome);
}

void endSynchronisation(SyncState outcome) {
    indicatorParts().syncing = false;
    indicatorParts().lastOutcome = outcome;
    showIndicator();
}

}  // namespace

Observable<SyncState>& synchronizationState() {
    static Observable<SyncState> state{SyncState::success};
    return state;
}

void syncLoaderStart() {
    indicatorParts().syncing = true;
    showIndicator();
}
void syncLoaderSuccess() {
    endSynchronisation(SyncState::success);
}
void syncLoaderFailure() {
    endSynchronisation(SyncState::failure);
}

Observable<bool>& vaultSaveFailing() {
    static Observable<bool> failing{false};
    return failing;
}

VaultSaveFailureHold::VaultSaveFailureHold() {
    ++indicatorParts().unsavedVaults;
    vaultSaveFailing().setValue(true);
    showIndicator();
}

VaultSaveFailureHold::~VaultSaveFailureHold() {
    if (--indicatorParts().unsavedVaults > 0) return;
    vaultSaveFailing().setValue(false);
    showIndicator();
}

namespace {
constexpr std::array<std::chrono::seconds, 5> kSaveRetryDelays{std::chrono::seconds(30), std::chrono::seconds(60),
                                                               std::chrono::seconds(120), std::chrono::seconds(240),
                                                               std::chrono::seconds(480)};
}  // namespace

FailedSaveRetries::FailedSaveRetries() = default;
FailedSaveRetries::~FailedSaveRetries() = default;

void FailedSaveRetries::noteSave(bool saved, TimerFactory& timers, std::function<void()> retry) {
    if (saved) {
        forget();
        return;
    }
    if (!_hold) _hold = std::make_unique<VaultSaveFailureHold>();
    if ((_retry && _retry->isActive()) || _tries >= kSaveRetryDelays.size()) return;
    _retry = timers.singleShot(kSaveRetryDelays[_tries++], std::move(retry));
}

void FailedSaveRetries::forget() {
    _hold.reset();
    _retry.reset();
    _tries = 0;
}

Observable<QStringList>& vaultChangesLostAtLock() {
    static Observable<QStringList> names{QStringList{}};
    return names;
}

void noteVaultChangesLostAtLock(const QString& vaultName) {
    QStringList names = vaultChangesLostAtLock().value();
    if (!names.contains(vaultName)) names.append(vaultName);
    vaultChangesLostAtLock().setValue(std::move(names));
}

void withdrawVaultChangesLostAtLock(const QString& vaultName) {
    QStringList names = vaultChangesLostAtLock().value();
    names.removeAll(vaultName);
    vaultChangesLostAtLock().setValue(std::move(names));
}

void dismissVaultChangesLostAtLock() {
    vaultChangesLostAtLock().setValue(QStringList{});
}

}  // namespace kelvaro
