#pragma once
// Helpers the element stories share: the current vault and its element, folder, import and
// export operations.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/elements/element_operations.h"
#include "business_logic/stories/elements/folder_operations.h"
#include "business_logic/stories/elements/import_export_operations.h"
#include "business_logic/stories/story_scope.h"

#include <stdexcept>

namespace kelvaro::element_stories {

inline StoryOptions startQuiet(const char* name, const std::shared_ptr<DeviceEnvironment>& environment) {
    // The loader comes once the guards and questions have passed.
    return StoryOptions{.name = QString::fromLatin1(name), .loader = false, .sync = false, .environment = environment};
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
