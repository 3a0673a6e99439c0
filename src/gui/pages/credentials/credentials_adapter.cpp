/*
 * Connects the credentials page to the device environment. makeCredentialListStates builds the
 * fold state over the current vault and its folder ids; makeCredentialsView fills the view-model's
 * sources and the actions' dependencies, adds default stories for ports the caller left empty, and
 * creates the view near the end. Dialogs and toasts need a window that does not exist yet, so
 * their closures share one anchor, a QPointer that is empty until the view is made and again after
 * it is destroyed. The order of steps matters, since later ones read what earlier ones filled or
 * moved.
 */
#include "gui/pages/credentials/credentials_adapter.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/recipients/shared_vault_recipient_count.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/frame/dialog_host.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/credentials/credential_dialogs.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/sharing/perso_shared_vault_creation_form_dialog.h"
#include "gui/pages/sharing/shared_element_actions.h"
#include "gui/pages/sharing/sharing_dialogs.h"

#include <QPointer>

namespace kelvaro {

namespace {

// The parameters are taken by value, so the coroutine's frame keeps the stories alive while the
// story is suspended, even if the caller's copies are gone.
QCoro::Task<void> createProSharedFolder(std::shared_ptr<SharedVaultStories> stories, QString name,
                                        SharedFolderCreationCallbacks cb) {
    SharedVaultStories::OwnExceptionCallbacks own;
    own.onError = cb.onError;
    own.onSuccess = cb.onSuccess;
    own.onKnownError = cb.onKnownError;
    auto story = stories->storyCreateProSharedVaultFolder(std::move(name), std::move(own));
    co_await std::move(story);
}

QCoro::Task<std::optional<SharedVaultStories::SharedFolderDetails>> askSharedFolderDetailsIn(QPointer<QWidget> anchor,
                                                                                             QString vaultName) {
    // Without an anchor or a dialog host the question ends with nullopt and no form is shown. The
    // anchor is tested when the story asks, not when the story was started.
    auto* host = anchor ? DialogHost::of(anchor) : nullptr;
    if (!host) co_return std::nullopt;
    auto ask = showPersoSharedVaultCreationForm(*host, std::move(vaultName));
    co_return co_await std::move(ask);
}

QCoro::Task<void> createPersoSharedFolder(std::shared_ptr<SharedVaultStories> stories,
                                          std::shared_ptr<QPointer<QWidget>> anchor, SharedFolderCreationCallbacks cb) {
    SharedVaultStories::CreatePersoFolderCallbacks own;
    own.onError = cb.onError;
    own.onSuccess = cb.onSuccess;
    own.onKnownError = cb.onKnownError;
    // Captures the shared box rather than the widget it points to, so the question goes to the
    // view that is there at that moment; the QPointer is then copied into the coroutine.
    own.askDetails = [anchor](QString vaultName) { return askSharedFolderDetailsIn(*anchor, std::move(vaultName)); };
    auto story = stories->storyCreatePersoSharedVaultFolder(std::move(own));
    co_await std::move(story);
}

// The folder, move and share stories of the device, for the ports the caller left empty.
void fillFolderAndMoveStories(CredentialStoryPorts& stories, const std::shared_ptr<DeviceEnvironment>& env) {
    // A port the caller set is left alone, so a page can replace single stories. Each default
    // captures env by shared pointer, so the environment lives at least as long as the closures
    // that use it.
    if (!stories.storyCreateFolder)
        stories.storyCreateFolder = [env](QString name, QString parentId, FolderStoryCallbacks cb) {
            return storyCreateFolder(env, std::move(name), std::move(parentId), std::move(cb));
        };
    if (!stories.storyRenameFolder)
        stories.storyRenameFolder = [env](QString id, QString name, FolderStoryCallbacks cb) {
            return storyRenameFolder(env, std::move(id), std::move(name), std::move(cb));
        };
    if (!stories.storyDeleteFolder)
        stories.storyDeleteFolder = [env](QString id, DeleteFolderCallbacks cb) {
            return storyDeleteFolder(env, std::move(id), std::move(cb));
        };
    if (!stories.storyMoveFolder)
        stories.storyMoveFolder = [env](FolderRowPtr folder, MoveFolderCallbacks cb) {
            return storyMoveFolder(env, std::move(folder), std::move(cb));
        };
    if (!stories.storyShareFolder)
        stories.storyShareFolder = [env](FolderRowPtr folder, ShareFolderCallbacks cb) {
            return storyShareFolder(env, std::move(folder), std::move(cb));
        };
    if (!stories.storyMoveCredential)
        stories.storyMoveCredential = [env](CredentialPtr element, MoveCredentialCallbacks cb) {
            return storyMoveCredential(env, std::move(element), std::move(cb));
        };
    if (!stories.storyShareCredential)
        stories.storyShareCredential = [env](CredentialPtr element, ShareCredentialCallbacks cb) {
            return storyShareCredential(env, std::move(element), std::move(cb));
        };
    if (!stories.canShareFolder)
        stories.canShareFolder = [env](const FolderForDisplay& folder) { return useCanShareFolder(*env, folder); };
    // makeCredentialsView passes this port on when it builds the dialogs, so the default has to be
    // in place by then.
    if (!stories.unusableFoldersForPicker)
        stories.unusableFoldersForPicker = [env](const std::vector<CredentialPtr>& elements) {
            return useUnusableFoldersForPicker(*env, elements);
        };
}

}  // namespace

std::shared_ptr<CredentialListStates> makeCredentialListStates(const std::shared_ptr<DeviceEnvironment>& environment) {
    FoldedFolders::Dependencies folding;
    folding.persistor = std::make_shared<FoldingStatePersistor>(environment->settings);
    folding.reporter = environment->reporter;
    // The closures get only a weak pointer and so do not keep the environment alive; once it is
    // gone there is no current vault and the folder id list is empty.
    std::weak_ptr<DeviceEnvironment> weak = environment;
    folding.currentVault = [weak]() -> std::optional<CurrentVault> {
        auto env = weak.lock();
        return env ? env->roots->currentVault.value() : std::nullopt;
    };
    folding.folderIds = [weak] {
        QStringList ids;
        if (auto env = weak.lock())
            for (const auto& row : env->folderTreeStates->flatFolderListState.value()) ids << row.element->id;
        return ids;
    };
    return std::make_shared<CredentialListStates>(std::move(folding));
}

CredentialsView* makeCredentialsView(std::shared_ptr<DeviceEnvironment> environment, CredentialsViewOptions options,
                                     QWidget* parent) {
    auto env = environment;
    // Passing the same listStates to another view makes the two share one state; without them this
    // view gets its own.
    auto listStates = options.listStates ? options.listStates : makeCredentialListStates(env);
    auto shared = std::make_shared<SharedVaultStories>(SharedVaultStories::fromEnvironment(env));
    // Borrowed from the environment, and captured as raw pointers by closures below: the
    // environment must outlive the view and its actions.
    FolderTreeStates* trees = env->folderTreeStates.get();
    VaultListStates* lists = env->vaultListStates.get();

    CredentialsViewModel::Dependencies vm;
    vm.trees = trees;
    vm.listStates = listStates.get();
    vm.accessLevel = [shared](const QString& id) { return shared->useAccessLevel(id); };
    vm.accountCount = [lists](AggStrength level) { return lists->useAccountCount(level, nullptr); };
    vm.accounts = &lists->internetAccountListState;

    // Has to read options.pages before it is moved into deps.pages below. Without an accesses page
    // both fields stay unset.
    if (options.pages.openAccesses) {
        vm.accessesOffered = options.pages.accessesOffered;
        vm.recipientCount = [roots = env->roots, services = env->vaultServices](const QString& elementId) {
            return std::shared_ptr<Observable<std::optional<int>>>(
                useSharedVaultRecipientCount(*roots, services, elementId));
        };
    }
    CredentialActions::Dependencies deps;
    deps.pages = std::move(options.pages);
    deps.stories = std::move(options.stories);
    fillFolderAndMoveStories(deps.stories, env);
    if (!deps.stories.storyDeleteCredential) {
        deps.stories.storyDeleteCredential = [env](CredentialPtr element, DeleteCredentialCallbacks cb) {
            return storyDeleteCredential(env, std::move(element), std::move(cb));
        };
    }
    if (!deps.stories.storyCreateProSharedVaultFolder) {
        deps.stories.storyCreateProSharedVaultFolder = [shared](QString name, SharedFolderCreationCallbacks cb) {
            return createProSharedFolder(shared, std::move(name), std::move(cb));
        };
    }
    // The dialogs open in the window that shows the view, once it exists.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    if (!deps.stories.storyCreatePersoSharedVaultFolder) {
        deps.stories.storyCreatePersoSharedVaultFolder = [shared, anchor](SharedFolderCreationCallbacks cb) {
            return createPersoSharedFolder(shared, anchor, std::move(cb));
        };
    }
    // Toasts from the caller win. The default gets a function, not a widget, because the anchor is
    // still empty here and can only be looked up later.
    deps.toasts = options.toasts.value_or(anchoredToasts([anchor]() -> QWidget* { return *anchor; }));
    deps.listStates = listStates.get();
    std::weak_ptr<DeviceEnvironment> weak = env;
    deps.currentVault = [weak]() -> std::optional<CurrentVault> {
        auto e = weak.lock();
        return e ? e->roots->currentVault.value() : std::nullopt;
    };
    deps.currentVaultName = [lists] { return lists->currentVaultNameState.value(); };
    deps.folderCount = [trees] { return int(trees->flatFolderListState.value().size()); };

