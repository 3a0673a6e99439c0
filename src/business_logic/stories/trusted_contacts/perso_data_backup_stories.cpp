/*
 * Assembles three stories around data backups from the shared contact pieces: contactStory gives
 * the options, contactBody the order of steps, and a small lambda the vault operation to run. The
 * user's confirmation comes first, then the loader, the current personal vault, the operation and
 * the success callback. The story that hands a backup back also carries a result from its
 * operation to its callback through a shared slot.
 */
#include "business_logic/stories/trusted_contacts/perso_data_backup_stories.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/trusted_contacts/contact_story_support.h"

#include <memory>
#include <optional>

namespace kelvaro {

using namespace contact_stories;

QCoro::Task<void> storyInitDataBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                 std::shared_ptr<const TrustedContactState> contact,
                                                 ContactConfirmation confirm, ContactStoryCallbacks cb) {
    auto story =
        runStory(contactStory("storyInitDataBackupWithContact", environment),
                 contactBody(
                     environment, false, confirmations(std::move(confirm)),
                     [contact](auto vault) {
                         // requireContact runs when contactBody calls the operation, after the
                         // confirmation, so a null contact throws inside the story's body and not
                         // while the story is being put together.
                         return vault->dataBackups().initDataBackupWithTrustedContact(requireContact(contact).id);
                     },
                     cb.onSuccess),
                 cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyCancelDataBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                   std::shared_ptr<const TrustedContactState> contact,
                                                   ContactConfirmation confirm, ContactStoryCallbacks cb) {
    // With sync true the indicator starts once the user has confirmed; a refusal returns before
    // that point.
    auto story =
        runStory(contactStory("storyCancelDataBackupWithContact", environment),
                 contactBody(
                     environment, true, confirmations(std::move(confirm)),
                     [contact](auto vault) {
                         return vault->dataBackups().cancelDataBackupWithTrustedContact(requireContact(contact).id);
                     },
                     cb.onSuccess),
                 cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyGenerateContactDataBackupCode(std::shared_ptr<DeviceEnvironment> environment,
                                                     std::shared_ptr<const TrustedContactState> contact,
                                                     ContactConfirmation confirmIdentity, ContactCodeCallbacks cb) {
    // Two separate lambdas share this slot: the operation fills it and the success callback reads
    // it.
    auto code = std::make_shared<std::optional<PhysicalDataTransferDTO>>();
    auto story = runStory(contactStory("storyGenerateContactDataBackupCode", environment),
                          contactBody(
                              environment, false, confirmations(std::move(confirmIdentity)),
                              [contact, code](auto vault) -> QCoro::Task<void> {
                                  auto transfer =
                                      vault->dataBackups().sendContactDataBackupToRestore(requireContact(contact).id);
                                  *code = co_await std::move(transfer);
                              },
                              [code, cb] {
                                  // contactBody gets here only after the operation ended without
                                  // throwing, so the optional is filled and can be dereferenced.
                                  if (cb.onSuccess) cb.onSuccess(**code);
                              }),
                          cb.onError);
    co_await std::move(story);
}

}  // namespace kelvaro
