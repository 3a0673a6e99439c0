/*
 * Connects a device environment to its pro vaults, and runs the synchronisation round when the
 * network returns. The install step builds one set of services shared by the orchestrators its
 * factory creates, then fills the slots that lists and screens call. Those slots hold the
 * environment weakly, because the environment owns them and a strong pointer would keep it alive
 * forever. Each call looks the vault up again by index. The list slots answer null or zero when
 * there is no vault, while the fetching slots return a task that fails.
 */
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/lists/list_state_services.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "foundation/error_reporting.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// Null stands both for an environment that is gone and for an index without a pro vault, so
// callers handle a single case.
std::shared_ptr<ProVaultOrchestrator> proVaultOf(const std::weak_ptr<DeviceEnvironment>& weak, std::int64_t index) {
    auto environment = weak.lock();
    return environment ? proVaultOrchestrator(*environment, index) : nullptr;
}

// The coroutine takes the vault by value, so its frame keeps the vault alive until the server's
// answer is in. A null vault does not throw at the call: the exception is kept in the task and
// reaches whoever awaits it. The three functions below work the same way.
QCoro::Task<std::vector<ProAuthorizedDevice>> authorizedDevicesOf(std::shared_ptr<ProVaultOrchestrator> vault) {
    if (!vault) throw std::logic_error("no pro vault has that index");
    co_return co_await vault->getAuthorizedDevices();
}

QCoro::Task<std::vector<WebsiteConfig>> urlListOf(std::shared_ptr<ProVaultOrchestrator> vault) {
    if (!vault) throw std::logic_error("no pro vault has that index");
    co_return co_await vault->getUrlList();
}

QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> recipientsOf(std::shared_ptr<ProVaultOrchestrator> vault,
                                                                        std::int64_t sharedVaultId) {
    if (!vault) throw std::logic_error("no pro vault has that index");
    co_return co_await vault->getRecipientsForSharedVaults(sharedVaultId);
}

QCoro::Task<QStringList> matchingAddressesOf(std::shared_ptr<ProVaultOrchestrator> vault, QString search) {
    if (!vault) throw std::logic_error("no pro vault has that index");
    co_return co_await vault->getMatchingEmailAddressesForSharing(std::move(search));
}

// Takes the weak pointer by value and locks it here, so the environment stays alive until the
// removal has finished.
QCoro::Task<void> deleteVaultOfDevice(std::weak_ptr<DeviceEnvironment> weak,
                                      std::shared_ptr<ProVaultOrchestrator> vault, SyncScope* scope) {
    auto environment = weak.lock();
    if (!environment) throw std::logic_error("the device environment is gone");
    auto removal =
        subStoryDeleteProVaultFromVaultListAndLocalData(environment, vault->publicDescription().index, scope);
    co_await std::move(removal);
}

}  // namespace

std::shared_ptr<ProVaultOrchestrator> proVaultOrchestrator(const DeviceEnvironment& environment,
                                                           std::int64_t vaultIndex) {
    // The list hands out the interface type; the cast gives null for a null entry as well as for
    // another implementation, so callers must test the result.
    return std::dynamic_pointer_cast<ProVaultOrchestrator>(environment.vaultListOrchestrator->proVault(vaultIndex));
}

