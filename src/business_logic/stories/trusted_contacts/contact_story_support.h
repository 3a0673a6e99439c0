#pragma once
// What the trusted-contact stories share: their options and the body every one of them runs.

#include "business_logic/stories/story_scope.h"
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class PersoVaultOrchestrator;

namespace contact_stories {

using ContactOperation = std::function<QCoro::Task<void>(std::shared_ptr<PersoVaultOrchestrator>)>;

// The screens show a general error: the callback gets no exception.
StoryOptions contactStory(const char* name, const std::shared_ptr<DeviceEnvironment>& environment);

// Confirmations first (any answer but true ends quietly), then the loader (and the indicator),
// the orchestrator of the current vault, the operation, the success callback.
StoryBody contactBody(std::shared_ptr<DeviceEnvironment> environment, bool sync,
                      std::vector<ContactConfirmation> confirmations, ContactOperation operation,
                      std::function<void()> onSuccess);

// The contact a story acts on; std::invalid_argument when the screen gave none.
const TrustedContactState& requireContact(const std::shared_ptr<const TrustedContactState>& contact);

// A list built outside the coroutine's initialisers (GCC 12 miscompiles those in coroutines).
std::vector<ContactConfirmation> confirmations(ContactConfirmation first, ContactConfirmation second = {});

}  // namespace contact_stories
}  // namespace kelvaro
