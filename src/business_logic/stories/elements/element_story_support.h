#pragma once
// Helpers the element stories share: the current vault and its element, folder, import and
// export operations.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/elements/element_operations.h"
#include "business_logic/stories/elements/folder_operations.h"
#include "business_logic/stories/elements/import_export_operations.h"
#include "business_logic/stories/story_scope.h"

#include <exception>
#include <stdexcept>

namespace kelvaro::element_stories {

inline StoryOptions startQuiet(const char* name, const std::shared_ptr<DeviceEnvironment>& environment) {
    // The loader comes once the guards and questions have passed; a failure before then (no
    // vault, an unknown element, a question that failed) still marks the indicator failed.
    return StoryOptions{.name = QString::fromLatin1(name),
                        .loader = false,
                        .sync = false,
                        .failureMarksSync = true,
                        .environment = environment};
}

inline void beginWork(StoryScope& scope) {
    scope.showLoader();
    scope.startSync();
}

inline StoryErrorCallback plainError(std::function<void()> onError) {
    return [onError = std::move(onError)](StoryFailure) {
        if (onError) onError();
    };
}

inline void call(const std::function<void()>& callback) {
    if (callback) callback();
}

inline CurrentVault requireCurrent(const DeviceEnvironment& environment) {
    const auto current = environment.roots->currentVault.value();
    if (!current) throw std::logic_error("no vault is open");
    return *current;
}

// The work is written once, against the operations that both kinds of vault offer (looked up
// by `lookUp`). The vault is looked up again for each call, as the vault list may have replaced
// it meanwhile, and held until the work ends.
template <typename LookUp, typename F>
QCoro::Task<void> onOperations(LookUp lookUp, const DeviceEnvironment& environment, CurrentVault current, F work) {
    const auto operations = lookUp(environment, current);
    auto task = work(*operations);
    co_await std::move(task);
}

// On the vault's elements.
template <typename F>
QCoro::Task<void> onVault(const DeviceEnvironment& environment, CurrentVault current, F work) {
    return onOperations(elementOperationsOf, environment, current, std::move(work));
}

// On the vault's folders.
template <typename F>
QCoro::Task<void> onFolders(const DeviceEnvironment& environment, CurrentVault current, F work) {
    return onOperations(folderOperationsOf, environment, current, std::move(work));
}

// On the vault's import and export.
template <typename F>
QCoro::Task<void> onImportExport(const DeviceEnvironment& environment, CurrentVault current, F work) {
    return onOperations(importExportOf, environment, current, std::move(work));
}

template <typename F>
auto readVault(const DeviceEnvironment& environment, CurrentVault current, F read) {
    const std::shared_ptr<const ElementOperations> vault = elementOperationsOf(environment, current);
    return read(*vault);
}

// The full synchronisation also covers the shared vaults where accounts and codes may sit;
// its shared-vault failures are reported by itself and do not fail the story.
inline QCoro::Task<void> fullSynchro(const DeviceEnvironment& environment, CurrentVault current) {
    const auto vault = elementOperationsOf(environment, current);
    auto sync = vault->synchroniseWithSharedVaults();
    co_await std::move(sync);
}

// Cards and IBANs never sit in a shared vault: the vault's own synchronisation and a rebuild.
inline QCoro::Task<void> vaultSynchroThenRefresh(const DeviceEnvironment& environment, CurrentVault current) {
    const auto vault = elementOperationsOf(environment, current);
    auto sync = vault->synchroniseThenRefresh();
    co_await std::move(sync);
}

// Whether the vault a story changed is still the one open: a vault that locked, or went with
// its device's revocation, holds nothing of what the story did.
inline bool stillOpen(const DeviceEnvironment& environment, CurrentVault current) {
    const auto open = environment.roots->currentVault.value();
    return open && *open == current;
}

// The end of a story whose change this device already holds (queued and shown): a
// synchronisation that failed after it does not undo it, and the queue goes with the next one
// (when the server answers again, or the network comes back). So the story ends as done, and
// the failure only shows on the synchronisation indicator and goes to the report: the user is
// never invited to make the change a second time. A vault that did not stay open holds
// nothing: then the failure is the story's.
inline void endHeldChange(StoryScope& scope, const DeviceEnvironment& environment, CurrentVault current,
                          std::exception_ptr syncFailure) {
    if (!syncFailure) {
        scope.finish();
        return;
    }
    if (!stillOpen(environment, current)) std::rethrow_exception(syncFailure);
    scope.fail(syncFailure);
    scope.report(syncFailure);
}

// Runs the synchronisation that sends a change this device holds, and ends the story as
// endHeldChange says.
template <typename Sync>
QCoro::Task<void> synchroniseHeldChange(StoryScope& scope, const DeviceEnvironment& environment, CurrentVault current,
                                        Sync sync) {
    std::exception_ptr failure;
    try {
        auto task = sync();
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    endHeldChange(scope, environment, current, failure);
}

// The one synchronisation after changes queued without one: the full one when a shared vault
// took part, else the vault's own and a rebuild.
inline QCoro::Task<void> synchroniseChanged(const DeviceEnvironment& environment, CurrentVault current,
                                            bool withSharedVaults) {
    if (withSharedVaults) {
        auto sync = fullSynchro(environment, current);
        co_await std::move(sync);
    } else {
        auto sync = vaultSynchroThenRefresh(environment, current);
        co_await std::move(sync);
    }
}

// Exactly one element of that id in the list, else a plain failure.
template <typename List>
auto uniqueIn(const List& list, const QString& id, const char* missing, const char* several) {
    typename List::value_type found;
    for (const auto& element : list) {
        if (element->id != id) continue;
        if (found) throw std::runtime_error(several + id.toStdString());
        found = element;
    }
    if (!found) throw std::runtime_error(missing + id.toStdString());
    return found;
}

}  // namespace kelvaro::element_stories
