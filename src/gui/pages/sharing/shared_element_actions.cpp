/*
 * Decides which menu entries a shared credential or folder offers at a given access level, and
 * runs the one chosen. The entry functions build the menu, the small switch functions give each
 * action its text and icon, and the two run functions pass the action to a private coroutine. Such
 * a coroutine asks the user if needed, fills a set of callbacks with toasts and dialogs, and
 * awaits the matching story, which does the work and reports through them. The callbacks capture
 * copies of the dialogs and toasts, not the object itself.
 */
#include "gui/pages/sharing/shared_element_actions.h"

#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "foundation/async.h"
#include "gui/l10n/exception_translations.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// Turns a toast function and a text into a callback without arguments. The text is looked up when
// the toast appears, so it is in the language of that moment, and a missing toast function is
// skipped.
std::function<void()> toast(const std::function<void(QString)>& show, TextFn text) {
    return [show, text] {
        if (show) show(text());
    };
}

// The picker answers a folder row, none when closed; the stories take the folder's id.
QCoro::Task<std::optional<QString>> pickFolderId(
    std::function<QCoro::Task<std::optional<FolderRowPtr>>(std::vector<CredentialPtr>)> pick, CredentialPtr element) {
    // No picker gives the same answer as a closed one: no folder.
    if (!pick) co_return std::nullopt;
    auto ask = pick({std::move(element)});
    const std::optional<FolderRowPtr> chosen = co_await std::move(ask);
    // Two ways to have no folder: no answer at all, or an answer holding a null row.
    if (!chosen || !*chosen) co_return std::nullopt;
    co_return (*chosen)->id;
}

// Without a dialog the answer is no, so a deletion is not confirmed unless the user could be
// asked.
QCoro::Task<bool> confirmDeletion(std::function<QCoro::Task<bool>(TextFn, std::optional<TextFn>)> confirm,
                                  TextFn message, TextFn title) {
    if (!confirm) co_return false;
    auto ask = confirm(std::move(message), std::move(title));
    co_return co_await std::move(ask);
}

}  // namespace

// The enum value is the index into the table, so the names must stand in the order in which the
// enum declares its values, with an entry for each. A new action inserted in the middle of the
// enum needs its name at the same place here.
QString sharedCredentialActionName(SharedCredentialAction action) {
    static const char* const names[] = {"edit", "move", "select", "unselect", "unshare", "leave", "delete"};
    return QStringLiteral("SharedCredentialAction.") + QLatin1String(names[int(action)]);
}

// The same rule holds here: table and enum must keep the same order and length.
QString sharedFolderActionName(SharedFolderAction action) {
    static const char* const names[] = {"rename", "move", "leave", "delete"};
    return QStringLiteral("SharedFolderAction.") + QLatin1String(names[int(action)]);
}

// Gives a text function instead of a finished string, so a menu can look the text up again after a
// language change. The switch covers the listed actions; the empty function after it is left for a
// value outside them, and calling that one would throw.
TextFn sharedCredentialActionText(SharedCredentialAction action) {
    switch (action) {
        case SharedCredentialAction::edit:
            return TextFn([] { return qtTrId("credential_menu_edit"); });
        case SharedCredentialAction::move:
            return TextFn([] { return qtTrId("credential_menu_move"); });
        case SharedCredentialAction::select:
            return TextFn([] { return qtTrId("credential_menu_select"); });
        case SharedCredentialAction::unselect:
            return TextFn([] { return qtTrId("credential_menu_unselect"); });
        case SharedCredentialAction::unshare:
            return TextFn([] { return qtTrId("shared_credential_unshare"); });
        case SharedCredentialAction::leave:
            return TextFn([] { return qtTrId("shared_credential_leave"); });
        case SharedCredentialAction::delete_:
            return TextFn([] { return qtTrId("credential_menu_delete"); });
    }
    return {};
}

