#pragma once
// The global loader (a blocking overlay with an optional message) and the synchronisation
// indicator (the outcome of the last synchronisation of any vault). Both are process-wide
// observable values; as with every observable, setting an equal value notifies nobody.

#include "foundation/observable.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace kelvaro {

struct LoadingState {
    bool loading = false;
    std::optional<QString> message;  // shown under the spinner

    bool operator==(const LoadingState&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

enum class SyncState { syncing, success, failure };

const char* toName(SyncState state);

// Starts hidden, without a message.
Observable<LoadingState>& loadingStateNotifier();
void showLoader(std::optional<QString> message = std::nullopt);
// No nesting count: the first hide removes the overlay even while another story still works.
void hideLoader();

// Starts at success; nothing resets it when a vault is locked or another one opened.
Observable<SyncState>& synchronizationState();
void syncLoaderStart();
void syncLoaderSuccess();
void syncLoaderFailure();

}  // namespace kelvaro
