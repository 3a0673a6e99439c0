/*
 * Builds the master-password backup stories on contactStory and contactBody, so that each function
 * supplies just its questions, its vault operation and its callbacks. Starting a backup asks
 * nothing, stopping one asks once, and handing keys back asks twice. That last story keeps two
 * shared values: the choice made in the second question, read by the operation, and the resulting
 * code, read by the success callback.
 */
#include "business_logic/stories/trusted_contacts/perso_password_backup_stories.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/trusted_contacts/contact_story_support.h"

#include <memory>
#include <optional>

namespace kelvaro {

using namespace contact_stories;

QCoro::Task<void> storyInitMasterPasswordBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                           std::shared_ptr<const TrustedContactState> contact,
                                                           ContactStoryCallbacks cb) {
    // The empty list makes contactBody skip its loop of questions and go straight to the loader;
    // any agreement of the user has to be obtained before this call.
    auto story = runStory(
        contactStory("storyInitMasterPasswordBackupWithContact", environment),
        contactBody(
            environment, true, std::vector<ContactConfirmation>{},
            [contact](auto vault) {
                return vault->passwordBackups().initMasterPasswordBackupWithTrustedContact(requireContact(contact).id);
            },
            cb.onSuccess),
        cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyCancelMasterPasswordBackupWithContact(std::shared_ptr<DeviceEnvironment> environment,
                                                             std::shared_ptr<const TrustedContactState> contact,
                                                             ContactConfirmation confirm, ContactStoryCallbacks cb) {
    // An unset confirm does not count as a yes: it stays in the list as an empty function, and
    // contactBody returns on it before the vault is touched.
    auto story = runStory(contactStory("storyCancelMasterPasswordBackupWithContact", environment),
                          contactBody(
                              environment, true, confirmations(std::move(confirm)),
                              [contact](auto vault) {
                                  return vault->passwordBackups().cancelMasterPasswordBackupWithTrustedContact(
                                      requireContact(contact).id);
                              },
                              cb.onSuccess),
                          cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyGenerateContactMasterPasswordBackupCode(std::shared_ptr<DeviceEnvironment> environment,
                                                               std::shared_ptr<const TrustedContactState> contact,
                                                               ContactConfirmation confirmIdentity,
                                                               ContactConfirmation askAllKeys,
                                                               ContactCodeCallbacks cb) {
    auto code = std::make_shared<std::optional<PhysicalDataTransferDTO>>();
    // Written by the second question and read by the operation, which contactBody runs after all
    // the questions. It stays false when askAllKeys is unset.
    auto allKeys = std::make_shared<bool>(false);
    // This question does not stop the story: its answer only chooses what is handed back.
    ContactConfirmation askingAllKeys = [askAllKeys, allKeys]() -> QCoro::Task<bool> {
        if (askAllKeys) {
            auto asked = askAllKeys();
            *allKeys = co_await std::move(asked);
        }
        // contactBody stops at a false answer, so the user's choice must not be returned here. For
        // a "no", *allKeys becomes false, this still gives true, and the operation runs with
        // false.
        co_return true;
    };
    // The identity question stands first, so a refusal there ends the story before the user is
    // asked about the keys.
    auto story = runStory(contactStory("storyGenerateContactMasterPasswordBackupCode", environment),
                          contactBody(
                              environment, false, confirmations(std::move(confirmIdentity), std::move(askingAllKeys)),
                              [contact, code, allKeys](auto vault) -> QCoro::Task<void> {
                                  auto transfer = vault->passwordBackups().sendContactMasterPasswordBackup(
                                      requireContact(contact).id, *allKeys);
                                  *code = co_await std::move(transfer);
                              },
                              [code, cb] {
                                  // The operation has stored its result by now, because an
                                  // exception in it would have kept contactBody from calling this.
                                  if (cb.onSuccess) cb.onSuccess(**code);
                              }),
                          cb.onError);
    co_await std::move(story);
}

}  // namespace kelvaro
