/*
 * Decides which entries the credential, folder and add menus offer, and runs the one that was
 * chosen. The entry methods test the injected ports, the access level and the item. The run
 * methods then dispatch to one coroutine per story, which fills a callback struct with dialogs and
 * toasts, hands it to the story port and awaits it. Those coroutines call their main ports without
 * testing them again, so run only an entry that the matching entry method has offered. The
 * callbacks hold copies of the ports they use and never the object itself.
 */
#include "gui/pages/credentials/credential_actions.h"

#include "foundation/async.h"
#include "foundation/exceptions/exceptions.h"
#include "gui/l10n/exception_translations.h"

namespace kelvaro {

namespace {

// Turns a toast port and a text into a callback without arguments. The text function is called
// when the callback fires, so the translation is looked up at that moment. Both are captured by
// value, as the story may fire the callback long after this call has returned. An empty port makes
// the callback do nothing.
std::function<void()> toast(const std::function<void(QString)>& show, TextFn text) {
    return [show, text] {
        if (show) show(text());
    };
}

// A refusal the program explains (a move refused offline): the screen's failure text, then why.
std::function<void(StoryFailure)> toastWithReason(const std::function<void(QString)>& show, TextFn withReason) {
    // The translated text must hold a place marker for the reason: with "Move failed: %1" and the
    // reason "offline", the toast reads "Move failed: offline". Without a marker, arg() has
    // nowhere to put the reason and it is lost.
    return [show, withReason](StoryFailure failure) {
        if (show) show(withReason().arg(errorText(failure.get())));
    };
}

// Only the explicit button forces the deletion: a dismissed dialog keeps the item.
QCoro::Task<bool> forceOnlyOnExplicitAnswer(std::function<QCoro::Task<std::optional<bool>>()> ask) {
    // Without a dialog to ask, the answer is no. The function is taken by value so that the
    // coroutine frame keeps it alive while the question is open.
    if (!ask) co_return false;
    auto question = ask();
    const std::optional<bool> answer = co_await std::move(question);
    // Three answers become two: true stays true, while false and none both give false.
    co_return answer.value_or(false);
}

// The picker dialog answers none when closed; the stories take a null folder for that.
QCoro::Task<FolderRowPtr> pickOrNull(
    std::function<QCoro::Task<std::optional<FolderRowPtr>>(std::vector<CredentialPtr>)> pick,
    CredentialElements elements) {
    // The picker is called untested: the move entries are offered only when pickFolder is set.
    auto ask = pick(std::move(elements));
    const std::optional<FolderRowPtr> chosen = co_await std::move(ask);
    // The shared pointer is copied out of the answer, so the caller holds the row in its own right
    // once this frame is gone.
    co_return chosen ? *chosen : nullptr;
}

}  // namespace

// Gives a function rather than a string, so a menu can ask for the text again, for instance after
// a language change.
TextFn credentialActionText(CredentialAction action) {
    switch (action) {
        case CredentialAction::edit:
            return [] { return qtTrId("credential_menu_edit"); };
        case CredentialAction::move:
            return [] { return qtTrId("credential_menu_move"); };
        case CredentialAction::select:
            return [] { return qtTrId("credential_menu_select"); };
        case CredentialAction::unselect:
            return [] { return qtTrId("credential_menu_unselect"); };
        case CredentialAction::share:
            return [] { return qtTrId("credential_menu_share"); };
        case CredentialAction::delete_:
            return [] { return qtTrId("credential_menu_delete"); };
    }
    // Reached only by a value outside the enum. The result is then an empty text function, so test
    // it before calling it.
    return {};
}

// Only "rename" has a text of its own. Move, share and delete use the translation ids of the
// credential menu, so rewording one of those changes both menus.
TextFn folderActionText(FolderAction action) {
    switch (action) {
        case FolderAction::rename:
            return [] { return qtTrId("folder_menu_rename"); };
        case FolderAction::move:
            return [] { return qtTrId("credential_menu_move"); };
        case FolderAction::share:
            return [] { return qtTrId("credential_menu_share"); };
        case FolderAction::delete_:
            return [] { return qtTrId("credential_menu_delete"); };
    }
    return {};
}

// Select and unselect take the check and close icons, which sets apart the two entries that share
// one place in the menu.
IconName credentialActionIcon(CredentialAction action) {
    switch (action) {
        case CredentialAction::edit:
            return IconName::edit;
        case CredentialAction::move:
            return IconName::folder;
        case CredentialAction::select:
            return IconName::check;
        case CredentialAction::unselect:
            return IconName::close;
        case CredentialAction::share:
            return IconName::users;
        case CredentialAction::delete_:
            return IconName::trash;
    }
    // An icon has to be returned even for a value outside the enum; the edit icon fills in.
    return IconName::edit;
}

// Rename takes the edit icon, and the other actions take the same icons as in the credential menu.
// Keep the two switches in step.
IconName folderActionIcon(FolderAction action) {
    switch (action) {
        case FolderAction::rename:
            return IconName::edit;
        case FolderAction::move:
            return IconName::folder;
        case FolderAction::share:
            return IconName::users;
        case FolderAction::delete_:
            return IconName::trash;
    }
    return IconName::edit;
}

// As with the menu texts above, the lookup is put off until the returned function is called.
TextFn addMenuEntryText(AddMenuEntry entry) {
    switch (entry) {
        case AddMenuEntry::account:
            return [] { return qtTrId("credentials_add_account"); };
        case AddMenuEntry::secureCode:
            return [] { return qtTrId("credentials_add_secure_code"); };
        case AddMenuEntry::folder:
            return [] { return qtTrId("credentials_add_folder"); };
        case AddMenuEntry::sharedFolder:
            return [] { return qtTrId("credentials_add_shared_folder"); };
        case AddMenuEntry::importCredentials:
            return [] { return qtTrId("credentials_import"); };
    }
    return {};
}

// The ports are moved in and kept for the life of the object. listStates is a plain pointer that
// is not owned here, so the states must outlive every running action.
CredentialActions::CredentialActions(Dependencies dependencies) : _d(std::move(dependencies)) {}

// The push order is the menu order: edit, move, select or unselect, share, delete. For example, a
// shared element at a level other than OwnerAccess gets neither share nor delete, whatever ports
// are set.
std::vector<CredentialAction> CredentialActions::credentialEntries(const CredentialElementState& element,
                                                                   AccessLevel level) const {
    std::vector<CredentialAction> entries;
    // The edit entry needs the page port and a yes for this kind of element. hasEditionScreen is
    // tested for being set before it is called.
    if (_d.pages.pushEdition && _d.pages.hasEditionScreen && _d.pages.hasEditionScreen(element.kind()))
        entries.push_back(CredentialAction::edit);
    // The level is not looked at here, unlike in folderEntries. The move callbacks have their own
    // reaction for missing write access.
    if (_d.stories.storyMoveCredential && _d.dialogs.pickFolder) entries.push_back(CredentialAction::move);
    // The selection mode needs its app bar, which the vault screen shows: offered with it.
    if (changesContent(level) && _d.listStates && _d.pages.selectionMode) {
        // One of the two is offered, never both, from the selection as it stands when the menu is
        // built.
        entries.push_back(isSelectedByKey(element, _d.listStates->selectedCredentials.valueNotifier.value())
                              ? CredentialAction::unselect
                              : CredentialAction::select);
    }
    // An element that is already shared is not offered sharing again, at any level.
    if (!element.isShared() && _d.stories.storyShareCredential) entries.push_back(CredentialAction::share);
    // The test is for equality: no level but OwnerAccess offers deletion.
    if (level == AccessLevel::OwnerAccess && _d.stories.storyDeleteCredential)
        entries.push_back(CredentialAction::delete_);
    return entries;
}

// Same scheme as credentialEntries, in the order rename, move, share, delete. Rename depends on
// its ports alone, move also on the level, and delete on OwnerAccess.
std::vector<FolderAction> CredentialActions::folderEntries(const FolderForDisplay& folder, AccessLevel level) const {
    std::vector<FolderAction> entries;
    if (_d.stories.storyRenameFolder && _d.dialogs.editText) entries.push_back(FolderAction::rename);
    if (changesContent(level) && _d.stories.storyMoveFolder && _d.dialogs.pickFolder)
        entries.push_back(FolderAction::move);
    // Whether this folder can be shared is left to the canShareFolder port. If that port is not
    // set, the entry is left out.
    if (_d.stories.storyShareFolder && _d.stories.canShareFolder && _d.stories.canShareFolder(folder))
        entries.push_back(FolderAction::share);
    if (level == AccessLevel::OwnerAccess && _d.stories.storyDeleteFolder) entries.push_back(FolderAction::delete_);
    return entries;
}

// The order is account, secure code, folder, shared folder, import. Each entry stands on its own
// ports, so the list may be empty.
std::vector<AddMenuEntry> CredentialActions::addEntries() const {
    std::vector<AddMenuEntry> entries;
    if (_d.pages.pushInternetAccountCreation) entries.push_back(AddMenuEntry::account);
    if (_d.pages.pushSecureCodeCreation) entries.push_back(AddMenuEntry::secureCode);
    if (_d.stories.storyCreateFolder && _d.dialogs.createFolder) entries.push_back(AddMenuEntry::folder);
    // Without the port, or when it gives no vault, the shared folder entry is left out.
    const auto vault = _d.currentVault ? _d.currentVault() : std::nullopt;
    // The two kinds of vault need different ports. A pro vault needs its story and the text
    // dialog, because _createSharedFolder asks for a name first; with the story alone the entry is
    // not offered. Any other vault needs only the personal story.
    const bool sharedFolder =
        vault && (vault->isPro ? bool(_d.stories.storyCreateProSharedVaultFolder && _d.dialogs.editText)
                               : bool(_d.stories.storyCreatePersoSharedVaultFolder));
    if (sharedFolder) entries.push_back(AddMenuEntry::sharedFolder);
    if (_d.pages.pushImportCredentials) entries.push_back(AddMenuEntry::importCredentials);
    return entries;
}

QCoro::Task<void> CredentialActions::runCredentialAction(CredentialAction action, CredentialPtr element) {
    // Keeps the object alive in the coroutine frame across the awaits below, even if the page
    // drops its last pointer meanwhile. It requires that a shared pointer already owns the object:
    // shared_from_this throws otherwise. The other coroutines of this class begin the same way.
    auto self = shared_from_this();
    switch (action) {
        case CredentialAction::edit:
            if (_d.pages.pushEdition) _d.pages.pushEdition(element);
            co_return;
        case CredentialAction::move: {
            auto run = _move(element);
            co_await std::move(run);
            co_return;
        }
        case CredentialAction::select:
            // The selection may have changed since the menu was built, so it is checked again and
            // an element already in it is not added twice.
            if (_d.listStates && !isSelectedByKey(*element, _d.listStates->selectedCredentials.valueNotifier.value()))
                _d.listStates->selectedCredentials.select(element);
            co_return;
        case CredentialAction::unselect:
            // Removal goes by key, like the check made for select, so the element passed in need
            // not be the very object that was selected.
            if (_d.listStates) unselectByKey(_d.listStates->selectedCredentials, *element);
            co_return;
        case CredentialAction::share: {
            auto run = _share(element);
            co_await std::move(run);
            co_return;
        }
        case CredentialAction::delete_: {
            auto run = _delete(element);
            co_await std::move(run);
            co_return;
        }
    }
}

QCoro::Task<void> CredentialActions::_move(CredentialPtr element) {
    auto self = shared_from_this();
    // Picks the wording of the three toasts below. A secure code that was moved shows
    // credential_moved_code; every other kind shows the account text.
    const bool code = element->kind() == CredentialKind::secureCode;
    MoveCredentialCallbacks cb;
    cb.onError = toast(_d.toasts.error, code ? TextFn([] { return qtTrId("credential_move_failed_code"); })
                                             : TextFn([] { return qtTrId("credential_move_failed_account"); }));
    cb.onSuccess = toast(_d.toasts.success, code ? TextFn([] { return qtTrId("credential_moved_code"); })
                                                 : TextFn([] { return qtTrId("credential_moved_account"); }));
    // A refusal for lack of write access is shown as information, not as an error.
    cb.onNoWriteAccess = toast(_d.toasts.info, [] { return qtTrId("credential_move_no_write_access"); });
    // Copies the picker into the callback and turns a closed dialog into a null folder.
    cb.pickFolder = [pick = _d.dialogs.pickFolder](CredentialElements elements) {
        return pickOrNull(pick, std::move(elements));
    };
    cb.onKnownError =
        toastWithReason(_d.toasts.error, code ? TextFn([] { return qtTrId("credential_move_failed_code_reason"); })
                                              : TextFn([] { return qtTrId("credential_move_failed_account_reason"); }));
    auto story = _d.stories.storyMoveCredential(element, std::move(cb));
    co_await std::move(story);
}

// The menu tests only the share story before offering this. The confirm and editText dialogs are
// called untested from the callbacks, so whoever sets storyShareCredential must set them as well.
QCoro::Task<void> CredentialActions::_share(CredentialPtr element) {
    auto self = shared_from_this();
    ShareCredentialCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("credential_share_failed"); });
    cb.onKnownError = toastWithReason(_d.toasts.error, [] { return qtTrId("credential_share_failed_reason"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("credential_shared"); });
    cb.confirm = [confirm = _d.dialogs.confirm]() {
        return confirm([] { return qtTrId("credential_share_confirm"); });
    };
    // The name handed over by the story is the text the field starts with; the user's answer goes
    // back to the story.
    cb.askDisplayName = [edit = _d.dialogs.editText](QString vaultName) {
        return edit([] { return qtTrId("credential_share_display_name"); }, std::move(vaultName));
    };
    auto story = _d.stories.storyShareCredential(element, std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> CredentialActions::_delete(CredentialPtr element) {
    auto self = shared_from_this();
    DeleteCredentialCallbacks cb;
    // This callback returns nothing and so cannot await the dialog. The task is detached instead,
    // and the story goes on without waiting for the user to close it.
    cb.onHasTotp = [inform = _d.dialogs.inform] {
        if (!inform) return;
        auto shown = inform([] { return qtTrId("credential_delete_forbidden_text"); },
                            [] { return qtTrId("credential_delete_forbidden_title"); });
        detach(std::move(shown), QStringLiteral("showInformationDialog"));
    };
    cb.confirm = [confirm = _d.dialogs.confirmDeletion]() {
        // No title of its own is passed here, unlike for a folder.
        return confirm([] { return qtTrId("credential_delete_confirm"); }, std::nullopt);
    };
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("credential_deleted"); });
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("credential_delete_failed"); });
    // Pending, refused and cancelled are outcomes apart from success and failure, so they get
    // warning toasts.
    cb.onPending = toast(_d.toasts.warning, [] { return qtTrId("connector_deletion_pending"); });
    cb.onDenied = toast(_d.toasts.warning, [] { return qtTrId("connector_deletion_refused"); });
    cb.onCancelled = toast(_d.toasts.warning, [] { return qtTrId("connector_deletion_cancelled"); });
    // Only the explicit button forces the deletion: a dismissed dialog keeps the item.
    cb.confirmForce = [ask = _d.dialogs.askForcedDeletion] { return forceOnlyOnExplicitAnswer(ask); };
    auto story = _d.stories.storyDeleteCredential(element, std::move(cb));
    co_await std::move(story);
}

