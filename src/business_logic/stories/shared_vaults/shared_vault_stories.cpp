/*
 * Carries out what the user asks of shared vaults, in personal and pro vaults alike. Each story
 * wraps its work in a body and gives it to runStory with its options and error callback. The body
 * finds the current vault through the shared dependencies, goes to the personal engine or the pro
 * port, and asks its questions before the loader shows. After the work it finishes the scope and
 * then calls the success callback; failures are thrown and left to the runner. The plain queries
 * answer directly, without a story.
 */
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// Loader and synchronisation are off in these options, so a body that ends before beginWork has
// shown neither. The name identifies the story and should match the method that starts it.
StoryOptions quietStart(const char* name, bool log, const SharedVaultStories::Dependencies& d) {
    // Guards and questions come before the loader: a refusal or a cancel shows nothing. A
    // failure, before the work or during it, shows on the synchronisation indicator.
    return StoryOptions{.name = QString::fromLatin1(name),
                        .log = log,
                        .loader = false,
                        .sync = false,
                        .failureMarksSync = true,
                        .environment = StoryEnvironment(d.indicators, d.reporter)};
}

// Bodies call this once, after their last question or quiet end. Stories that ask nothing may call
// it first, and then even a missing vault is raised with the loader already showing.
void beginWork(StoryScope& scope) {
    scope.showLoader();
    scope.startSync();
}

// Calling an empty std::function throws, so optional callbacks without arguments go through here.
// The ones that ask the user something (chooseContact, pickFolder, confirm, askDetails) are called
// directly and must be set.
void call(const std::function<void()>& callback) {
    if (callback) callback();
}

// The engine checks again; the story refuses first, saying which operation the level forbids.
void requireLevel(const PersoVaultOrchestrator& vault, const QString& elementId, SharedVaultOperation operation) {
    // Throwing ends the body at this point, so the engine call that follows is not reached. The
    // level is read from the vault at that moment, not taken from the caller.
    if (!AccessPolicy::allows(vault.elements().accessLevel(elementId), operation))
        throw SharedVaultAccessRefused("Your access level does not allow " +
                                       AccessPolicy::operationName(operation).toStdString() + ".");
}

// The pro port wants the number of the shared vault while the stories hold an element id. An
// element outside any pro shared vault throws here, before the port is called. The personal engine
// takes the element id as it is.
std::int64_t proSharedVaultIdOf(const QString& elementId) {
    const auto id = ElementIDX::parentProSharedVaultID(elementId);
    if (!id) throw std::invalid_argument("the element is in no pro shared vault");
    return *id;
}

// An element of another class fails the cast and answers false; an internet account answers true
// only when its code is set.
bool holdsOneTimePassword(const CredentialElementState& element) {
    const auto* account = dynamic_cast<const InternetAccountState*>(&element);
    return account && account->totp.has_value();
}

}  // namespace

// The dependencies stay here for the life of the object. Story bodies refer to them through a
// reference or through this and do not copy them, so the object must outlive every story it has
// started.
SharedVaultStories::SharedVaultStories(Dependencies dependencies) : _d(std::move(dependencies)) {}

// An unset lookup counts as no open vault. The result is a copy, so a story that keeps it goes on
// with the same vault even if the user opens another one meanwhile. Stories that should end
// quietly without a vault read the dependency themselves instead of calling this.
CurrentVault SharedVaultStories::_current() const {
    const auto current = _d.currentVault ? _d.currentVault() : std::nullopt;
    if (!current) throw std::logic_error("no vault is open");
    return *current;
}

// Three cases end in the same error: the vault is a pro one, no personal lookup is set, or the
// lookup finds nothing under the index. Callers therefore never get null.
std::shared_ptr<PersoVaultOrchestrator> SharedVaultStories::_perso(const CurrentVault& vault) const {
    auto found = !vault.isPro && _d.persoVault ? _d.persoVault(vault.index) : nullptr;
    if (!found) throw std::logic_error("the current vault is no personal vault");
    return found;
}

