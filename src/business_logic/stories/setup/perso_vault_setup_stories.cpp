/*
 * Runs two stories of a personal vault, its creation and its renaming, each as a body handed to
 * runStory together with what to do on failure. Both bodies first ask the vault list whether the
 * name is taken, and only a free name brings up the loader and reaches the work itself. Creation
 * ends by making the new vault current and opening it, renaming by telling the screen while the
 * loader is still on.
 */
#include "business_logic/stories/setup/perso_vault_setup_stories.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/perso_vault_create_method.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/setup/setup_story_support.h"

#include <utility>

namespace kelvaro {

QCoro::Task<void> storyCreatePersoVault(std::shared_ptr<DeviceEnvironment> environment, QString name,
                                        CreatePersoVaultCallbacks cb) {
    StoryBody body = [environment, name, &cb](StoryScope& scope) -> QCoro::Task<void> {
        auto list = environment->vaultListOrchestrator;
        if (list->isVaultNameTaken(name)) {
            if (cb.nameTaken) cb.nameTaken(name);
            co_return;
        }
        scope.showLoader();
        // This one index goes into the vault's description and later into setCurrentVault, so the
        // vault that opens is the one just created.
        const std::int64_t index = co_await list->getNextVaultIndex();
        auto creation =
            PersoVaultCreateMethod::createViriginVault(environment, PersoVaultPublicDescription{index, name});
        // The creation writes the vault file; the story lists it.
        auto vault = co_await std::move(creation);
        // Listed only once the creation has succeeded: if that throws, the list stays as it was.
        co_await list->addPersoVault(vault);
        scope.finish();
        if (cb.created) cb.created(name);
        // Set before openVault, so that the page it opens already finds its vault as the current
        // one.
        environment->roots->setCurrentVault(index, false);
        if (cb.openVault) cb.openVault();
    };
    auto run = runStory({.name = QStringLiteral("storyCreatePersoVault"), .loader = false, .environment = environment},
                        std::move(body), splitStoryFailure(cb.onError, cb.onUnexpectedError));
    // The body holds cb by reference, and cb lives in this coroutine's frame; waiting here keeps
    // the frame alive while the story runs.
    co_await std::move(run);
}

QCoro::Task<void> storyRenamePersoVault(std::shared_ptr<DeviceEnvironment> environment, QString newName,
                                        std::int64_t vaultIndex, RenamePersoVaultCallbacks cb) {
    StoryBody body = [environment, newName, vaultIndex, &cb](StoryScope& scope) -> QCoro::Task<void> {
        auto list = environment->vaultListOrchestrator;
        if (list->isVaultNameTaken(newName)) {
            if (cb.nameTaken) cb.nameTaken();
            co_return;
        }
        scope.showLoader();
        scope.startSync();
        co_await list->renamePersoVault(vaultIndex, newName);
        // The screen hears of the new name while the loader still covers it.
        if (cb.onSuccess) cb.onSuccess();
        scope.finish();
    };
    auto onError = cb.onError;
    auto run = runStory({.name = QStringLiteral("storyRenamePersoVault"), .loader = false, .environment = environment},
                        std::move(body), [onError](StoryFailure) {
                            // The screen's onError takes no argument, so expected and unexpected
                            // failures look the same to it.
                            if (onError) onError();
                        });
    co_await std::move(run);
}

}  // namespace kelvaro