// Pure dispatch: no port is tested here, so the action must be one that folderEntries gave for
// this folder. The row pointer is taken by value and lives until the awaited action ends.
QCoro::Task<void> CredentialActions::runFolderAction(FolderAction action, FolderRowPtr folder) {
    auto self = shared_from_this();
    switch (action) {
        case FolderAction::rename: {
            auto run = _renameFolder(folder);
            co_await std::move(run);
            co_return;
        }
        case FolderAction::move: {
            auto run = _moveFolder(folder);
            co_await std::move(run);
            co_return;
        }
        case FolderAction::share: {
            auto run = _shareFolder(folder);
            co_await std::move(run);
            co_return;
        }
        case FolderAction::delete_: {
            auto run = _deleteFolder(folder);
            co_await std::move(run);
            co_return;
        }
    }
}

QCoro::Task<void> CredentialActions::_renameFolder(FolderRowPtr folder) {
    auto self = shared_from_this();
    // The name is asked here, before the story starts, and the field opens with the current one.
    auto ask = _d.dialogs.editText([] { return qtTrId("folder_rename_label"); }, folder->name);
    const std::optional<QString> name = co_await std::move(ask);
    // A dismissed dialog or an unchanged name ends the action without a toast. The comparison is
    // exact: "Work" for "Work" stops here, while "work" goes on to the story.
    if (!name || *name == folder->name) co_return;
    FolderStoryCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("folder_rename_failed"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("folder_renamed"); });
    auto story = _d.stories.storyRenameFolder(folder->id, *name, std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> CredentialActions::_moveFolder(FolderRowPtr folder) {
    auto self = shared_from_this();
    MoveFolderCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("folder_move_failed"); });
    // Leaving a shared vault and lacking write access are refusals, shown as information; real
    // failures use the error toast.
    cb.onCannotLeaveSharedVault = toast(_d.toasts.info, [] { return qtTrId("folder_move_out_refused"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("folder_moved"); });
    cb.onNoWriteAccess = toast(_d.toasts.info, [] { return qtTrId("credential_move_no_write_access"); });
    cb.pickFolder = [pick = _d.dialogs.pickFolder](CredentialElements elements) {
        return pickOrNull(pick, std::move(elements));
    };
    cb.onKnownError = toastWithReason(_d.toasts.error, [] { return qtTrId("folder_move_failed_reason"); });
    auto story = _d.stories.storyMoveFolder(folder, std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> CredentialActions::_shareFolder(FolderRowPtr folder) {
    auto self = shared_from_this();
    ShareFolderCallbacks cb;
    // Written out because genericErrorText() takes the place of a text specific to this action.
    cb.onError = [show = _d.toasts.error] {
        if (show) show(genericErrorText());
    };
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("folder_shared"); });
    // Shows the reason alone, where the other actions set it inside a sentence of their own.
    cb.onKnownError = [show = _d.toasts.error](StoryFailure failure) {
        if (show) show(errorText(failure.get()));
    };
    // The name is copied into the callback and again into the text function, which may be called
    // later. The question therefore keeps the name the folder had when the action began.
    cb.confirm = [confirm = _d.dialogs.confirm, name = folder->name]() {
        return confirm([name] { return qtTrId("share_folder").arg(name); });
    };
    cb.askDisplayName = [edit = _d.dialogs.editText](QString vaultName) {
        return edit([] { return qtTrId("folder_share_display_name"); }, std::move(vaultName));
    };
    auto story = _d.stories.storyShareFolder(folder, std::move(cb));
    co_await std::move(story);
}

