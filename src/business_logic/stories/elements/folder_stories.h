#pragma once
// Stories of the vault screen's folder menu, credential menu, folder picker and multiple
// selection: folders, moves, sharing, and deleting or moving several credentials at once. They
// route to the current vault's orchestrator, personal or pro, enforce who may put an element
// into a shared vault (its owners and editors) and take one out or delete it (its owners), and
// never throw.

#include "business_logic/business_state/selection/selected_credentials.h"
#include "business_logic/stories/story_scope.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class CredentialElementState;
class DeviceEnvironment;
class FolderForDisplay;

using CredentialElements = std::vector<std::shared_ptr<const CredentialElementState>>;
using CredentialSelectionState = SelectedCredentials<std::shared_ptr<const CredentialElementState>>;

// The folder picker, given the elements to move: the chosen folder, or none when closed.
using FolderPicker = std::function<QCoro::Task<std::shared_ptr<const FolderForDisplay>>(CredentialElements)>;
// Asked with the current vault's name: the name shown to the shared vault's recipients, or none.
using DisplayNameRequest = std::function<QCoro::Task<std::optional<QString>>(QString proposal)>;

// --- folders ---

struct FolderCallbacks {
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<void> storyCreateFolder(std::shared_ptr<DeviceEnvironment> environment, QString name, QString parentId,
                                    FolderCallbacks cb);
// The root folder of a shared vault renames the shared vault.
QCoro::Task<void> storyRenameFolder(std::shared_ptr<DeviceEnvironment> environment, QString folderId, QString name,
                                    FolderCallbacks cb);

struct DeleteFolderCallbacks {
    // The folder or a sub-folder holds an account with a one-time-password secret.
    std::function<void()> onHasTotp;
    std::function<void()> onError;
    std::function<void()> onSuccess;
    std::function<QCoro::Task<bool>()> confirm;
};
QCoro::Task<void> storyDeleteFolder(std::shared_ptr<DeviceEnvironment> environment, QString folderId,
                                    DeleteFolderCallbacks cb);

struct MoveFolderCallbacks {
    // A failure that is not one of the program's own exceptions (or any, without onKnownError).
    std::function<void()> onError;
    // The folder lies in a shared vault the user does not own, and the target is outside it.
    std::function<void()> onCannotLeaveSharedVault;
    std::function<void()> onSuccess;
    // The target lies in a shared vault where the user may not add anything.
    std::function<void()> onNoWriteAccess;
    FolderPicker pickFolder;
    // One of the program's own exceptions (a move refused offline), whose text the screen shows.
    std::function<void(StoryFailure failure)> onKnownError = {};
};
QCoro::Task<void> storyMoveFolder(std::shared_ptr<DeviceEnvironment> environment,
                                  std::shared_ptr<const FolderForDisplay> folder, MoveFolderCallbacks cb);

struct ShareFolderCallbacks {
    // A failure that is not one of the program's own exceptions.
    std::function<void()> onError;
    std::function<void()> onSuccess;
    // One of the program's own exceptions, whose text the screen shows.
    std::function<void(StoryFailure failure)> onKnownError = {};
    std::function<QCoro::Task<bool>()> confirm;
    // Personal vaults only.
    DisplayNameRequest askDisplayName;
};
QCoro::Task<void> storyShareFolder(std::shared_ptr<DeviceEnvironment> environment,
                                   std::shared_ptr<const FolderForDisplay> folder, ShareFolderCallbacks cb);

// Whether the folder menu offers sharing: never inside a shared vault, nor for a folder that
// holds a shared element.
bool useCanShareFolder(const DeviceEnvironment& environment, const FolderForDisplay& folder);

// --- one credential (internet account, secure code, connector account) ---

struct MoveCredentialCallbacks {
    // A failure that is not one of the program's own exceptions (or any, without onKnownError).
    std::function<void()> onError;
    std::function<void()> onSuccess;
    std::function<void()> onNoWriteAccess;
    FolderPicker pickFolder;
    // One of the program's own exceptions (a move refused offline), whose text the screen shows.
    std::function<void(StoryFailure failure)> onKnownError = {};
};
QCoro::Task<void> storyMoveCredential(std::shared_ptr<DeviceEnvironment> environment,
                                      std::shared_ptr<const CredentialElementState> element,
                                      MoveCredentialCallbacks cb);

struct ShareCredentialCallbacks {
    // A failure that is not one of the program's own exceptions (or any, without onKnownError).
    std::function<void()> onError;
    std::function<void()> onSuccess;
    std::function<QCoro::Task<bool>()> confirm;
    // Personal vaults only.
    DisplayNameRequest askDisplayName;
    // One of the program's own exceptions (sharing refused offline), whose text the screen shows.
    std::function<void(StoryFailure failure)> onKnownError = {};
};
QCoro::Task<void> storyShareCredential(std::shared_ptr<DeviceEnvironment> environment,
                                       std::shared_ptr<const CredentialElementState> element,
                                       ShareCredentialCallbacks cb);

// The ids of the folders the picker must not offer for moving these elements.
QSet<QString> useUnusableFoldersForPicker(const DeviceEnvironment& environment, const CredentialElements& elements);

// --- multiple selection ---

// The elements whose deletion failed, in selection order, with their failure.
using DeletionFailures = std::vector<std::pair<std::shared_ptr<const CredentialElementState>, StoryFailure>>;

struct DeleteSelectedCallbacks {
    // Every deletion tried failed (the selection stays), or the story itself failed.
    std::function<void()> onError;
    // Some deletions failed, the others were made.
    std::function<void(DeletionFailures failures)> onPartialFailure;
    std::function<QCoro::Task<bool>()> confirm;
    std::function<void()> onHasTotp;
    // Once for each selected element the user does not own (it stays).
    std::function<void()> onNotAllowed;
};
// Leaves selection mode when done; no success callback.
QCoro::Task<void> storyDeleteSelected(std::shared_ptr<DeviceEnvironment> environment,
                                      std::shared_ptr<CredentialSelectionState> selection, DeleteSelectedCallbacks cb);

struct MoveSelectedCallbacks {
    // The target is forbidden, every move tried failed (the selection stays), or the story
    // itself failed.
    std::function<void()> onError;
    std::function<void()> onSuccess;
    FolderPicker pickFolder;
};
QCoro::Task<void> storyMoveSelected(std::shared_ptr<DeviceEnvironment> environment,
                                    std::shared_ptr<CredentialSelectionState> selection, MoveSelectedCallbacks cb);

}  // namespace kelvaro