// Move and delete use the credential menu's texts, so changing those translations changes both
// menus; rename and leave have texts of their own.
TextFn sharedFolderActionText(SharedFolderAction action) {
    switch (action) {
        case SharedFolderAction::rename:
            return TextFn([] { return qtTrId("folder_menu_rename"); });
        case SharedFolderAction::move:
            return TextFn([] { return qtTrId("credential_menu_move"); });
        case SharedFolderAction::leave:
            return TextFn([] { return qtTrId("shared_folder_leave"); });
        case SharedFolderAction::delete_:
            return TextFn([] { return qtTrId("credential_menu_delete"); });
    }
    return {};
}

// Shares its pictures with the folder version below: move is a folder, leave a logout sign, delete
// a bin. The pen after the switch is the fallback for a value outside the listed ones.
IconName sharedCredentialActionIcon(SharedCredentialAction action) {
    switch (action) {
        case SharedCredentialAction::edit:
            return IconName::edit;
        case SharedCredentialAction::move:
            return IconName::folder;
        case SharedCredentialAction::select:
            return IconName::check;
        case SharedCredentialAction::unselect:
            return IconName::close;
        case SharedCredentialAction::unshare:
            return IconName::users;
        case SharedCredentialAction::leave:
            return IconName::logout;
        case SharedCredentialAction::delete_:
            return IconName::trash;
    }
    return IconName::edit;
}

// Rename takes the pen that stands for edit on a credential.
IconName sharedFolderActionIcon(SharedFolderAction action) {
    switch (action) {
        case SharedFolderAction::rename:
            return IconName::edit;
        case SharedFolderAction::move:
            return IconName::folder;
        case SharedFolderAction::leave:
            return IconName::logout;
        case SharedFolderAction::delete_:
            return IconName::trash;
    }
    return IconName::edit;
}

// Leave and delete count as destructive; unshare does not, although its own question is asked in
// the "danger" style.
bool isDestructive(SharedCredentialAction action) {
    return action == SharedCredentialAction::leave || action == SharedCredentialAction::delete_;
}

// Same rule as for credentials, so rename and move are the plain ones.
bool isDestructive(SharedFolderAction action) {
    return action == SharedFolderAction::leave || action == SharedFolderAction::delete_;
}

SharedElementActions::SharedElementActions(Dependencies dependencies) : _d(std::move(dependencies)) {}

// The order of the pushes is the order of the menu. An owner with an edition screen and an
// unselected credential gets edit, move, select, unshare, delete; a level that may not change
// content gets move, select, leave.
std::vector<SharedCredentialAction> SharedElementActions::credentialEntries(const CredentialElementState& element,
                                                                            AccessLevel level) const {
    std::vector<SharedCredentialAction> entries;
    const bool owner = level == AccessLevel::OwnerAccess;
    // Edit needs all of these: a level that changes content, a way to open the screen, and a
    // screen for this kind of element. A missing function hides the entry instead of failing.
    if (changesContent(level) && _d.pushEdition && _d.hasEditionScreen && _d.hasEditionScreen(element.kind()))
        entries.push_back(SharedCredentialAction::edit);
    entries.push_back(SharedCredentialAction::move);
    // Without list states there is no selection to join, so neither entry appears. Otherwise
    // exactly one does, chosen by the selection at the time the menu is built.
    if (_d.listStates) {
        entries.push_back(isSelectedByKey(element, _d.listStates->selectedCredentials.valueNotifier.value())
                              ? SharedCredentialAction::unselect
                              : SharedCredentialAction::select);
    }
    if (owner) entries.push_back(SharedCredentialAction::unshare);
    // Exactly one of the two closes the menu: an owner is offered deletion, anyone else leaving.
    entries.push_back(owner ? SharedCredentialAction::delete_ : SharedCredentialAction::leave);
    return entries;
}

// An owner gets move, rename, delete; any other level gets move, leave. There is no selection
// entry for a folder.
std::vector<SharedFolderAction> SharedElementActions::folderEntries(AccessLevel level) const {
    const bool owner = level == AccessLevel::OwnerAccess;
    std::vector<SharedFolderAction> entries{SharedFolderAction::move};
    if (owner) entries.push_back(SharedFolderAction::rename);
    entries.push_back(owner ? SharedFolderAction::delete_ : SharedFolderAction::leave);
    return entries;
}