    deps.dialogs =
        credentialDialogsFor([anchor]() -> QWidget* { return *anchor; }, trees, deps.stories.unusableFoldersForPicker);
    // False before the view exists, after it is destroyed, and while it or a parent is hidden.
    deps.isShown = [anchor] { return *anchor && (*anchor)->isVisible(); };
    SharedElementActions::Dependencies sharing;
    sharing.stories = shared;
    // The sharing actions get the list states only in selection mode, and null otherwise. This
    // block copies from deps, so it has to stay before deps is moved into CredentialActions.
    sharing.listStates = deps.pages.selectionMode ? listStates.get() : nullptr;
    sharing.hasEditionScreen = deps.pages.hasEditionScreen;
    sharing.pushEdition = deps.pages.pushEdition;
    sharing.dialogs = deps.dialogs;
    sharing.ask = sharingQuestionsFor([anchor]() -> QWidget* { return *anchor; });
    sharing.toasts = deps.toasts;
    deps.shared = std::make_shared<SharedElementActions>(std::move(sharing));
    auto actions = std::make_shared<CredentialActions>(std::move(deps));
    // The parent, if given, owns the view; without one the caller does. Until the assignment
    // below, the anchor closures still find no widget.
    auto* view = new CredentialsView(std::move(vm), actions, parent, options.timers);
    *anchor = view;
    // What the view reads lives as long as the view.
    QObject::connect(view, &QObject::destroyed, [listStates, shared] {});
    // The view-model and the actions were given raw pointers to the list states. The empty slot
    // above owns the shared pointers and is released with the view's connections in ~QObject,
    // which runs after the view's own members are destroyed, so the list states last that long.
    return view;
}

}  // namespace kelvaro
