#pragma once
// What the credential list reaches outside itself: the pages it pushes (account forms, the
// expanded tile contents), the folder, move and share stories, the dialogs it asks and the
// toasts it shows. Each is a function; one left empty stands for something this build does
// not have, and the entry that would reach it is not offered.

#include "business_logic/business_state/element_states/credential_elements.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/folder_stories.h"
#include "business_logic/stories/story_scope.h"
#include "gui/l10n/retranslate.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace kelvaro {

// The folder creation dialog's answer (common_dialogs.h).
struct FolderCreation;

using CredentialPtr = std::shared_ptr<const CredentialElementState>;
using FolderRowPtr = std::shared_ptr<const FolderForDisplay>;

// --- folder, move and share stories ---
// The stories' own callbacks (folder_stories.h); creating and renaming take FolderCallbacks.
using FolderStoryCallbacks = FolderCallbacks;
struct SharedFolderCreationCallbacks {
    std::function<void()> onError;
    std::function<void()> onSuccess;
    std::function<void(StoryFailure)> onKnownError;
};

struct CredentialStoryPorts {
    std::function<QCoro::Task<void>(QString name, QString parentId, FolderStoryCallbacks)> storyCreateFolder;
    std::function<QCoro::Task<void>(QString id, QString name, FolderStoryCallbacks)> storyRenameFolder;
    std::function<QCoro::Task<void>(QString id, DeleteFolderCallbacks)> storyDeleteFolder;
    std::function<QCoro::Task<void>(FolderRowPtr, MoveFolderCallbacks)> storyMoveFolder;
    std::function<QCoro::Task<void>(FolderRowPtr, ShareFolderCallbacks)> storyShareFolder;
    std::function<QCoro::Task<void>(CredentialPtr, MoveCredentialCallbacks)> storyMoveCredential;
    std::function<QCoro::Task<void>(CredentialPtr, ShareCredentialCallbacks)> storyShareCredential;
    std::function<QCoro::Task<void>(CredentialPtr, DeleteCredentialCallbacks)> storyDeleteCredential;
    std::function<QCoro::Task<void>(QString name, SharedFolderCreationCallbacks)> storyCreateProSharedVaultFolder;
    // The personal story with its form (name of the folder, display name); none ends it.
    std::function<QCoro::Task<void>(SharedFolderCreationCallbacks)> storyCreatePersoSharedVaultFolder;
    // Whether the folder may be shared; empty: sharing folders is not offered.
    std::function<bool(const FolderForDisplay&)> canShareFolder;
    // The folders that the elements must not be moved into; empty: none.
    std::function<QSet<QString>(const std::vector<CredentialPtr>&)> unusableFoldersForPicker;
};

// --- pages of other screens ---
struct CredentialPagePorts {
    std::function<void()> pushInternetAccountCreation;
    // The creation page of a secure code; none: the add menu does not offer it.
    std::function<void()> pushSecureCodeCreation;
    // The import page; none: the add menu does not offer it.
    std::function<void()> pushImportCredentials;
    // The edition page of the element's kind; none for a kind that has none here.
    std::function<bool(CredentialKind)> hasEditionScreen;
    std::function<void(CredentialPtr)> pushEdition;
    // The vault screen shows the multiple selection's app bar: "Select" is offered.
    bool selectionMode = false;
    // The accesses page of a shared folder or of a credential shared alone (its name, none for a
    // folder), and whether it opens in the current vault; none: no accesses button.
    std::function<void(QString elementId, std::optional<QString> elementName)> openAccesses;
    std::function<bool()> accessesOffered;
    // The content of an expanded tile, by kind; none: the tile shows its header alone.
    std::function<QWidget*(const CredentialElementState&, QWidget* parent)> internetAccountContent;
    std::function<QWidget*(const CredentialElementState&, QWidget* parent)> secureCodeContent;
    std::function<QWidget*(const CredentialElementState&, QWidget* parent)> connectorAccountContent;
};

// --- dialogs and toasts ---
struct CredentialDialogs {
    // "CANCEL" / "OK".
    std::function<QCoro::Task<bool>(TextFn message)> confirm;
    std::function<QCoro::Task<bool>(TextFn message, std::optional<TextFn> title)> confirmDeletion;
    std::function<QCoro::Task<std::optional<QString>>(TextFn label, QString initialValue)> editText;
    std::function<QCoro::Task<void>(TextFn message, TextFn title)> inform;
    // The partner could not delete a connector account: true to force the deletion from the
    // vault, false to keep it, none when the dialog was dismissed.
    std::function<QCoro::Task<std::optional<bool>>()> askForcedDeletion;
    // The elements to place (none to choose any folder).
    std::function<QCoro::Task<std::optional<FolderRowPtr>>(std::vector<CredentialPtr>)> pickFolder;
    // Name and parent; asks for the parent only when told to.
    std::function<QCoro::Task<std::optional<FolderCreation>>(bool withParent)> createFolder;
};

struct CredentialToasts {
    std::function<void(QString)> error;
    std::function<void(QString)> success;
    std::function<void(QString)> info;
    std::function<void(QString)> warning;
};

}  // namespace kelvaro