// Runs one entry to its end: the task completes only when the dialog and the story behind the
// action are done. It does not check the access level again, so callers should pass only actions
// that credentialEntries offered.
QCoro::Task<void> SharedElementActions::runCredentialAction(SharedCredentialAction action, CredentialPtr element) {
    // Keeps the object alive while the coroutine is suspended, even if its owner lets go of it
    // during a dialog. It requires that the object is held by a shared_ptr; otherwise
    // shared_from_this throws.
    auto self = shared_from_this();
    switch (action) {
        // The exception is thrown inside the coroutine, so it reaches the code that awaits the
        // task.
        case SharedCredentialAction::edit:
            // The menu is never offered on a folder; a request for one is a caller's fault.
            if (element && element->kind() == CredentialKind::folder)
                throw std::logic_error(qtTrId("shared_credential_edit_folder").toStdString());
            if (_d.pushEdition) _d.pushEdition(element);
            co_return;
        case SharedCredentialAction::move: {
            auto run = _moveCredential(element);
            co_await std::move(run);
            co_return;
        }
        // An element already in the selection is left alone, so asking twice does not add it
        // twice.
        case SharedCredentialAction::select:
            if (_d.listStates && !isSelectedByKey(*element, _d.listStates->selectedCredentials.valueNotifier.value()))
                _d.listStates->selectedCredentials.select(element);
            co_return;
        case SharedCredentialAction::unselect:
            if (_d.listStates) unselectByKey(_d.listStates->selectedCredentials, *element);
            co_return;
        case SharedCredentialAction::unshare: {
            auto run = _unshare(element);
            co_await std::move(run);
            co_return;
        }
        case SharedCredentialAction::leave: {
            auto run = _leaveCredential(element);
            co_await std::move(run);
            co_return;
        }
        case SharedCredentialAction::delete_: {
            auto run = _deleteCredential(element);
            co_await std::move(run);
            co_return;
        }
    }
}

// The folder counterpart of runCredentialAction, with the same hold on the object. The level is
// not checked here either; folderEntries is what limits the choice.
QCoro::Task<void> SharedElementActions::runFolderAction(SharedFolderAction action, FolderRowPtr folder) {
    auto self = shared_from_this();
    switch (action) {
        case SharedFolderAction::rename: {
            auto run = _rename(folder);
            co_await std::move(run);
            co_return;
        }
        case SharedFolderAction::move: {
            auto run = _moveFolder(folder);
            co_await std::move(run);
            co_return;
        }
        case SharedFolderAction::leave: {
            auto run = _leaveFolder(folder);
            co_await std::move(run);
            co_return;
        }
        case SharedFolderAction::delete_: {
            auto run = _deleteFolder(folder);
            co_await std::move(run);
            co_return;
        }
    }
}

// Asks nothing itself: the story receives the folder picker as a callback and calls it when it
// needs the target.
QCoro::Task<void> SharedElementActions::_moveCredential(CredentialPtr element) {
    auto self = shared_from_this();
    // Secure codes have their own wording; every other kind uses the account texts.
    const bool code = element->kind() == CredentialKind::secureCode;
    SharedVaultStories::MoveCallbacks cb;
    cb.onError = toast(_d.toasts.error, code ? TextFn([] { return qtTrId("credential_move_failed_code"); })
                                             : TextFn([] { return qtTrId("credential_move_failed_account"); }));
    cb.onSuccess = toast(_d.toasts.success, code ? TextFn([] { return qtTrId("credential_moved_code"); })
                                                 : TextFn([] { return qtTrId("credential_moved_account"); }));
    // The picker and the element are copied into the callback, which passes them on to
    // pickFolderId by value, so that coroutine does not depend on the callback staying alive.
    cb.pickFolder = [pick = _d.dialogs.pickFolder, element] { return pickFolderId(pick, element); };
    auto story = _d.stories->storyMoveSharedCredential(element, std::move(cb));
    co_await std::move(story);
}

