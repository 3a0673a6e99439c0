/*
 * Holds the skeleton shared by the contact stories and the stories that invite, accept, rename,
 * revoke and look up contacts. A story passes contactStory's options and a body from contactBody
 * to runStory; the body asks its questions, finds the current personal vault, awaits the operation
 * and then reports success. Results such as an invitation code travel from operation to callback
 * in shared pointers. The name lookup has a body of its own, because two kinds of refusal need
 * their own callbacks.
 */
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/trusted_contacts/contact_story_support.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

// Finds the orchestrator of the current personal vault or throws, so callers can use the result
// without a null test.
std::shared_ptr<PersoVaultOrchestrator> currentPersoVaultOf(const DeviceEnvironment& environment) {
    // Read once, so that the null test, the isPro test and the index all concern the same vault
    // even if the current one changes.
    const auto current = environment.roots->currentVault.value();
    if (!current || current->isPro) throw std::logic_error("no personal vault is current");
    auto vault = environment.personalVault(current->index);
    if (!vault) throw std::logic_error("the current personal vault is not in the vault list");
    return vault;
}

namespace contact_stories {

StoryOptions contactStory(const char* name, const std::shared_ptr<DeviceEnvironment>& environment) {
    return StoryOptions{.name = QString::fromLatin1(name),
                        .loader = false,
                        .sync = false,
                        .passFailure = false,
                        .environment = environment};
}

// The returned lambda is a coroutine whose captures stay in the lambda object, so whoever runs it
// must keep that object alive until the task is done. Everything is captured by value, which frees
// the body from the lifetime of the arguments here.
StoryBody contactBody(std::shared_ptr<DeviceEnvironment> environment, bool sync,
                      std::vector<ContactConfirmation> confirmations, ContactOperation operation,
                      std::function<void()> onSuccess) {
    return [environment, sync, confirmations, operation, onSuccess](StoryScope& scope) -> QCoro::Task<void> {
        for (const auto& confirm : confirmations) {
            // An empty confirmation ends the story like a refusal. With two questions, a "no" to
            // the first means the second is not asked.
            if (!confirm) co_return;
            auto asked = confirm();
            const bool confirmed = co_await std::move(asked);
            if (!confirmed) co_return;
        }
        // Put after the questions, so the loader does not appear while the user is still
        // answering.
        scope.showLoader();
        if (sync) scope.startSync();
        // Looked up after the questions, so the work goes to the vault that is current by then.
        // The local also keeps the orchestrator alive during the await: an operation that merely
        // returns the vault's task has already dropped its own pointer.
        auto vault = currentPersoVaultOf(*environment);
        auto work = operation(vault);
        co_await std::move(work);
        // Comes before the callback, so the story's scope is already finished when the screen
        // reacts. An exception from the lookup or the operation skips both.
        scope.finish();
        if (onSuccess) onSuccess();
    };
}

// The reference points into the shared object, so it must not outlive the caller's pointer. The
// operations keep that pointer in their captures.
const TrustedContactState& requireContact(const std::shared_ptr<const TrustedContactState>& contact) {
    if (!contact) throw std::invalid_argument("the story was given no contact");
    return *contact;
}

std::vector<ContactConfirmation> confirmations(ContactConfirmation first, ContactConfirmation second) {
    std::vector<ContactConfirmation> list;
    // Added even when empty, so that a forgotten confirmation stops the story in contactBody
    // instead of being skipped.
    list.push_back(std::move(first));
    // An empty second one is left out, as it would otherwise stop the story: one question gives a
    // list of one, two questions a list of two.
    if (second) list.push_back(std::move(second));
    return list;
}

}  // namespace contact_stories

using namespace contact_stories;

namespace {
// Takes the pointer by value, so the coroutine's frame holds the environment while the fetch is
// pending.
QCoro::Task<void> refreshDeviceStatuses(std::shared_ptr<DeviceEnvironment> environment) {
    auto states = environment->deviceStates;
    co_await states->fetchPersoDeviceStatuses();
}
}  // namespace