QCoro::Task<void> onConnectivityRestored(std::weak_ptr<DeviceEnvironment> weak) {
    auto environment = weak.lock();
    if (!environment) co_return;
    environment->reporter->addLog(QStringLiteral("onConnectivityRestored"));
    if (!environment->isAppVisibleNotifier->value()) co_return;
    // Collected before the first co_await: the vault list may change while a synchronisation is
    // suspended, and the loop below must not walk a list that is being changed. The shared
    // pointers also keep each vault alive until its turn.
    std::vector<std::shared_ptr<ProVaultOrchestrator>> vaults;
    for (const auto& description : environment->vaultListOrchestrator->rawVaultList().proVaultList)
        if (auto vault = proVaultOrchestrator(*environment, description.index); vault && vault->isUnlocked())
            vaults.push_back(std::move(vault));
    std::exception_ptr failure;
    // One try surrounds the whole loop, so a failure ends the round. With three vaults and a
    // failure in the second, the loader starts twice, succeeds once and fails once, and the third
    // vault is not tried.
    try {
        for (const auto& vault : vaults) {
            environment->indicators->syncLoaderStart();
            co_await vault->synchro().launchFullSynchro(nullptr, true);
            environment->indicators->syncLoaderSuccess();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    environment->indicators->syncLoaderFailure(failure);
    // The trace attached to the exception is preferred, since the current one only shows this
    // place and not where the failure began.
    QString stack = stackTraceOf(failure);
    if (stack.isEmpty()) stack = currentStackTrace();
    environment->reporter->reportException(stack, QStringLiteral("onConnectivityRestored"), failure);
}

// The environment must already be owned by a shared_ptr, or the weak pointers taken here are empty
// and the factory throws. Its listStateServices and vaultServices must also be set, as both are
// dereferenced below.
void installProVaults(DeviceEnvironment& environment) {
    auto services = makeProVaultServices(environment);
    services->registerPasswordBackups = [](std::shared_ptr<ProVaultOrchestrator> vault) {
        return vault->password().registerPasswordBackups();
    };
    services->registerPasswordBackupIfNeeded = [](std::shared_ptr<ProVaultOrchestrator> vault, bool needed) {
        return vault->password().registerPasswordBackupIfNeeded(needed);
    };
    // Folder sharing and renaming a shared folder's root go through the shared vaults' family.
    services->events.createSharedFolder =
        [](std::shared_ptr<ProVaultOrchestrator> vault,
           QString name) -> QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> {
        auto creation = vault->sharing().createSharedFolder(std::move(name), false);
        // The creation yields only an id, so the orchestrator is looked up once the task has
        // completed. The lambda captures nothing: its parameters live in the coroutine frame,
        // whereas captures would stay in the closure object.
        const std::int64_t id = co_await std::move(creation);
        co_return vault->sharing().sharedVault(id);
    };
    services->events.renameSharedVault = [](std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                            QString name) {
        return vault->sharing().renameSharedVault(sharedVaultId, std::move(name));
    };
    // A revoked device keeps nothing of the vault: the same removal as the user's.
    services->deleteProVaultFromVaultListAndLocalData =
        [weak = environment.weak_from_this()](std::shared_ptr<ProVaultOrchestrator> vault, SyncScope* scope) {
            // Hands over to a free coroutine, which holds its own copy of the weak pointer and so
            // does not depend on this closure while it is suspended.
            return deleteVaultOfDevice(weak, std::move(vault), scope);
        };
    environment.proVaultServices = services;
    const std::weak_ptr<DeviceEnvironment> weak = environment.weak_from_this();
    environment.proVaultOrchestratorFactory =
        [weak,
         services](const ProVaultPublicDescription& description) -> std::shared_ptr<ProVaultOrchestratorInterface> {
        // Creating a vault needs a live environment, so its absence throws here, unlike in the
        // list slots below, which answer with null or zero.
        auto env = weak.lock();
        if (!env) throw std::logic_error("the device environment is gone");
        return ProVaultOrchestrator::create(env, services, description);
    };

    auto& lists = *environment.listStateServices;
    lists.unlockedProVaultState = [weak](std::int64_t index) -> std::shared_ptr<const ProVaultStateUnlocked> {
        auto vault = proVaultOf(weak, index);
        return vault ? vault->unlockedState() : nullptr;
    };
    // The function already in the slot is copied before the slot is overwritten, because it still
    // answers for personal vaults. Read afterwards, the slot would give back the new function.
    auto personalCount = lists.passwordOccurrencesCount;
    lists.passwordOccurrencesCount = [weak, personalCount](const CurrentVault& current, const QString& password) {
        if (!current.isPro) return personalCount ? personalCount(current, password) : 0;
        auto vault = proVaultOf(weak, current.index);
        return vault ? vault->getPasswordOccurencesCount(password) : 0;
    };

    auto& vaults = *environment.vaultServices;
    // A missing vault is passed on as null and becomes the task's exception, so the caller sees it
    // at co_await like a failed fetch.
    vaults.getAuthorizedDevices = [weak](std::int64_t index) { return authorizedDevicesOf(proVaultOf(weak, index)); };
    vaults.getUrlList = [weak](std::int64_t index) { return urlListOf(proVaultOf(weak, index)); };
    // What the sharing pages fetch while they are open.
    vaults.getRecipientsForSharedVaults = [weak](std::int64_t index, std::int64_t sharedVaultId) {
        return recipientsOf(proVaultOf(weak, index), sharedVaultId);
    };
    vaults.getMatchingEmailAddressesForSharing = [weak](std::int64_t index, QString search) {
        return matchingAddressesOf(proVaultOf(weak, index), std::move(search));
    };
    // Gives the observable itself, not a snapshot of the counts, and null when the vault cannot be
    // found.
    vaults.sharedVaultRecipientCounts =
        [weak](std::int64_t index) -> std::shared_ptr<Observable<SharedVaultRecipientCounts>> {
        auto vault = proVaultOf(weak, index);
        return vault ? vault->nbRecipientsBySharedVault() : nullptr;
    };
}

}  // namespace kelvaro