// Asks first, then starts the story. With no way to ask, or when the user cancels, nothing is
// unshared and no toast appears.
QCoro::Task<void> SharedElementActions::_unshare(CredentialPtr element) {
    auto self = shared_from_this();
    if (!_d.ask) co_return;
    auto ask = _d.ask({TextFn([] { return qtTrId("shared_credential_unshare_title"); }),
                       TextFn([] { return qtTrId("shared_credential_deleted_for_all"); }),
                       TextFn([] { return qtTrId("sharing_cancel"); }), TextFn([] { return qtTrId("sharing_ok"); }),
                       "danger"});
    if (!co_await std::move(ask)) co_return;
    SharedVaultStories::OwnExceptionCallbacks cb;
    const auto error = _d.toasts.error;
    cb.onError = [error] {
        if (error) error(genericErrorText());
    };
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("shared_credential_unshared"); });
    // A known failure carries a reason, which is translated and placed inside the message;
    // anything else ends in onError with the generic text.
    cb.onKnownError = [error](StoryFailure failure) {
        if (error) error(qtTrId("unshare_element_error").arg(errorText(failure.get())));
    };
    auto story = _d.stories->storyUnshareCredential(element, std::move(cb));
    co_await std::move(story);
}

// Works like _unshare but its question has no title, and failures are not told apart: a single
// text covers them all.
QCoro::Task<void> SharedElementActions::_leaveCredential(CredentialPtr element) {
    auto self = shared_from_this();
    if (!_d.ask) co_return;
    auto ask = _d.ask({std::nullopt, TextFn([] { return qtTrId("shared_credential_leave_message"); }),
                       TextFn([] { return qtTrId("sharing_cancel"); }), TextFn([] { return qtTrId("sharing_ok"); }),
                       "danger"});
    if (!co_await std::move(ask)) co_return;
    SharedVaultStories::PlainCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("shared_credential_leave_failed"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("shared_credential_left"); });
    auto story = _d.stories->storyLeaveSharedCredential(element, std::move(cb));
    co_await std::move(story);
}

// Unlike leaving, the question is not asked here. The story gets it as the confirm callback, next
// to the notice for a deletion that is forbidden, and decides which of them is used.
QCoro::Task<void> SharedElementActions::_deleteCredential(CredentialPtr element) {
    auto self = shared_from_this();
    SharedVaultStories::DeleteCallbacks cb;
    const auto error = _d.toasts.error;
    // The callback returns nothing and so cannot wait for the dialog; the notice is detached and
    // runs on its own.
    cb.onOneTimePassword = [inform = _d.dialogs.inform] {
        if (inform)
            detach(inform(TextFn([] { return qtTrId("credential_delete_forbidden_text"); }),
                          TextFn([] { return qtTrId("credential_delete_forbidden_title"); })),
                   QStringLiteral("sharedCredentialDeletionForbidden"));
    };
    // The confirmation is a task the story can await, and false stands for both a refusal and a
    // missing dialog.
    cb.confirm = [confirm = _d.dialogs.confirmDeletion] {
        return confirmDeletion(confirm, TextFn([] { return qtTrId("shared_credential_deleted_for_all"); }),
                               TextFn([] { return qtTrId("shared_credential_delete_title"); }));
    };
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("shared_credential_deleted"); });
    // The reason of a known failure goes into the message, as in _unshare, while onError below
    // shows the generic text.
    cb.onKnownError = [error](StoryFailure failure) {
        if (error) error(qtTrId("shared_credential_delete_error").arg(errorText(failure.get())));
    };
    cb.onError = [error] {
        if (error) error(genericErrorText());
    };
    auto story = _d.stories->storyDeleteSharedCredential(element, std::move(cb));
    co_await std::move(story);
}