// The mirror of _perso: a personal vault, an unset lookup and an unknown index all throw, so the
// port returned is never null.
std::shared_ptr<ProSharedVaultStoryPort> SharedVaultStories::_pro(const CurrentVault& vault) const {
    auto found = vault.isPro && _d.proVault ? _d.proVault(vault.index) : nullptr;
    if (!found) throw std::logic_error("the current vault is no pro vault");
    return found;
}

// --- queries ---

AccessLevel SharedVaultStories::useAccessLevel(const QString& elementId) const {
    // Whatever cannot be found out reads as blind access: no open vault, no lookup, or no level
    // known for the element. The caller always has a level to show and need not handle a missing
    // one.
    const auto current = _d.currentVault ? _d.currentVault() : std::nullopt;
    if (!current) return AccessLevel::BlindAccess;
    if (current->isPro) {
        // The pro level has a dependency of its own because the pro port offers operations but no
        // level query.
        const auto level = _d.proAccessLevel ? _d.proAccessLevel(current->index, elementId) : std::nullopt;
        return level.value_or(AccessLevel::BlindAccess);
    }
    auto vault = _d.persoVault ? _d.persoVault(current->index) : nullptr;
    return vault ? vault->elements().accessLevel(elementId) : AccessLevel::BlindAccess;
}

// Null means that there is nothing to show: no vault is open, it is a pro one, or it has no
// unlocked state. An id that an unlocked vault does not know is an error instead, and throws.
std::shared_ptr<const SharedVaultDTO> SharedVaultStories::usePersoSharedVault(const QString& elementId) const {
    const auto current = _d.currentVault ? _d.currentVault() : std::nullopt;
    if (!current || current->isPro || !_d.persoVault) return nullptr;
    auto vault = _d.persoVault(current->index);
    const auto state = vault ? vault->unlockedState() : nullptr;
    if (!state) return nullptr;
    // Shared vaults are stored under their own id, so the element's id is first turned into that
    // of the shared vault it belongs to.
    const auto* found = state->sharedVaults.find(ElementIDX::parentSharedVaultID(elementId));
    if (!found) throw std::out_of_range("the unlocked state has no shared vault under that id");
    return *found;
}

// Empty both when no personal vault is open and when the engine has no index for the user, so a
// caller cannot tell the two apart.
std::optional<std::int64_t> SharedVaultStories::useMyRecipientIndex(const QString& elementId) const {
    const auto current = _d.currentVault ? _d.currentVault() : std::nullopt;
    if (!current || current->isPro || !_d.persoVault) return std::nullopt;
    auto vault = _d.persoVault(current->index);
    return vault ? vault->sharing().sharedVaultMyRecipientIndex(elementId) : std::nullopt;
}

// Stricter than useAccessLevel: with no open vault, or with a pro one, this throws and does not
// fall back to blind access.
AccessLevel SharedVaultStories::storyGetMyAccessLevel(const QString& elementId) const {
    return _perso(_current())->elements().accessLevel(elementId);
}

// For personal vaults only: recipients are named here by their index, while pro recipients have
// text ids. Throws when the current vault is not a personal one.
AccessLevel SharedVaultStories::storyGetRecipientAccessLevel(const QString& elementId,
                                                             std::int64_t recipientIndex) const {
    return _perso(_current())->sharing().getRecipientAccessLevel(elementId, recipientIndex);
}

// --- personal recipients ---

