/*
 * Binds the view models' dependencies to one device environment and one window. The view models
 * call plain functions and know neither of the two. The functions that start stories hold the
 * environment strongly, so it outlives a page that closes while they are kept; the lookups hold it
 * weakly and have an answer for when it is gone.
 */
#include "gui/pages/secure_code/secure_code_wiring.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/account_tile/account_tile_wiring.h"

namespace kelvaro {

SecureCodeScreenDependencies secureCodeScreenDependencies(std::shared_ptr<DeviceEnvironment> environment,
                                                          WindowServices window,
                                                          std::function<void()> backToVaultScreen) {
    const auto env = std::move(environment);
    std::weak_ptr<DeviceEnvironment> weak = env;
    SecureCodeScreenDependencies d;
    d.storyAddSecureCode = [env](NewSecureCode values, AddElementCallbacks cb) {
        return storyAddSecureCode(env, std::move(values), std::move(cb));
    };
    d.storyEditSecureCode = [env](QString id, SecureCodeValues values, EditElementCallbacks cb) {
        return storyEditSecureCode(env, std::move(id), std::move(values), std::move(cb));
    };
    // A null result, for a code or an environment that is gone, gives the edition page an empty
    // form.
    d.secureCode = [weak](const QString& id) -> std::shared_ptr<const SecureCodeState> {
        auto e = weak.lock();
        return e ? e->vaultListStates->useSecureCode(id, nullptr) : nullptr;
    };
    // The root counts as one entry: a list of 1 means no other folder and gives false, a list of 2
    // gives true.
    d.hasFolders = [weak] {
        auto e = weak.lock();
        return e && e->folderTreeStates->flatFolderListState.value().size() > 1;
    };
    // Each function captures its own copy of the window services, so none depends on the caller's
    // argument staying alive.
    d.successToast = [window](QString text) { window.toasts().success(text); };
    d.errorToast = [window](QString text) { window.toasts().error(text); };
    d.backToVaultScreen = std::move(backToVaultScreen);
    return d;
}

SecureCodeTileDependencies secureCodeTileDependencies(std::shared_ptr<DeviceEnvironment> environment,
                                                      WindowServices window, ElementStoryServices services,
                                                      std::function<AccessLevel(const QString&)> accessLevel) {
    SecureCodeTileDependencies d;
    d.accessLevel = std::move(accessLevel);
    d.copy = [env = std::move(environment), services](std::optional<QString> text, bool isSensitive,
                                                      PlainCallbacks cb) {
        return storyCopyToClipboard(env, services, std::move(text), isSensitive, std::move(cb));
    };
    d.showNote = [window](QString note) {
        // The dialog is created only once there is a navigator to take it; without one the note is
        // not shown.
        if (auto* navigator = window.navigator()) navigator->dialogs().show(new NoteDialog(std::move(note)));
    };
    d.infoToast = [window](QString text) { window.toasts().info(text); };
    d.errorToast = [window](QString text) { window.toasts().error(text); };
    return d;
}

}  // namespace kelvaro
