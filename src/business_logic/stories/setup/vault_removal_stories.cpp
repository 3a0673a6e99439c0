/*
 * Removes a vault from this device, revoking the device on the server where that applies. The two
 * stories ask the user and then choose the personal or the pro path; each path locks the vault,
 * clears its settings, biometry and files, and takes it off the vault list last. The paths treat a
 * failed revocation differently: a personal vault is removed all the same, while a pro vault stays
 * on the device and the failure goes to the caller.
 */
#include "business_logic/stories/setup/vault_removal_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_pending_events_store.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/setup/setup_story_support.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>
#include <utility>

namespace kelvaro {

QCoro::Task<void> clearVaultSettingsAndBiometry(std::shared_ptr<DeviceEnvironment> environment,
                                                std::int64_t vaultIndex) {
    auto settings = environment->settings;
    // The steps run one after the other without a catch: if the settings cannot be deleted, the
    // biometry is not touched and the caller gets the exception.
    co_await settings->deleteAllSettingsAssociatedWithVault(vaultIndex);
    auto biometry = environment->biometry;
    co_await biometry->unsetupBiometry(vaultIndex);
}

QCoro::Task<void> subStoryClearAllLocalVaultData(std::shared_ptr<DeviceEnvironment> environment,
                                                 std::int64_t vaultIndex) {
    co_await clearVaultSettingsAndBiometry(environment, vaultIndex);
    // The dot keeps vault 1 away from the files of vault 10.
    environment->files->deleteAllFilesStartingWith(vaultFileStem(vaultIndex) + QLatin1Char('.'));
}

QCoro::Task<void> subStoryDeleteProVaultFromVaultListAndLocalData(std::shared_ptr<DeviceEnvironment> environment,
                                                                  std::int64_t vaultIndex, SyncScope* scope) {
    // A vault that is not in the list has nothing to lock, but its stores, settings and files are
    // cleared all the same.
    if (auto vault = environment->vaultListOrchestrator->proVault(vaultIndex)) {
        auto locking = vault->lock(scope);
        co_await std::move(locking);
    }
    // The queue and cache stores may hold the vault in memory besides its files.
    if (auto services = environment->proVaultServices) {
        auto cache = services->offlineCache;
        auto pending = services->pendingEventsStore;
        if (cache) co_await cache->removeOfflineCache(vaultIndex);
        if (pending) co_await pending->remove(vaultIndex);
    }
    auto clearing = subStoryClearAllLocalVaultData(environment, vaultIndex);
    co_await std::move(clearing);
    auto list = environment->vaultListOrchestrator;
    // Last on purpose in the order: a failure in an earlier step leaves the vault listed, so the
    // user still sees it and can ask for the removal again.
    co_await list->removeVault(vaultIndex);
}

QCoro::Task<void> subStoryRevokeAndDeletePersoVault(std::shared_ptr<DeviceEnvironment> environment,
                                                    std::int64_t vaultIndex) {
    const QString name = QStringLiteral("subStoryRevokeAndDeletePersoVault");
    environment->reporter->addLog(name);
    auto listed = environment->vaultListOrchestrator->personalVault(vaultIndex);
    // An index with no personal vault is taken as already removed and ends quietly, whereas the
    // pro counterpart throws.
    if (!listed) co_return;
    auto vault = listed->persoVaultOrchestrator();
    // Only an unlocked vault can revoke its device here. A locked one skips this block and is
    // removed locally, without the server being told.
    if (vault && vault->isUnlocked()) {
        environment->indicators->syncLoaderStart();
        try {
            const auto deviceIndex = vault->currentDeviceIndex();
            // Thrown only to reach the handler below: a vault without a device index is reported
            // like any failed revocation, and the removal goes on.
            if (!deviceIndex) throw VaultLockedException();
            // Queues the removal of this device, tells the other devices, then revokes it on the server.
            auto revocation = vault->devices().revokeDevice(*deviceIndex);
            co_await std::move(revocation);
        } catch (...) {
            // The user wants the vault gone from this device; the server learns it another time.
            reportStoryFailure(environment, name, std::current_exception(), {});
        }
        // Stands after the handler, so it runs whether the revocation went through or not and the
        // indicator started above does not stay on.
        environment->indicators->syncLoaderSuccess();
    }
    // A save under way would bring the file and its settings back after they are cleared.
    if (vault) {
        auto locking = vault->lockAndWait(nullptr);
        co_await std::move(locking);
    } else {
        // With no orchestrator there is no save to wait for, and locking the list's entry is
        // enough.
        listed->lock(nullptr);
    }
    auto clearing = subStoryClearAllLocalVaultData(environment, vaultIndex);
    co_await std::move(clearing);
    auto list = environment->vaultListOrchestrator;
    co_await list->removeVault(vaultIndex);
}

QCoro::Task<void> subStoryRevokeAndDeleteProVault(std::shared_ptr<DeviceEnvironment> environment,
                                                  std::int64_t vaultIndex, bool withFullAuthentication) {
    auto vault = proVaultOrchestrator(*environment, vaultIndex);
    if (!vault) throw std::logic_error("no pro vault of that index is registered");
    auto api = vault->proApi();
    // The API and the device id are taken from the vault while it is still registered; the removal
    // at the end takes it off the list.
    const QString deviceId = vault->publicDescription().deviceId;
    // An open vault being deleted comes with true; the deletion of a locked vault and the answer
    // to a revoked device come with false, and the device then revokes itself.
    if (withFullAuthentication) {
        auto revocation = api->revokeAnyDeviceWhithFullAuthentication(deviceId);
        co_await std::move(revocation);
    } else {
        auto revocation = api->selfRevokeDeviceWhithoutFullAuthentication(deviceId);
        co_await std::move(revocation);
    }
    // Reached only when the server accepted the revocation. If that throws, nothing local has been
    // touched and the vault can still be used for another attempt.
    auto removal = subStoryDeleteProVaultFromVaultListAndLocalData(environment, vaultIndex);
    co_await std::move(removal);
}

QCoro::Task<void> storyDeleteUnlockedVault(std::shared_ptr<DeviceEnvironment> environment,
                                           DeleteUnlockedVaultCallbacks cb) {
    StoryBody body = [environment, &cb](StoryScope& scope) -> QCoro::Task<void> {
        // Asked before the loader comes up, so that it does not cover the question. A missing
        // confirm callback counts as a no, and nothing is deleted.
        const bool confirmed = co_await askUser(cb.confirm);
        if (!confirmed) co_return;
        scope.showLoader();
        // Read once, after the user's answer: the vault current at that moment is the one removed,
        // and isPro and index come from the same reading.
        const auto current = environment->roots->currentVault.value();
        if (!current) throw std::logic_error("no vault is open");
        if (current->isPro) {
            auto removal = subStoryRevokeAndDeleteProVault(environment, current->index, true);
            co_await std::move(removal);
        } else {
            auto removal = subStoryRevokeAndDeletePersoVault(environment, current->index);
            co_await std::move(removal);
        }
        // The screen hears of the removal while the loader still covers it.
        if (cb.onSuccess) cb.onSuccess();
        scope.finish();
    };
    auto run =
        runStory({.name = QStringLiteral("storyDeleteUnlockedVault"), .loader = false, .environment = environment},
                 std::move(body), errorWithoutArgument(cb.onError));
    co_await std::move(run);
}

QCoro::Task<void> storyDeleteLockedVault(std::shared_ptr<DeviceEnvironment> environment,
                                         VaultPublicDescription description, DeleteLockedVaultCallbacks cb) {
    StoryBody body = [environment, description, &cb](StoryScope& scope) -> QCoro::Task<void> {
        // The description's type decides both which question the user gets and which path removes
        // the vault. The else branch expects the pro type; std::get would throw for another one.
        if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&description)) {
            const bool confirmed = co_await askUser(cb.confirmPerso);
            if (!confirmed) co_return;
            scope.showLoader();
            auto removal = subStoryRevokeAndDeletePersoVault(environment, perso->index);
            co_await std::move(removal);
        } else {
            const auto& pro = std::get<ProVaultPublicDescription>(description);
            const bool confirmed = co_await askUser(cb.confirmPro);
            if (!confirmed) co_return;
            scope.showLoader();
            // The vault is locked, so the device revokes itself without full authentication,
            // unlike the deletion of an open vault.
            auto removal = subStoryRevokeAndDeleteProVault(environment, pro.index, false);
            co_await std::move(removal);
        }
        scope.finish();
    };
    // Every failure of the body ends in the same onError without details, be it one of the
    // program's own or an unexpected one.
    auto run = runStory({.name = QStringLiteral("storyDeleteLockedVault"), .loader = false, .environment = environment},
                        std::move(body), errorWithoutArgument(cb.onError));
    co_await std::move(run);
}

}  // namespace kelvaro