QCoro::Task<void> SharedVaultStories::storyPersoSharedVaultAddRecipient(AddRecipientCallbacks cb, QString elementId) {
    auto story = runStory(
        quietStart("storyPersoSharedVaultAddRecipient", false, _d),
        [this, cb, elementId](StoryScope& scope) -> QCoro::Task<void> {
            const auto current = _d.currentVault ? _d.currentVault() : std::nullopt;
            // No open vault ends the story without any callback, as does a cancelled choice
            // further down.
            if (!current) co_return;
            const auto contacts = _d.invitableContacts(elementId);
            // The chooser is not opened on an empty list; the caller is told through its own
            // callback, and this does not count as a failure.
            if (contacts.empty()) {
                call(cb.onNoContact);
                co_return;
            }
            auto choice = cb.chooseContact(contacts);
            const std::optional<QString> chosen = co_await std::move(choice);
            if (!chosen) co_return;
            // Uses the vault read before the question, so opening another vault while the chooser
            // is up does not send the invitation there.
            auto vault = _perso(*current);
            // Checked after the choice but before the loader, so a refusal comes without any sign
            // of work having begun.
            requireLevel(*vault, elementId, SharedVaultOperation::manageRecipients);
            beginWork(scope);
            auto invitation = vault->sharing().inviteConfirmedTrustedContactToShareVault(elementId, *chosen);
            // False is a normal answer, not an error: the story finishes as usual and
            // onNotConfirmed is called in place of onSuccess. Only an exception leads to onError.
            const bool invited = co_await std::move(invitation);
            scope.finish();
            call(invited ? cb.onSuccess : cb.onNotConfirmed);
        },
        cb.onError);
    co_await std::move(story);
}

namespace {

using PersoOperation = std::function<QCoro::Task<void>(PersoVaultOrchestrator&)>;

}  // namespace

// A personal-vault recipient change: no current vault ends quietly; the level is checked before
// anything shows.
static StoryBody persoRecipientBody(const SharedVaultStories::Dependencies& d, std::function<void()> onSuccess,
                                    QString elementId, std::optional<SharedVaultOperation> operation,
                                    PersoOperation work) {
    // The dependencies are captured by reference, everything else by value, because the body can
    // still be running after the function that built it has returned.
    return [&d, onSuccess, elementId, operation, work](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = d.currentVault ? d.currentVault() : std::nullopt;
        if (!current) co_return;
        // A missing vault is handled in two ways: none open has already ended quietly above, while
        // an open pro vault, or an index that finds nothing, is an error.
        auto vault = !current->isPro && d.persoVault ? d.persoVault(current->index) : nullptr;
        if (!vault) throw std::logic_error("the current vault is no personal vault");
        // An empty operation means that no level is asked for. Leaving uses this; the other
        // recipient changes pass manageRecipients.
        if (operation) requireLevel(*vault, elementId, *operation);
        beginWork(scope);
        auto step = work(*vault);
        co_await std::move(step);
        // The scope is finished before the callback runs, so whatever the callback starts comes
        // after this story has closed its own work. An exception from the step skips both lines.
        scope.finish();
        call(onSuccess);
    };
}

