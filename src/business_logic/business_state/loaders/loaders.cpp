#include "business_logic/business_state/loaders/loaders.h"

#include <QHash>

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

Observable<SyncState>& synchronizationState() {
    static Observable<SyncState> state{SyncState::success};
    return state;
}

void syncLoaderStart() {
    synchronizationState().setValue(SyncState::syncing);
}
void syncLoaderSuccess() {
    synchronizationState().setValue(SyncState::success);
}
void syncLoaderFailure() {
    synchronizationState().setValue(SyncState::failure);
}

}  // namespace kelvaro
