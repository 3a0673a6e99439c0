#pragma once
// The use cases that screens start on shared vaults, personal and pro alike: access levels,
// recipients and ownership, leaving, shared folders and credentials shared alone. Each story
// finds the current vault's engine and calls its operation; none throws (failures are reported
// under the story's name and handed to its error callback).
//
// On a personal shared vault the stories check the user's access level first and refuse, with a
// text saying which operation the level does not allow, before anything is sent.

#include "business_logic/business_state/element_states/credential_element_state.h"
#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/perso_server/device_dto.h"
#include "business_logic/stories/shared_vaults/pro_shared_vault_story_port.h"
#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class DeviceIndicators;
class ErrorReporter;
class PersoVaultOrchestrator;

// A story refused an operation that the user's access level does not allow.
class SharedVaultAccessRefused final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SharedVaultStories {
public:
    struct Dependencies {
        std::function<std::optional<CurrentVault>()> currentVault;
        // Null when the index names no personal vault.
        std::function<std::shared_ptr<PersoVaultOrchestrator>(std::int64_t index)> persoVault;
        // Null when the index names no pro vault.
        std::function<std::shared_ptr<ProSharedVaultStoryPort>(std::int64_t index)> proVault;
        // The pro engine's level of an element; none when the index names no pro vault.
        std::function<std::optional<AccessLevel>(std::int64_t index, const QString& elementId)> proAccessLevel;
        // The trusted contacts not yet recipients of the element's personal shared vault.
        std::function<std::vector<std::shared_ptr<const TrustedContactState>>(const QString& elementId)>
            invitableContacts;
        // Whether the current vault's folder holds, anywhere below it, an internet account with a
        // one-time-password secret.
        std::function<bool(const QString& folderId)> folderHoldsOneTimePassword;
        std::function<QString()> currentVaultName;
        // The loader and indicator the stories drive and the reporter they report to: the device's.
        std::shared_ptr<DeviceIndicators> indicators;
        std::shared_ptr<ErrorReporter> reporter;
    };
    // Everything read from the device; the pro port comes from the pro engine's binding.
    // An empty proVault takes the device's pro vaults (proSharedVaultStoryPorts).
    static Dependencies fromEnvironment(
        std::shared_ptr<DeviceEnvironment> environment,
        std::function<std::shared_ptr<ProSharedVaultStoryPort>(std::int64_t index)> proVault = {});

    explicit SharedVaultStories(Dependencies dependencies);

    // --- queries: no loader, no log, nothing reported ---
    // Blind without a current vault; owner outside shared vaults.
    AccessLevel useAccessLevel(const QString& elementId) const;
    // None unless the current vault is a personal one, unlocked.
    std::shared_ptr<const SharedVaultDTO> usePersoSharedVault(const QString& elementId) const;
    std::optional<std::int64_t> useMyRecipientIndex(const QString& elementId) const;
    // Read once; a current personal vault must exist (std::logic_error otherwise).
    AccessLevel storyGetMyAccessLevel(const QString& elementId) const;
    AccessLevel storyGetRecipientAccessLevel(const QString& elementId, std::int64_t recipientIndex) const;

    // --- personal recipients ---
    struct AddRecipientCallbacks {
        StoryErrorCallback onError;
        std::function<void()> onNoContact;
        std::function<void()> onNotConfirmed;
        std::function<void()> onSuccess;
        // The chosen contact's id, or none.
        std::function<QCoro::Task<std::optional<QString>>(std::vector<std::shared_ptr<const TrustedContactState>>)>
            chooseContact;
    };
    QCoro::Task<void> storyPersoSharedVaultAddRecipient(AddRecipientCallbacks cb, QString elementId);

    struct RecipientCallbacks {
        StoryErrorCallback onError;
        std::function<void()> onSuccess;
    };
    QCoro::Task<void> storyPersoSharedVaultRemoveOwnership(RecipientCallbacks cb, PersoSharedVaultRecipient recipient,
                                                           QString elementId);
    QCoro::Task<void> storyPersoSharedVaultGiveOwnership(RecipientCallbacks cb, PersoSharedVaultRecipient recipient,
                                                         QString elementId);
    QCoro::Task<void> storyPersoSharedVaultExcludeRecipient(RecipientCallbacks cb, PersoSharedVaultRecipient recipient,
                                                            QString elementId);
    QCoro::Task<void> storyPersoSharedVaultLeave(std::optional<std::int64_t> myRecipientIndex, RecipientCallbacks cb,
                                                 QString elementId);