QCoro::Task<void> storyInviteNewTrustedContact(std::shared_ptr<DeviceEnvironment> environment, QString contactName,
                                               std::optional<QString> presentName, QString myName,
                                               ContactCodeCallbacks cb) {
    // Lets the code outlast the operation's coroutine, so that the success callback can still read
    // it.
    auto code = std::make_shared<std::optional<PhysicalDataTransferDTO>>();
    auto story = runStory(contactStory("storyInviteNewTrustedContact", environment),
                          contactBody(
                              environment, true, std::vector<ContactConfirmation>{},
                              [environment, contactName, presentName, myName, code](auto vault) -> QCoro::Task<void> {
                                  // What counts about presentName is whether it is set, not its
                                  // text: a given name passes true, none passes false.
                                  auto invitation = vault->contacts().generateTrustedContactInvitation(
                                      myName, contactName, presentName.has_value());
                                  *code = co_await std::move(invitation);
                                  // Awaited inside the operation, so the success callback waits
                                  // until the statuses have been fetched.
                                  co_await refreshDeviceStatuses(environment);
                              },
                              [code, cb] {
                                  if (cb.onSuccess) cb.onSuccess(**code);
                              }),
                          cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyReinviteTrustedContact(std::shared_ptr<DeviceEnvironment> environment,
                                              std::shared_ptr<const TrustedContactState> contact,
                                              ReinviteCallbacks cb) {
    auto code = std::make_shared<std::optional<PhysicalDataTransferDTO>>();
    // Keeps the name that went into the invitation, so the callback receives that same one even if
    // the vault is renamed during the await.
    auto myName = std::make_shared<QString>();
    auto story = runStory(contactStory("storyReinviteTrustedContact", environment),
                          contactBody(
                              environment, false, std::vector<ContactConfirmation>{},
                              [environment, contact, code, myName](auto vault) -> QCoro::Task<void> {
                                  *myName = environment->vaultListStates->currentVaultNameState.value();
                                  // Here the last argument is a constant true, while the first
                                  // invitation derives it from presentName. The new code is made
                                  // for the contact's current name.
                                  auto invitation = vault->contacts().generateTrustedContactInvitation(
                                      *myName, requireContact(contact).name, true);
                                  *code = co_await std::move(invitation);
                              },
                              [code, myName, cb] {
                                  if (cb.onSuccess) cb.onSuccess(**code, *myName);
                              }),
                          cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyChooseNewContactName(std::shared_ptr<DeviceEnvironment> environment, TrustedContactData data,
                                            QString name, ContactStoryCallbacks cb) {
    auto story = runStory(contactStory("storyChooseNewContactName", environment),
                          contactBody(
                              environment, true, std::vector<ContactConfirmation>{},
                              [environment, data, name](auto vault) -> QCoro::Task<void> {
                                  // The relationship is accepted before the statuses are fetched;
                                  // if accepting throws, the fetch is not started and onSuccess is
                                  // not called.
                                  co_await vault->contacts().acceptTrustedContactRelationship(data, name);
                                  co_await refreshDeviceStatuses(environment);
                              },
                              cb.onSuccess),
                          cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyDeleteTrustedContact(std::shared_ptr<DeviceEnvironment> environment,
                                            std::shared_ptr<const TrustedContactState> contact,
                                            ContactConfirmation confirm, ContactStoryCallbacks cb) {
    // The single confirmation guards the revocation: a refusal or an unset confirm ends the story
    // before the vault is looked up.
    auto story = runStory(
        contactStory("storyDeleteTrustedContact", environment),
        contactBody(
            environment, true, confirmations(std::move(confirm)),
            [contact](auto vault) { return vault->contacts().revokeTrustedContact(requireContact(contact).id); },
            cb.onSuccess),
        cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyEditTrustedContactName(std::shared_ptr<DeviceEnvironment> environment,
                                              std::shared_ptr<const TrustedContactState> contact, QString newName,
                                              ContactStoryCallbacks cb) {
    auto story = runStory(contactStory("storyEditTrustedContactName", environment),
                          contactBody(
                              environment, true, std::vector<ContactConfirmation>{},
                              [contact, newName](auto vault) {
                                  // Only the id is taken from the contact; the new name travels as
                                  // a separate copy held by the lambda.
                                  return vault->contacts().editTrustedContact(requireContact(contact).id, newName);
                              },
                              cb.onSuccess),
                          cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> storyRetrieveContactName(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                           RetrieveContactNameCallbacks cb) {
    // Capturing by reference works because the parameters live in this coroutine's frame, which
    // stays in place until the co_await at the end is over. Starting the body without awaiting it
    // would leave these references dangling.
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        // The invitation's two expected refusals are answers for the user, not failures.
        std::exception_ptr refusal;
        // Declared outside the try block because it is read after it. Without a refusal it is
        // filled, since any other exception leaves the body.
        std::optional<TrustedContactData> data;
        try {
            // A std::logic_error from this lookup matches neither handler below, so it leaves the
            // body as a failure of the story.
            auto vault = currentPersoVaultOf(*environment);
            auto retrieval = vault->contacts().retrieveContactDataFromPairingCode(code);
            data = co_await std::move(retrieval);
        } catch (const SelfInvitationException&) {
            refusal = std::current_exception();
        } catch (const ContactInvitationRevokedException&) {
            refusal = std::current_exception();
        }
        // The handlers merely store the exception, so the screen's callbacks run outside the try
        // block that guards the retrieval.
        if (refusal) {
            // Marks the scope as failed before the screen is told, although the body itself then
            // returns normally.
            scope.fail();
            try {
                std::rethrow_exception(refusal);
            } catch (const SelfInvitationException&) {
                if (cb.onSelfInvitation) cb.onSelfInvitation();
            } catch (...) {
                // Nothing but the two caught types can be stored, so whatever is not a
                // self-invitation is a revoked invitation.
                if (cb.onInvitationRevoked) cb.onInvitationRevoked();
            }
            co_return;
        }
        scope.finish();
        if (cb.onSuccess) cb.onSuccess(*data);
    };
    // Other failures arrive here, and the callback drops their details: onError takes no argument.
    // The reference to cb is valid for the same reason as those in the body.
    auto run = runStory({.name = QStringLiteral("storyRetrieveContactName"), .environment = environment},
                        std::move(body), [&cb](StoryFailure) {
                            if (cb.onError) cb.onError();
                        });
    co_await std::move(run);
}

}  // namespace kelvaro
