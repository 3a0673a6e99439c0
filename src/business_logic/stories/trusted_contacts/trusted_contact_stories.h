#pragma once
// The stories the trusted-contact screens call: invitations, acceptance, renaming and removal
// (the backups with a contact have stories of their own beside these). Each acts on the current
// personal vault of the device, never throws, and ends in one of its callbacks.

#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

using ContactConfirmation = std::function<QCoro::Task<bool>()>;

struct ContactStoryCallbacks {
    std::function<void()> onSuccess;
    StoryErrorCallback onError;
};

struct ContactCodeCallbacks {
    std::function<void(PhysicalDataTransferDTO)> onSuccess;
    StoryErrorCallback onError;
};

QCoro::Task<void> storyInviteNewTrustedContact(std::shared_ptr<DeviceEnvironment> environment, QString contactName,
                                               std::optional<QString> presentName, QString myName,
                                               ContactCodeCallbacks cb);

struct ReinviteCallbacks {
    std::function<void(PhysicalDataTransferDTO, QString myName)> onSuccess;
    StoryErrorCallback onError;
};
QCoro::Task<void> storyReinviteTrustedContact(std::shared_ptr<DeviceEnvironment> environment,
                                              std::shared_ptr<const TrustedContactState> contact, ReinviteCallbacks cb);

QCoro::Task<void> storyChooseNewContactName(std::shared_ptr<DeviceEnvironment> environment, TrustedContactData data,
                                            QString name, ContactStoryCallbacks cb);

QCoro::Task<void> storyDeleteTrustedContact(std::shared_ptr<DeviceEnvironment> environment,
                                            std::shared_ptr<const TrustedContactState> contact,
                                            ContactConfirmation confirm, ContactStoryCallbacks cb);
QCoro::Task<void> storyEditTrustedContactName(std::shared_ptr<DeviceEnvironment> environment,
                                              std::shared_ptr<const TrustedContactState> contact, QString newName,
                                              ContactStoryCallbacks cb);

struct RetrieveContactNameCallbacks {
    std::function<void(TrustedContactData)> onSuccess;
    std::function<void()> onSelfInvitation;
    std::function<void()> onInvitationRevoked;
    std::function<void()> onError;
};
QCoro::Task<void> storyRetrieveContactName(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                           RetrieveContactNameCallbacks cb);

// The orchestrator of the environment's current personal vault; std::logic_error when no
// personal vault is current or the vault list lacks it.
std::shared_ptr<class PersoVaultOrchestrator> currentPersoVaultOf(const DeviceEnvironment& environment);

}  // namespace kelvaro
