#pragma once
// The stories of the data backups with a contact: started, stopped, and the backup a contact
// entrusted to this vault handed back. Each acts on the current personal vault of the device,
// never throws, and ends in one of its callbacks.

#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class DeviceEnvironment;

// Leaves the synchronisation indicator alone.
QCoro::Task<void> storyInitDataBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                 std::shared_ptr<const TrustedContactState> contact,
                                                 ContactConfirmation confirm, ContactStoryCallbacks cb);
QCoro::Task<void> storyCancelDataBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                   std::shared_ptr<const TrustedContactState> contact,
                                                   ContactConfirmation confirm, ContactStoryCallbacks cb);

QCoro::Task<void> storyGenerateContactDataBackupCode(std::shared_ptr<DeviceEnvironment> environment,
                                                     std::shared_ptr<const TrustedContactState> contact,
                                                     ContactConfirmation confirmIdentity, ContactCodeCallbacks cb);

}  // namespace kelvaro
