#pragma once
// Helpers the element stories share: the current vault, and one call written once for both
// orchestrators.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/story_scope.h"

#include <stdexcept>

namespace kelvaro::element_stories {

inline StoryOptions startQuiet(const char* name) {
    // The loader comes once the guards and questions have passed.
    return StoryOptions{.name = QString::fromLatin1(name), .loader = false, .sync = false};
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

// Both orchestrators have the same element methods: the work is written once as a generic
// lambda taking the orchestrator. It is looked up again for each call, as the vault list may
// have replaced it meanwhile.
template <typename F>
QCoro::Task<void> onVault(const DeviceEnvironment& environment, CurrentVault current, F work) {
    if (current.isPro) {
        auto vault = proVaultOrchestrator(environment, current.index);
        if (!vault) throw std::logic_error("no orchestrator for the current pro vault");
        auto task = work(*vault);
        co_await std::move(task);
    } else {
        auto vault = environment.personalVault(current.index);
        if (!vault) throw std::logic_error("no orchestrator for the current personal vault");
        auto task = work(*vault);
        co_await std::move(task);
    }
}

template <typename F>
auto readVault(const DeviceEnvironment& environment, CurrentVault current, F read) {
    if (current.isPro) {
        auto vault = proVaultOrchestrator(environment, current.index);
        if (!vault) throw std::logic_error("no orchestrator for the current pro vault");
        return read(*vault);
    }
    auto vault = environment.personalVault(current.index);
    if (!vault) throw std::logic_error("no orchestrator for the current personal vault");
    return read(*vault);
}

// The full synchronisation also covers the shared vaults where accounts and codes may sit;
// its shared-vault failures are reported by itself and do not fail the story.
inline QCoro::Task<void> fullSynchro(const DeviceEnvironment& environment, CurrentVault current) {
    if (current.isPro) {
        auto vault = proVaultOrchestrator(environment, current.index);
        if (!vault) throw std::logic_error("no orchestrator for the current pro vault");
        auto sync = vault->launchFullSynchro();
        co_await std::move(sync);
    } else {
        auto vault = environment.personalVault(current.index);
        if (!vault) throw std::logic_error("no orchestrator for the current personal vault");
        auto sync = vault->launchFullSynchro();
        co_await std::move(sync);
    }
}

// Cards and IBANs never sit in a shared vault: the vault's own synchronisation and a rebuild.
inline QCoro::Task<void> vaultSynchroThenRefresh(const DeviceEnvironment& environment, CurrentVault current) {
    if (current.isPro) {
        auto vault = proVaultOrchestrator(environment, current.index);
        if (!vault) throw std::logic_error("no orchestrator for the current pro vault");
        auto sync = vault->launchProVaultSynchroThenRefreshState();
        co_await std::move(sync);
    } else {
        auto vault = environment.personalVault(current.index);
        if (!vault) throw std::logic_error("no orchestrator for the current personal vault");
        auto sync = vault->launchDeviceSynchroThenRefreshState();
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
