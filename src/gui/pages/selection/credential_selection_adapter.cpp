/*
 * Builds the selection app bar and connects it to the environment's stories, folder trees, dialogs
 * and toasts. The bar needs its dependencies at construction, while some of them need the bar, so
 * they share a pointer that is filled in afterwards. The environment must not be null, as its
 * folder trees are read at once.
 */
#include "gui/pages/selection/credential_selection_adapter.h"

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/frame/window_services.h"
#include "gui/pages/credentials/credential_dialogs.h"
#include "gui/pages/selection/credential_selection_app_bar.h"
#include "gui/pages/sharing/sharing_dialogs.h"

#include <QPointer>

namespace kelvaro {

CredentialSelectionAppBar* makeCredentialSelectionAppBar(std::shared_ptr<DeviceEnvironment> environment,
                                                         WindowServices window,
                                                         std::shared_ptr<CredentialListStates> listStates,
                                                         QWidget* parent) {
    auto env = environment;
    auto shared = std::make_shared<SharedVaultStories>(SharedVaultStories::fromEnvironment(env));
    // This raw pointer owns nothing and relies on the environment living on; the story functions
    // below hold env strongly.
    FolderTreeStates* trees = env->folderTreeStates.get();
    std::weak_ptr<DeviceEnvironment> weak = env;

    CredentialSelectionViewModel::Dependencies d;
    d.listStates = std::move(listStates);
    d.filteredTree = [trees] { return trees->filteredCredentials.value(); };
    d.accessLevel = [shared](const QString& id) { return shared->useAccessLevel(id); };
    d.storyMoveSelected = [env](std::shared_ptr<CredentialSelectionState> selection, MoveSelectedCallbacks cb) {
        return storyMoveSelected(env, std::move(selection), std::move(cb));
    };
    d.storyDeleteSelected = [env](std::shared_ptr<CredentialSelectionState> selection, DeleteSelectedCallbacks cb) {
        return storyDeleteSelected(env, std::move(selection), std::move(cb));
    };
    // Empty until the bar exists, and null again once it is destroyed. The outer shared pointer
    // lets the functions made now see the value set later.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    d.dialogs = credentialDialogsFor([anchor]() -> QWidget* { return *anchor; }, trees,
                                     [weak](const std::vector<CredentialPtr>& elements) {
                                         auto e = weak.lock();
                                         return e ? useUnusableFoldersForPicker(*e, elements) : QSet<QString>{};
                                     });
    d.toasts = windowToasts(window);
    d.notifyMultiple = [window](const std::vector<std::pair<QString, NotificationType>>& lines) {
        window.toasts().notifyWidgetMultiple(lines);
    };
    // False before the bar is set, while it is hidden and after it is destroyed.
    d.isShown = [anchor] { return *anchor && (*anchor)->isVisible(); };
    auto* bar = new CredentialSelectionAppBar(std::move(d), parent);
    *anchor = bar;
    // The slot does nothing when called; its capture keeps the shared vault stories alive until
    // the bar's connections end.
    QObject::connect(bar, &QObject::destroyed, [shared] {});
    return bar;
}

}  // namespace kelvaro
