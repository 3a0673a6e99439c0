#pragma once
// The menus of the two forms a shared vault takes in the credential list, a credential shared
// alone and a shared folder, and what their entries run. The entries depend on the user's
// access level only; the stories pick the personal or pro road themselves.

#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/controls/icons.h"
#include "gui/pages/credentials/credentials_ports.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class CredentialListStates;

enum class SharedCredentialAction { edit, move, select, unselect, unshare, leave, delete_ };
enum class SharedFolderAction { rename, move, leave, delete_ };

QString sharedCredentialActionName(SharedCredentialAction action);
QString sharedFolderActionName(SharedFolderAction action);
TextFn sharedCredentialActionText(SharedCredentialAction action);
TextFn sharedFolderActionText(SharedFolderAction action);
// The entries drawn in the error colour, after a divider.
bool isDestructive(SharedCredentialAction action);
bool isDestructive(SharedFolderAction action);
IconName sharedCredentialActionIcon(SharedCredentialAction action);
IconName sharedFolderActionIcon(SharedFolderAction action);

// A question with buttons of its own.
struct SharingQuestion {
    std::optional<TextFn> title;
    TextFn message;
    TextFn cancel;
    TextFn confirm;
    // "danger" (error colour), "warning" (amber) or "text".
    const char* confirmRole = "text";
    // The confirm caption shown as written rather than in capitals.
    bool confirmAsWritten = false;
};
using AskSharingQuestion = std::function<QCoro::Task<bool>(SharingQuestion)>;

class SharedElementActions : public std::enable_shared_from_this<SharedElementActions> {
public:
    struct Dependencies {
        std::shared_ptr<SharedVaultStories> stories;
        CredentialListStates* listStates = nullptr;
        // The edition page of the element's kind; none for a kind without one here.
        std::function<bool(CredentialKind)> hasEditionScreen;
        std::function<void(CredentialPtr)> pushEdition;
        // editText, inform, confirmDeletion and pickFolder are used.
        CredentialDialogs dialogs;
        AskSharingQuestion ask;
        CredentialToasts toasts;
    };

    explicit SharedElementActions(Dependencies dependencies);

    std::vector<SharedCredentialAction> credentialEntries(const CredentialElementState& element,
                                                          AccessLevel level) const;
    std::vector<SharedFolderAction> folderEntries(AccessLevel level) const;

    QCoro::Task<void> runCredentialAction(SharedCredentialAction action, CredentialPtr element);
    QCoro::Task<void> runFolderAction(SharedFolderAction action, FolderRowPtr folder);

private:
    QCoro::Task<void> _moveCredential(CredentialPtr element);
    QCoro::Task<void> _unshare(CredentialPtr element);
    QCoro::Task<void> _leaveCredential(CredentialPtr element);
    QCoro::Task<void> _deleteCredential(CredentialPtr element);
    QCoro::Task<void> _rename(FolderRowPtr folder);
    QCoro::Task<void> _moveFolder(FolderRowPtr folder);
    QCoro::Task<void> _leaveFolder(FolderRowPtr folder);
    QCoro::Task<void> _deleteFolder(FolderRowPtr folder);

    Dependencies _d;
};

}  // namespace kelvaro
