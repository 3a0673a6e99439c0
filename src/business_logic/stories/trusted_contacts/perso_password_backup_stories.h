#pragma once
// The stories of the master-password backups with a contact: started, stopped, and the keys a
// contact entrusted to this vault handed back. Each acts on the current personal vault of the
// device, never throws, and ends in one of its callbacks.

#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class DeviceEnvironment;

QCoro::Task<void> storyInitMasterPasswordBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                           std::shared_ptr<const TrustedContactState> contact,
                                                           ContactStoryCallbacks cb);
QCoro::Task<void> storyCancelMasterPasswordBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                             std::shared_ptr<const TrustedContactState> contact,
                                                             ContactConfirmation confirm, ContactStoryCallbacks cb);
// confirmIdentity: the user made sure the person asking is the contact. askAllKeys: true hands back
// every key, as a list (a recent program of the contact reads one); any other answer the newest alone.
QCoro::Task<void> storyGenerateContactMasterPasswordBackupCode(std::shared_ptr<DeviceEnvironment> environment,
                                                               std::shared_ptr<const TrustedContactState> contact,
                                                               ContactConfirmation confirmIdentity,
                                                               ContactConfirmation askAllKeys, ContactCodeCallbacks cb);

}  // namespace kelvaro