    // --- leaving ---
    struct PlainCallbacks {
        std::function<void()> onError;
        std::function<void()> onSuccess;
    };
    QCoro::Task<void> storyProSharedVaultLeave(QString myRecipientId, PlainCallbacks cb, std::int64_t sharedVaultId);
    QCoro::Task<void> storyLeaveSharedVault(QString elementId, PlainCallbacks cb);

    // --- pro recipients ---
    struct ProAddRecipientsCallbacks {
        std::function<void()> onError;
        std::function<void(QString address, StoryFailure failure)> onAddressFailure;
        std::function<void(QString address)> onAddressSuccess;
        std::function<void()> onAllAdded;
    };
    QCoro::Task<void> storyProSharedVaultAddRecipients(std::vector<QString> addresses, ProAddRecipientsCallbacks cb,
                                                       std::int64_t sharedVaultId);
    QCoro::Task<void> storyProSharedVaultExcludeRecipients(PlainCallbacks cb, std::vector<QString> recipientIds,
                                                           std::int64_t sharedVaultId);
    QCoro::Task<void> storyProSharedVaultUpdateRecipientsAccessLevel(AccessLevel level, RecipientCallbacks cb,
                                                                     std::vector<QString> recipientIds,
                                                                     std::int64_t sharedVaultId);

    // --- shared folders and credentials shared alone ---
    using FolderPicker = std::function<QCoro::Task<std::optional<QString>>()>;
    struct MoveCallbacks {
        std::function<void()> onError;
        std::function<void()> onSuccess;
        FolderPicker pickFolder;
    };
    QCoro::Task<void> storyMoveSharedVault(QString elementId, MoveCallbacks cb);
    QCoro::Task<void> storyMoveSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                                MoveCallbacks cb);

    struct DeleteCallbacks {
        std::function<void()> onError;
        std::function<void()> onOneTimePassword;
        std::function<void()> onSuccess;
        std::function<void(StoryFailure)> onKnownError;
        std::function<QCoro::Task<bool>()> confirm;
    };
    QCoro::Task<void> storyDeleteSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                                  DeleteCallbacks cb);
    // A shared folder's: the one-time-password callback comes first.
    struct DeleteFolderCallbacks {
        std::function<void()> onOneTimePassword;
        std::function<void()> onError;
        std::function<void()> onSuccess;
        std::function<void(StoryFailure)> onKnownError;
        std::function<QCoro::Task<bool>()> confirm;
    };
    QCoro::Task<void> storyDeleteSharedFolder(QString elementId, DeleteFolderCallbacks cb);

    QCoro::Task<void> storyLeaveSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                                 PlainCallbacks cb);

    struct OwnExceptionCallbacks {
        std::function<void()> onError;
        std::function<void()> onSuccess;
        std::function<void(StoryFailure)> onKnownError;
    };
    QCoro::Task<void> storyUnshareCredential(std::shared_ptr<const CredentialElementState> element,
                                             OwnExceptionCallbacks cb);

    struct SharedFolderDetails {
        QString folderName;
        QString creatorName;  // shown to the recipients
    };
    struct CreatePersoFolderCallbacks {
        std::function<void()> onError;
        std::function<void()> onSuccess;
        std::function<void(StoryFailure)> onKnownError;
        // Given the current vault's name; none when cancelled.
        std::function<QCoro::Task<std::optional<SharedFolderDetails>>(QString vaultName)> askDetails;
    };
    QCoro::Task<void> storyCreatePersoSharedVaultFolder(CreatePersoFolderCallbacks cb);
    QCoro::Task<void> storyCreateProSharedVaultFolder(QString name, OwnExceptionCallbacks cb);

    QCoro::Task<void> storyRenameSharedVault(QString elementId, QString newName, PlainCallbacks cb);

private:
    CurrentVault _current() const;
    std::shared_ptr<PersoVaultOrchestrator> _perso(const CurrentVault& vault) const;
    std::shared_ptr<ProSharedVaultStoryPort> _pro(const CurrentVault& vault) const;

    Dependencies _d;
};

// The pro port of each pro vault of the device, over the pro vault's own operations.
std::function<std::shared_ptr<ProSharedVaultStoryPort>(std::int64_t index)> proSharedVaultStoryPorts(
    std::shared_ptr<DeviceEnvironment> environment);

}  // namespace kelvaro