QCoro::Task<void> SharedVaultStories::storyPersoSharedVaultRemoveOwnership(RecipientCallbacks cb,
                                                                           PersoSharedVaultRecipient recipient,
                                                                           QString elementId) {
    // Only the index is kept from the recipient; the rest of the object is not needed once the
    // body runs.
    const std::int64_t idx = recipient.idx;
    auto story =
        runStory(quietStart("storyPersoSharedVaultRemoveOwnership", false, _d),
                 persoRecipientBody(_d, cb.onSuccess, elementId, SharedVaultOperation::manageRecipients,
                                    [elementId, idx](PersoVaultOrchestrator& v) {
                                        return v.sharing().removeRecipientOwnershipOnSharedVault(elementId, idx);
                                    }),
                 cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyPersoSharedVaultGiveOwnership(RecipientCallbacks cb,
                                                                         PersoSharedVaultRecipient recipient,
                                                                         QString elementId) {
    const std::int64_t idx = recipient.idx;
    auto story = runStory(quietStart("storyPersoSharedVaultGiveOwnership", false, _d),
                          persoRecipientBody(_d, cb.onSuccess, elementId, SharedVaultOperation::manageRecipients,
                                             [elementId, idx](PersoVaultOrchestrator& v) {
                                                 // Giving ownership and taking it away are separate
                                                 // engine calls with the same arguments and the same
                                                 // required level, so the two stories differ only in
                                                 // this line and their name.
                                                 return v.sharing().addRecipientOwnershipOnSharedVault(elementId, idx);
                                             }),
                          cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyPersoSharedVaultExcludeRecipient(RecipientCallbacks cb,
                                                                            PersoSharedVaultRecipient recipient,
                                                                            QString elementId) {
    const std::int64_t idx = recipient.idx;
    auto story = runStory(quietStart("storyPersoSharedVaultExcludeRecipient", false, _d),
                          persoRecipientBody(_d, cb.onSuccess, elementId, SharedVaultOperation::manageRecipients,
                                             [elementId, idx](PersoVaultOrchestrator& v) {
                                                 // Takes the recipient out of the shared vault
                                                 // altogether, whereas the ownership stories change
                                                 // only the role. Leaving uses the same engine call
                                                 // with the user's own index.
                                                 return v.sharing().removeRecipientFromSharedVault(elementId, idx);
                                             }),
                          cb.onError);
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyPersoSharedVaultLeave(std::optional<std::int64_t> myRecipientIndex,
                                                                 RecipientCallbacks cb, QString elementId) {
    // Leaving asks no level: a reader may always leave.
    auto story =
        runStory(quietStart("storyPersoSharedVaultLeave", false, _d),
                 persoRecipientBody(_d, cb.onSuccess, elementId, std::nullopt,
                                    [elementId, myRecipientIndex](PersoVaultOrchestrator& v) {
                                        // The index comes from the caller and may be empty; it is
                                        // passed on unchanged, and this story does not look it up
                                        // itself.
                                        return v.sharing().removeRecipientFromSharedVault(elementId, myRecipientIndex);
                                    }),
                 cb.onError);
    co_await std::move(story);
}

// --- leaving ---

// A pro story that needs a current vault (none: a quiet end) and calls one operation.
static StoryBody proBody(const SharedVaultStories::Dependencies& d, std::function<void()> onSuccess,
                         std::function<QCoro::Task<void>(ProSharedVaultStoryPort&)> work) {
    // The pro counterpart of persoRecipientBody: no open vault ends quietly, an open personal
    // vault is an error, and both are settled before the loader shows.
    return [&d, onSuccess, work](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = d.currentVault ? d.currentVault() : std::nullopt;
        if (!current) co_return;
        auto pro = current->isPro && d.proVault ? d.proVault(current->index) : nullptr;
        if (!pro) throw std::logic_error("the current vault is no pro vault");
        beginWork(scope);
        // A recipient id that is not a number, such as "12a", already throws in this call, before
        // there is a task to await. It still happens inside the body, so it ends the story like
        // any other failure.
        auto step = work(*pro);
        co_await std::move(step);
        scope.finish();
        call(onSuccess);
    };
}

QCoro::Task<void> SharedVaultStories::storyProSharedVaultLeave(QString myRecipientId, PlainCallbacks cb,
                                                               std::int64_t sharedVaultId) {
    // The caller already knows the user's recipient id, so it is passed along and no lookup is
    // needed. The error callback takes no argument, hence withoutFailure around it.
    auto story = runStory(quietStart("storyProSharedVaultLeave", true, _d),
                          proBody(_d, cb.onSuccess,
                                  [myRecipientId, sharedVaultId](ProSharedVaultStoryPort& pro) {
                                      return pro.leaveSharedVault(sharedVaultId, myRecipientId);
                                  }),
                          withoutFailure(cb.onError));
    co_await std::move(story);
}

static StoryBody leaveBody(const SharedVaultStories::Dependencies& d, QString elementId,
                           std::function<void()> onSuccess) {
    // Serves both kinds of vault and asks nothing, so the work begins at once. Unlike the
    // recipient bodies, it treats a missing open vault as an error and not as a quiet end.
    return [&d, elementId, onSuccess](StoryScope& scope) -> QCoro::Task<void> {
        beginWork(scope);
        const auto current = d.currentVault ? d.currentVault() : std::nullopt;
        if (!current) throw std::logic_error("no vault is open");
        if (current->isPro) {
            auto pro = d.proVault ? d.proVault(current->index) : nullptr;
            if (!pro) throw std::logic_error("the current vault is no pro vault");
            // The body knows only the element, so the shared vault's number is derived from it and
            // the user's recipient id is left for the pro vault to find.
            auto step = pro->leaveSharedVault(proSharedVaultIdOf(elementId), std::nullopt);
            co_await std::move(step);
        } else {
            auto vault = d.persoVault ? d.persoVault(current->index) : nullptr;
            if (!vault) throw std::logic_error("the current vault is no personal vault");
            // In a personal vault, leaving means removing oneself: the user's own index is looked
            // up first and then given to the ordinary removal.
            auto step = vault->sharing().removeRecipientFromSharedVault(
                elementId, vault->sharing().sharedVaultMyRecipientIndex(elementId));
            co_await std::move(step);
        }
        scope.finish();
        call(onSuccess);
    };
}

QCoro::Task<void> SharedVaultStories::storyLeaveSharedVault(QString elementId, PlainCallbacks cb) {
    auto story = runStory(quietStart("storyLeaveSharedVault", true, _d), leaveBody(_d, elementId, cb.onSuccess),
                          withoutFailure(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyLeaveSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                                                 PlainCallbacks cb) {
    // The element is read while the story is being built, outside the body, so it must not be
    // null. From there on only its id is used, and the path is the same as for a shared folder.
    auto story = runStory(quietStart("storyLeaveSharedCredential", false, _d), leaveBody(_d, element->id, cb.onSuccess),
                          withoutFailure(cb.onError));
    co_await std::move(story);
}

// --- pro recipients ---

QCoro::Task<void> SharedVaultStories::storyProSharedVaultAddRecipients(std::vector<QString> addresses,
                                                                       ProAddRecipientsCallbacks cb,
                                                                       std::int64_t sharedVaultId) {
    auto story = runStory(
        quietStart("storyProSharedVaultAddRecipients", true, _d),
        [this, addresses, cb, sharedVaultId](StoryScope& scope) -> QCoro::Task<void> {
            beginWork(scope);
            auto pro = _pro(_current());
            bool allAdded = true;
            // Addresses are invited one after the other, each awaited before the next. If the
            // second of three fails with a known story failure, the first and third still get
            // onAddressSuccess, the second gets onAddressFailure, and neither onAllAdded nor
            // onError is called.
            for (const QString& address : addresses) {
                std::exception_ptr failure;
                try {
                    auto invitation = pro->inviteRecipientToSharedVault(sharedVaultId, address);
                    co_await std::move(invitation);
                } catch (...) {
                    failure = std::current_exception();
                }
                if (!failure) {
                    // Reported straight away, so the caller can mark each address while later ones
                    // are still waiting.
                    if (cb.onAddressSuccess) cb.onAddressSuccess(address);
                    continue;
                }
                const StoryFailure own = storyFailureOf(failure);
                // A failure that is not one of the stories' own is not tied to this address. The
                // remaining addresses are not tried; invitations already made stay, and their
                // success has been reported.
                if (!own) std::rethrow_exception(failure);  // ends the story
                allAdded = false;
                reportStoryFailure(
                    scope.environment(), scope.tag(), failure,
                    [&](StoryFailure f) {
                        if (cb.onAddressFailure) cb.onAddressFailure(address, f);
                    },
                    true);
            }
            scope.finish();
            // An empty list never enters the loop, so it counts as all added.
            if (allAdded) call(cb.onAllAdded);
        },
        withoutFailure(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyProSharedVaultExcludeRecipients(PlainCallbacks cb,
                                                                           std::vector<QString> recipientIds,
                                                                           std::int64_t sharedVaultId) {
    // All recipients go out in a single call, so there is one result for the whole list and no
    // report per recipient as there is when adding.
    auto story = runStory(quietStart("storyProSharedVaultExcludeRecipients", true, _d),
                          proBody(_d, cb.onSuccess,
                                  [recipientIds, sharedVaultId](ProSharedVaultStoryPort& pro) {
                                      return pro.removeRecipientsFromSharedVault(recipientIds, sharedVaultId);
                                  }),
                          withoutFailure(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyProSharedVaultUpdateRecipientsAccessLevel(AccessLevel level,
                                                                                     RecipientCallbacks cb,
                                                                                     std::vector<QString> recipientIds,
                                                                                     std::int64_t sharedVaultId) {
    auto story =
        runStory(quietStart("storyProSharedVaultUpdateRecipientsAccessLevel", true, _d),
                 proBody(_d, cb.onSuccess,
                         [level, recipientIds, sharedVaultId](ProSharedVaultStoryPort& pro) {
                             // One level is applied to the whole list in a single call. The port
                             // takes the ids first and the level last, unlike this story's own
                             // parameters.
                             return pro.updateRecipientsRightsOnSharedVault(recipientIds, sharedVaultId, level);
                         }),
                 cb.onError);
    co_await std::move(story);
}

// --- shared folders and credentials shared alone ---

static StoryBody moveBody(const SharedVaultStories::Dependencies& d, QString elementId,
                          SharedVaultStories::MoveCallbacks cb) {
    return [&d, elementId, cb](StoryScope& scope) -> QCoro::Task<void> {
        // The folder is asked for before anything else, even before the vault is looked up, so a
        // cancel ends quietly whether or not a vault is open.
        auto pick = cb.pickFolder();
        const std::optional<QString> folder = co_await std::move(pick);
        if (!folder) co_return;
        beginWork(scope);
        // Read only after the picker has closed: the move goes to the vault that is open at that
        // moment.
        const auto current = d.currentVault ? d.currentVault() : std::nullopt;
        if (!current) throw std::logic_error("no vault is open");
        if (current->isPro) {
            auto pro = d.proVault ? d.proVault(current->index) : nullptr;
            if (!pro) throw std::logic_error("the current vault is no pro vault");
            // The same two ids go to either engine; no shared vault number is derived here as it
            // is for leaving and deleting.
            auto step = pro->moveSharedVaultIntoFolder(elementId, *folder);
            co_await std::move(step);
        } else {
            auto vault = d.persoVault ? d.persoVault(current->index) : nullptr;
            if (!vault) throw std::logic_error("the current vault is no personal vault");
            auto step = vault->folders().moveSharedVaultIntoFolder(elementId, *folder);
            co_await std::move(step);
        }
        scope.finish();
        call(cb.onSuccess);
    };
}

QCoro::Task<void> SharedVaultStories::storyMoveSharedVault(QString elementId, MoveCallbacks cb) {
    auto story =
        runStory(quietStart("storyMoveSharedVault", true, _d), moveBody(_d, elementId, cb), withoutFailure(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyMoveSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                                                MoveCallbacks cb) {
    // Needs a non-null element, since its id is read before the body exists. The rest is the move
    // of a shared folder.
    auto story = runStory(quietStart("storyMoveSharedCredential", false, _d), moveBody(_d, element->id, cb),
                          withoutFailure(cb.onError));
    co_await std::move(story);
}

static StoryBody deleteBody(const SharedVaultStories::Dependencies& d, QString elementId,
                            std::function<bool()> holdsOneTimePassword, SharedVaultStories::DeleteCallbacks cb) {
    // The order matters: the one-time password check, the user's confirmation, the vault, the
    // level in a personal vault, then the loader and the deletion. Each earlier step can stop the
    // story before anything is deleted.
    return [&d, elementId, holdsOneTimePassword, cb](StoryScope& scope) -> QCoro::Task<void> {
        // This is the function passed in, which hides the file's helper of the same name. It runs
        // when the body does, and a true answer ends the story through onOneTimePassword without
        // asking for confirmation.
        if (holdsOneTimePassword()) {
            call(cb.onOneTimePassword);
            co_return;
        }
        auto question = cb.confirm();
        const bool confirmed = co_await std::move(question);
        if (!confirmed) co_return;
        // Looked up after the confirmation, so a user who declines never sees an error about a
        // missing vault.
        const auto current = d.currentVault ? d.currentVault() : std::nullopt;
        if (!current) throw std::logic_error("no vault is open");
        if (current->isPro) {
            auto pro = d.proVault ? d.proVault(current->index) : nullptr;
            if (!pro) throw std::logic_error("the current vault is no pro vault");
            beginWork(scope);
            auto step = pro->deleteSharedVault(proSharedVaultIdOf(elementId));
            co_await std::move(step);
        } else {
            auto vault = d.persoVault ? d.persoVault(current->index) : nullptr;
            if (!vault) throw std::logic_error("the current vault is no personal vault");
            // A refusal is raised after the user has confirmed but before the loader shows, so
            // nothing has been changed by then.
            requireLevel(*vault, elementId, SharedVaultOperation::deleteSharedVault);
            beginWork(scope);
            // Removes the shared vault for everyone in it, unlike leaving, which takes out only
            // the user.
            auto step = vault->sharing().deleteSharedVaultForAllRecipients(elementId);
            co_await std::move(step);
        }
        scope.finish();
        call(cb.onSuccess);
    };
}

QCoro::Task<void> SharedVaultStories::storyDeleteSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                                                  DeleteCallbacks cb) {
    // Worked out once, before the story starts, so the body needs only this value and the id, not
    // the element itself.
    const bool withCode = holdsOneTimePassword(*element);
    auto story = runStory(quietStart("storyDeleteSharedCredential", false, _d),
                          deleteBody(
                              _d, element->id, [withCode] { return withCode; }, cb),
                          ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyDeleteSharedFolder(QString elementId, DeleteFolderCallbacks cb) {
    // A copy, so the check below does not depend on this object. When the function is not set, the
    // folder counts as holding no one-time password and the story goes on to the confirmation.
    auto holds = _d.folderHoldsOneTimePassword;
    // The folder callbacks are repacked by position into those of deleteBody. The order in the
    // braces must follow the fields of DeleteCallbacks; several have the same type, so a swap
    // could still compile and call the wrong one.
    auto story = runStory(quietStart("storyDeleteSharedFolder", true, _d),
                          deleteBody(_d, elementId, [holds, elementId] { return holds && holds(elementId); },
                                     {cb.onError, cb.onOneTimePassword, cb.onSuccess, cb.onKnownError, cb.confirm}),
                          ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyUnshareCredential(std::shared_ptr<const CredentialElementState> element,
                                                             OwnExceptionCallbacks cb) {
    auto story = runStory(
        quietStart("storyUnshareCredential", false, _d),
        [this, element, cb](StoryScope& scope) -> QCoro::Task<void> {
            // Nothing is asked first, so a missing vault or a refused level is raised with the
            // loader already showing.
            beginWork(scope);
            const CurrentVault current = _current();
            const QString id = element->id;
            // The engines need the parent folder as well as the id, and both are read from the
            // element as it was when the caller passed it in.
            const QString parent = element->parentID;
            const CredentialKind kind = element->kind();
            if (current.isPro) {
                auto pro = _pro(current);
                // Each kind of credential has its own operation, so a new kind needs a branch here
                // and another in the personal part below.
                if (kind == CredentialKind::internetAccount) {
                    auto step = pro->unshareSharedInternetAccount(id, parent);
                    co_await std::move(step);
                } else if (kind == CredentialKind::secureCode) {
                    auto step = pro->unshareSharedSecureCode(id, parent);
                    co_await std::move(step);
                } else if (kind == CredentialKind::connectorAccount) {
                    auto step = pro->unshareSharedConnectorAccount(id, parent);
                    co_await std::move(step);
                }
            } else {
                auto vault = _perso(current);
                // A folder takes none of the branches below, so no level is asked for it.
                if (kind != CredentialKind::folder) requireLevel(*vault, id, SharedVaultOperation::unshare);
                if (kind == CredentialKind::internetAccount) {
                    auto step = vault->sharing().unshareSharedInternetAccount(id, parent);
                    co_await std::move(step);
                } else if (kind == CredentialKind::secureCode) {
                    auto step = vault->sharing().unshareSharedSecureCode(id, parent);
                    co_await std::move(step);
                } else if (kind == CredentialKind::connectorAccount) {
                    auto step = vault->sharing().unshareSharedConnectorAccount(id, parent);
                    co_await std::move(step);
                }
            }
            scope.finish();
            call(cb.onSuccess);
        },
        ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyCreatePersoSharedVaultFolder(CreatePersoFolderCallbacks cb) {
    auto story = runStory(
        quietStart("storyCreatePersoSharedVaultFolder", true, _d),
        [this, cb](StoryScope& scope) -> QCoro::Task<void> {
            // The current vault's name is handed to the question; the folder and creator names
            // that come back are the ones used.
            auto ask = cb.askDetails(_d.currentVaultName ? _d.currentVaultName() : QString());
            const std::optional<SharedFolderDetails> details = co_await std::move(ask);
            if (!details) co_return;
            beginWork(scope);
            // Looked up only after the details have been given, so a cancel ends quietly even when
            // no personal vault is open.
            auto vault = _perso(_current());
            auto creation = vault->sharing().createSharedVault(details->folderName, details->creatorName);
            co_await std::move(creation);
            scope.finish();
            call(cb.onSuccess);
        },
        ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyCreateProSharedVaultFolder(QString name, OwnExceptionCallbacks cb) {
    auto story = runStory(
        quietStart("storyCreateProSharedVaultFolder", true, _d),
        [this, name, cb](StoryScope& scope) -> QCoro::Task<void> {
            // The name comes with the call, so there is no question and no quiet end: every
            // problem from here on is a failure of the story.
            beginWork(scope);
            auto pro = _pro(_current());
            // A pro shared folder needs only its name, where a personal one also takes the name of
            // its creator.
            auto creation = pro->createSharedFolder(name);
            co_await std::move(creation);
            scope.finish();
            call(cb.onSuccess);
        },
        ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

QCoro::Task<void> SharedVaultStories::storyRenameSharedVault(QString elementId, QString newName, PlainCallbacks cb) {
    auto story = runStory(
        quietStart("storyRenameSharedVault", true, _d),
        [this, elementId, newName, cb](StoryScope& scope) -> QCoro::Task<void> {
            beginWork(scope);
            const CurrentVault current = _current();
            if (current.isPro) {
                // The port is a temporary that may be gone after this line. That works because its
                // editFolderName returns the engine's task directly and leaves nothing running in
                // the port; a version that used its own members after a suspension would need the
                // port kept in a variable.
                auto step = _pro(current)->editFolderName(elementId, newName);
                co_await std::move(step);
            } else {
                auto vault = _perso(current);
                // Renaming has an operation of its own in the access policy, separate from
                // managing recipients. The check comes before the engine call, so a refused rename
                // leaves the old name in place.
                requireLevel(*vault, elementId, SharedVaultOperation::renameSharedVault);
                auto step = vault->folders().editFolderName(elementId, newName);
                co_await std::move(step);
            }
            scope.finish();
            call(cb.onSuccess);
        },
        withoutFailure(cb.onError));
    co_await std::move(story);
}

}  // namespace kelvaro