// Works like _delete with fewer outcomes: there is no pending, refused, cancelled or forced
// deletion for a folder, and the story takes the id instead of the row.
QCoro::Task<void> CredentialActions::_deleteFolder(FolderRowPtr folder) {
    auto self = shared_from_this();
    DeleteFolderCallbacks cb;
    cb.onHasTotp = [inform = _d.dialogs.inform] {
        if (!inform) return;
        auto shown = inform([] { return qtTrId("folder_delete_forbidden_text"); },
                            [] { return qtTrId("credential_delete_forbidden_title"); });
        detach(std::move(shown), QStringLiteral("showInformationDialog"));
    };
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("folder_delete_failed"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("folder_deleted"); });
    cb.confirm = [confirm = _d.dialogs.confirmDeletion]() {
        // The folder question carries both a text and a title.
        return confirm([] { return qtTrId("folder_delete_confirm_text"); },
                       TextFn([] { return qtTrId("folder_delete_confirm_title"); }));
    };
    auto story = _d.stories.storyDeleteFolder(folder->id, std::move(cb));
    co_await std::move(story);
}

// Entries that open a page test their port again and finish at once; the two folder entries are
// awaited until their story ends.
QCoro::Task<void> CredentialActions::runAddEntry(AddMenuEntry entry) {
    auto self = shared_from_this();
    switch (entry) {
        case AddMenuEntry::account:
            if (_d.pages.pushInternetAccountCreation) _d.pages.pushInternetAccountCreation();
            co_return;
        case AddMenuEntry::folder: {
            auto run = _createFolder();
            co_await std::move(run);
            co_return;
        }
        case AddMenuEntry::sharedFolder: {
            auto run = _createSharedFolder();
            co_await std::move(run);
            co_return;
        }
        case AddMenuEntry::importCredentials:
            if (_d.pages.pushImportCredentials) _d.pages.pushImportCredentials();
            co_return;
        case AddMenuEntry::secureCode:
            if (_d.pages.pushSecureCodeCreation) _d.pages.pushSecureCodeCreation();
            co_return;
    }
}

