#pragma once
// The menus of the credential list and what their entries run: the credential menu, the folder
// menu and the add menu. Which entries show depends on the user's access level, on the element
// and on what this build can reach (an entry whose page or story is missing is not offered).
// Every entry runs a story with the screen's reactions: dialogs and toasts.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "gui/controls/icons.h"
#include "gui/pages/credentials/credentials_ports.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class SharedElementActions;

enum class CredentialAction { edit, move, select, unselect, share, delete_ };
enum class FolderAction { rename, move, share, delete_ };
enum class AddMenuEntry { account, secureCode, folder, sharedFolder, importCredentials };

TextFn credentialActionText(CredentialAction action);
TextFn folderActionText(FolderAction action);
TextFn addMenuEntryText(AddMenuEntry entry);
// The icons of the row menus' entries: every row menu of the program shows one per entry.
IconName credentialActionIcon(CredentialAction action);
IconName folderActionIcon(FolderAction action);

class CredentialActions : public std::enable_shared_from_this<CredentialActions> {
public:
    struct Dependencies {
        CredentialStoryPorts stories;
        CredentialPagePorts pages;
        CredentialDialogs dialogs;
        CredentialToasts toasts;
        CredentialListStates* listStates = nullptr;
        std::function<std::optional<CurrentVault>()> currentVault;
        std::function<QString()> currentVaultName;
        // Rows of the folder list of the whole vault (the root counts).
        std::function<int()> folderCount;
        // The credentials view is still the one shown.
        std::function<bool()> isShown;
        // The menus of credentials shared alone and of shared folders; none: the usual menus.
        std::shared_ptr<SharedElementActions> shared;
    };

    // Held by a shared pointer: a running action keeps it alive.
    explicit CredentialActions(Dependencies dependencies);

    // The entries of a credential's menu, top to bottom ("Delete" after a divider).
    std::vector<CredentialAction> credentialEntries(const CredentialElementState& element, AccessLevel level) const;
    // The entries of a folder's menu, top to bottom ("Delete" after a divider).
    std::vector<FolderAction> folderEntries(const FolderForDisplay& folder, AccessLevel level) const;
    // The add menu's entries, in their order.
    std::vector<AddMenuEntry> addEntries() const;

    QCoro::Task<void> runCredentialAction(CredentialAction action, CredentialPtr element);
    QCoro::Task<void> runFolderAction(FolderAction action, FolderRowPtr folder);
    QCoro::Task<void> runAddEntry(AddMenuEntry entry);

    const Dependencies& dependencies() const { return _d; }

private:
    QCoro::Task<void> _move(CredentialPtr element);
    QCoro::Task<void> _share(CredentialPtr element);
    QCoro::Task<void> _delete(CredentialPtr element);
    QCoro::Task<void> _renameFolder(FolderRowPtr folder);
    QCoro::Task<void> _moveFolder(FolderRowPtr folder);
    QCoro::Task<void> _shareFolder(FolderRowPtr folder);
    QCoro::Task<void> _deleteFolder(FolderRowPtr folder);
    QCoro::Task<void> _createFolder();
    QCoro::Task<void> _createSharedFolder();

    Dependencies _d;
};

}  // namespace kelvaro