// The dialog opens with the current name, so closing it and accepting it unchanged must both lead
// to nothing.
QCoro::Task<void> SharedElementActions::_rename(FolderRowPtr folder) {
    auto self = shared_from_this();
    if (!_d.dialogs.editText) co_return;
    auto edit = _d.dialogs.editText(TextFn([] { return qtTrId("folder_rename_label"); }), folder->name);
    const std::optional<QString> name = co_await std::move(edit);
    // The comparison is exact: turning "Work" into "work" counts as a new name and starts the
    // story, while "Work" again ends here without a toast.
    if (!name || *name == folder->name) co_return;
    SharedVaultStories::PlainCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("shared_folder_rename_failed"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("shared_folder_renamed"); });
    auto story = _d.stories->storyRenameSharedVault(folder->id, *name, std::move(cb));
    co_await std::move(story);
}

// Mirrors _moveCredential, but the story takes the folder's id, and one pair of texts is enough.
QCoro::Task<void> SharedElementActions::_moveFolder(FolderRowPtr folder) {
    auto self = shared_from_this();
    SharedVaultStories::MoveCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("shared_folder_move_failed"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("shared_folder_moved"); });
    // The picker takes credentials; the folder row is passed as one, in a list of its own.
    cb.pickFolder = [pick = _d.dialogs.pickFolder, folder] { return pickFolderId(pick, folder); };
    auto story = _d.stories->storyMoveSharedVault(folder->id, std::move(cb));
    co_await std::move(story);
}

// The question has a title and a confirm button of its own, unlike the one for a single
// credential. Without a yes the story is not started.
QCoro::Task<void> SharedElementActions::_leaveFolder(FolderRowPtr folder) {
    auto self = shared_from_this();
    if (!_d.ask) co_return;
    auto ask = _d.ask({TextFn([] { return qtTrId("shared_vault_leave_title"); }),
                       TextFn([] { return qtTrId("shared_vault_leave_message"); }),
                       TextFn([] { return qtTrId("sharing_cancel"); }),
                       TextFn([] { return qtTrId("shared_vault_leave_button"); }), "danger"});
    if (!co_await std::move(ask)) co_return;
    SharedVaultStories::PlainCallbacks cb;
    cb.onError = toast(_d.toasts.error, [] { return qtTrId("shared_vault_leave_failed"); });
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("shared_vault_left"); });
    auto story = _d.stories->storyLeaveSharedVault(folder->id, std::move(cb));
    co_await std::move(story);
}

// Follows _deleteCredential: the story decides whether to confirm or to show the forbidden notice,
// and only the id of the folder is handed over.
QCoro::Task<void> SharedElementActions::_deleteFolder(FolderRowPtr folder) {
    auto self = shared_from_this();
    SharedVaultStories::DeleteFolderCallbacks cb;
    const auto error = _d.toasts.error;
    // The notice has its own text but borrows the title of the credential one. It is detached for
    // the same reason: this callback cannot wait.
    cb.onOneTimePassword = [inform = _d.dialogs.inform] {
        if (inform)
            detach(inform(TextFn([] { return qtTrId("shared_folder_delete_forbidden_text"); }),
                          TextFn([] { return qtTrId("credential_delete_forbidden_title"); })),
                   QStringLiteral("sharedFolderDeletionForbidden"));
    };
    // The dialog function is copied, so the callback works without the object.
    cb.confirm = [confirm = _d.dialogs.confirmDeletion] {
        return confirmDeletion(confirm, TextFn([] { return qtTrId("shared_folder_delete_message"); }),
                               TextFn([] { return qtTrId("shared_folder_delete_title"); }));
    };
    cb.onSuccess = toast(_d.toasts.success, [] { return qtTrId("shared_folder_deleted"); });
    // Placed beside onError so that a failure with a known reason names it, and any other shows
    // the generic text.
    cb.onKnownError = [error](StoryFailure failure) {
        if (error) error(qtTrId("folder_tile_delete_shared_folder_error").arg(errorText(failure.get())));
    };
    cb.onError = [error] {
        if (error) error(genericErrorText());
    };
    auto story = _d.stories->storyDeleteSharedFolder(folder->id, std::move(cb));
    co_await std::move(story);
}

}  // namespace kelvaro