QCoro::Task<void> CredentialActions::_createFolder() {
    auto self = shared_from_this();
    // The count includes the root, so 1 means there is no other folder to choose as parent and the
    // dialog leaves the choice out. From 2 on, a parent can be picked. A missing port counts as no
    // choice.
    const bool withParent = _d.folderCount && _d.folderCount() > 1;
    auto ask = _d.dialogs.createFolder(withParent);
    const std::optional<FolderCreation> answer = co_await std::move(ask);
    if (!answer) co_return;
    FolderStoryCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("credentials_folder_creation_failed"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("credentials_folder_created"); });
    auto story = _d.stories.storyCreateFolder(answer->name, answer->parentID, std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> CredentialActions::_createSharedFolder() {
    auto self = shared_from_this();
    // The vault is read again because it may have changed since the menu was built. The local copy
    // then keeps the branch below steady while the dialog is open.
    const auto vault = _d.currentVault ? _d.currentVault() : std::nullopt;
    if (!vault) co_return;
    SharedFolderCreationCallbacks cb;
    cb.onError = [show = _d.toasts.error] {
        if (show) show(genericErrorText());
    };
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("credentials_shared_folder_created"); });
    cb.onKnownError = [show = _d.toasts.error](StoryFailure failure) {
        if (show) show(errorText(failure.get()));
    };
    if (vault->isPro) {
        // The name field starts empty, as there is no earlier name to offer.
        auto ask = _d.dialogs.editText([] { return qtTrId("credentials_pro_shared_folder_name"); }, QString());
        const std::optional<QString> name = co_await std::move(ask);
        // The user may have left the view while the dialog was open; the story is then dropped
        // without a toast. Without an isShown port the view counts as shown.
        if (!name || (_d.isShown && !_d.isShown())) co_return;
        auto story = _d.stories.storyCreateProSharedVaultFolder(*name, std::move(cb));
        co_await std::move(story);
    } else {
        // No name is asked in this branch, so the view is checked right before the story starts.
        if (_d.isShown && !_d.isShown()) co_return;
        auto story = _d.stories.storyCreatePersoSharedVaultFolder(std::move(cb));
        co_await std::move(story);
    }
}

}  // namespace kelvaro
