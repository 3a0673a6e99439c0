/*
 * Creates and edits the vault's internet accounts, secure codes, credit cards and IBANs by running
 * a story body against the operations of the current vault. A creation makes one vault call, which
 * also synchronises and reports a failed synchronisation through a handler. An edition finds the
 * stored element, compares it field by field with the form's values, queues one edit per
 * difference through Editions, and synchronises once at the end if anything was queued. The vault
 * is chosen once per story. Exceptions leaving a body go to runStory, which is given the caller's
 * onError wrapped by plainError.
 */
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/element_story_support.h"
#include "business_logic/stories/elements/element_value_limit.h"

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/services/helpers/http_basic.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/string_compare.h"
#include "business_logic/services/helpers/string_extension.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"

#include <stdexcept>

namespace kelvaro {

using namespace element_stories;

// --- creation: the orchestrator queues, synchronises and rebuilds by itself ---

namespace {

// The element is saved on this device even when the synchronisation that follows fails: the
// story then succeeds (the form closes, so the element is not made twice) and the failure goes
// to the synchronisation indicator and the report.
template <typename F>
StoryBody creationBody(std::shared_ptr<DeviceEnvironment> environment, std::function<void()> onSuccess, F create) {
    // The captures are copies because this function has returned by the time the body runs. The
    // coroutine reads them from the closure and not from its own frame, so the StoryBody must stay
    // alive until the task ends.
    return [environment, onSuccess, create](StoryScope& scope) -> QCoro::Task<void> {
        // A shared slot, so that a copy of the handler still writes where this coroutine reads. It
        // stays null when no synchronisation failure is handed over.
        auto syncFailure = std::make_shared<std::exception_ptr>();
        const SyncFailureHandler keep = [syncFailure](std::exception_ptr failure) { *syncFailure = failure; };
        // With no open vault, requireCurrent throws here, before create is called, and onSuccess
        // is never reached. An exception from create itself also leaves the body at the await
        // below; only failures passed to the handler count as a saved element. The lambda may
        // capture create and keep by reference because both outlive that await.
        auto work = onVault(*environment, requireCurrent(*environment),
                            [&create, &keep](auto& vault) { return create(vault, keep); });
        co_await std::move(work);
        // Read only after the work has been awaited, since the handler may fill the slot at any
        // moment until then. The scope then gets either the failure or the finish, not both.
        if (*syncFailure) {
            scope.fail(*syncFailure);
            scope.report(*syncFailure);
        } else {
            scope.finish();
        }
        // Runs on both branches above, so a caller cannot tell from onSuccess whether the
        // synchronisation went through.
        call(onSuccess);
    };
}

// A missing cvv becomes an empty string, so the list has five entries in either case. The expiry
// date is left out, being a date and not a typed text. The number is listed as typed, with its
// grouping characters.
QStringList creditCardTexts(const CreditCardValues& values) {
    return {values.cardTitle, values.cardNumber, values.nameOnCard, values.cvv.value_or(QString()), values.postalCode};
}

// The texts go in just as the form gives them; no digits are extracted as is done for a card
// number.
QStringList ibanTexts(const IbanValues& values) {
    return {values.ibanTitle, values.ibanNumber, values.bic, values.holderName};
}

// A creation asks no question and looks up no stored element first, so synchronisation is flagged
// from the start. The account and secure code editions use startQuiet instead and flag it later
// through beginWork. Options not named here keep their defaults.
StoryOptions creationStory(const char* name, const std::shared_ptr<DeviceEnvironment>& environment) {
    return StoryOptions{.name = QString::fromLatin1(name), .sync = true, .environment = environment};
}

}  // namespace

QCoro::Task<void> storyAddInternetAccount(std::shared_ptr<DeviceEnvironment> environment, NewInternetAccount values,
                                          AddElementCallbacks cb) {
    // Filtered once, before the story starts, so that the size check and the vault receive the
    // same list. Use urls below, not values.urls.
    const QStringList urls = validUrls(values.urls);
    auto story = runStory(
        creationStory("storyAddInternetAccount", environment),
        creationBody(environment, cb.onSuccess,
                     [values, urls](auto& vault, const SyncFailureHandler& onSyncFailure) {
                         // Checked inside the body, so that a throw takes the story's error path,
                         // and before the vault call, so that a refused value creates nothing.
                         requireElementValuesFit(
                             values.name, {values.name, values.login, values.password, values.note.value_or(QString())},
                             urls);
                         // The task is returned, not awaited: onOperations awaits it while holding
                         // the vault's operations, which keeps them alive until the creation ends.
                         return vault.createInternetAccount(values.name, values.login, values.password, values.note,
                                                            urls, values.totp, values.parentID, onSyncFailure);
                     }),
        plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyAddSecureCode(std::shared_ptr<DeviceEnvironment> environment, NewSecureCode values,
                                     AddElementCallbacks cb) {
    auto story = runStory(
        creationStory("storyAddSecureCode", environment),
        creationBody(
            environment, cb.onSuccess,
            [values](auto& vault, const SyncFailureHandler& onSyncFailure) {
                // Same order as for an account: the check comes before the vault call. An absent
                // note is checked as an empty text, yet is passed on below as absent.
                requireElementValuesFit(values.name, {values.name, values.code, values.note.value_or(QString())});
                return vault.createSecureCode(values.name, values.code, values.note, values.parentID, onSyncFailure);
            }),
        plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyAddCreditCard(std::shared_ptr<DeviceEnvironment> environment, CreditCardValues values,
                                     AddElementCallbacks cb) {
    auto story = runStory(creationStory("storyAddCreditCard", environment),
                          creationBody(environment, cb.onSuccess,
                                       [values](auto& vault, const SyncFailureHandler& onSyncFailure) {
                                           // The check sees the number as typed and the vault gets
                                           // it stripped: "4970 1012" is checked as nine
                                           // characters and stored as the eight digits "49701012".
                                           requireElementValuesFit(values.cardTitle, {}, creditCardTexts(values));
                                           // The form groups the digits; the vault keeps the digits alone.
                                           return vault.createCreditCard(values.cardTitle,
                                                                         removeNonNumericCharacters(values.cardNumber),
                                                                         values.nameOnCard, values.expiryDate,
                                                                         values.postalCode, values.cvv, onSyncFailure);
                                       }),
                          plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyAddIban(std::shared_ptr<DeviceEnvironment> environment, IbanValues values,
                               AddElementCallbacks cb) {
    auto story = runStory(creationStory("storyAddIban", environment),
                          creationBody(environment, cb.onSuccess,
                                       [values](auto& vault, const SyncFailureHandler& onSyncFailure) {
                                           requireElementValuesFit(values.ibanTitle, {}, ibanTexts(values));
                                           // The number is stored as typed, so a later edition
                                           // compares against that exact text, spaces included.
                                           return vault.createIban(values.ibanTitle, values.ibanNumber, values.bic,
                                                                   values.holderName, onSyncFailure);
                                       }),
                          plainError(cb.onError));
    co_await std::move(story);
}

// --- edition ---

namespace {

// Queues one edition when its field changed, and remembers whether any did.
class Editions {
public:
    // The environment is held by reference and must outlive this object. The vault is held by
    // value, so every edit of one story goes to the vault that was open when it began, even if
    // another is opened between two awaits.
    Editions(const DeviceEnvironment& environment, CurrentVault current)
        : _environment(environment), _current(current) {}

    // The caller must await the returned task before asking for the next edit. A QCoro task starts
    // running as soon as it is called, so two calls made without an await between them would
    // overlap.
    template <typename F>
    QCoro::Task<void> ifChanged(bool changed, F edit) {
        // An unchanged field does not touch the vault and leaves hasChange as the earlier fields
        // set it.
        if (!changed) co_return;
        auto task = onVault(_environment, _current, std::move(edit));
        co_await std::move(task);
        // Set only once the edit has completed. If it throws, the exception leaves the story body,
        // so the remaining fields and the synchronisation are not reached.
        hasChange = true;
    }

    // Decides whether the story synchronises, and is also the value handed to onSuccess.
    bool hasChange = false;

private:
    const DeviceEnvironment& _environment;
    const CurrentVault _current;
};

}  // namespace

QCoro::Task<void> storyEditInternetAccount(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                           InternetAccountValues values, EditElementCallbacks cb) {
    // Capturing by reference is sound because id, values and cb live in the frame of the outer
    // coroutine, which awaits the story before it ends. Starting the story without awaiting it
    // would leave these references dangling.
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        // Looked up before the loader shows. The comparisons below all use this one result, not a
        // fresh look-up per field.
        const auto stored = environment->vaultListStates->findInternetAccount(id);
        if (!stored) {
            // Called directly, because returning normally does not go through plainError. Throwing
            // here as well would call onError twice.
            call(cb.onError);  // the look-up has reported the missing id
            co_return;
        }
        // Placed before the first edit, so that a refused value leaves no field queued while
        // others are not.
        requireElementValuesFit(
            values.name, {values.name, values.login, values.password, values.note.value_or(QString())}, values.urls);
        // Needed because startQuiet turned both the loader and the synchronisation flag off. It
        // comes after the look-up and the check, so a refused form never shows the loader.
        beginWork(scope);
        // Read once and reused for the edits and the synchronisation, so that both concern the
        // same vault.
        const auto current = requireCurrent(*environment);
        Editions editions(*environment, current);
        auto e1 = editions.ifChanged(values.name != stored->name,
                                     [&](auto& vault) { return vault.editInternetAccountName(id, values.name); });
        co_await std::move(e1);
        auto e2 = editions.ifChanged(values.login != stored->login,
                                     [&](auto& vault) { return vault.editInternetAccountLogin(id, values.login); });
        co_await std::move(e2);
        auto e3 = editions.ifChanged(values.password != stored->password, [&](auto& vault) {
            return vault.editInternetAccountPassword(id, values.password);
        });
        co_await std::move(e3);
        // The form's list is filtered before the comparison, as it is on creation, so entries that
        // validUrls drops do not count as a change by themselves.
        const QStringList urls = validUrls(values.urls);
        auto e4 = editions.ifChanged(!sameLists(urls, stored->urls),
                                     [&](auto& vault) { return vault.editInternetAccountUrls(id, urls); });
        co_await std::move(e4);
        // An absent note and an empty one are different values: with no note stored, a form that
        // returns an empty string queues an edit.
        auto e5 = editions.ifChanged(values.note != stored->note,
                                     [&](auto& vault) { return vault.editInternetAccountNote(id, values.note); });
        co_await std::move(e5);
        // By value: a form handing back an equal copy of the secret changes nothing.
        auto e6 = editions.ifChanged(values.totp != stored->totp,
                                     [&](auto& vault) { return vault.editInternetAccountTotp(id, values.totp); });
        co_await std::move(e6);
        // Called even when nothing changed, and before the wait on the network, so the caller can
        // react without waiting for the synchronisation.
        call(cb.onEditsQueued);
        // A form with a new login and a new password queues two edits, synchronises once and ends
        // with onSuccess(true). A form saved untouched skips this block and ends with
        // onSuccess(false).
        if (editions.hasChange) {
            // A failed synchronisation is caught inside and the story goes on, unless the vault is
            // no longer the open one; then the exception is rethrown and onSuccess is not called.
            auto sync =
                synchroniseHeldChange(scope, *environment, current, [&] { return fullSynchro(*environment, current); });
            co_await std::move(sync);
        }
        scope.finish();
        if (cb.onSuccess) cb.onSuccess(editions.hasChange);
    };
    // Moving the body keeps its captures valid, since they refer to this frame and not to the
    // closure. plainError takes a copy of onError, so the body can still call cb.onError itself.
    auto story = runStory(startQuiet("storyEditInternetAccount", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyEditSecureCode(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                      SecureCodeValues values, EditElementCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto stored = environment->vaultListStates->findSecureCode(id);
        if (!stored) {
            // As for an account, an unknown id ends the story here, before the loader, with a
            // single call to onError.
            call(cb.onError);
            co_return;
        }
        requireElementValuesFit(values.name, {values.name, values.code, values.note.value_or(QString())});
        // From here on the user sees work in progress; what precedes it can still end the story
        // quietly.
        beginWork(scope);
        const auto current = requireCurrent(*environment);
        Editions editions(*environment, current);
        auto e7 = editions.ifChanged(values.name != stored->name,
                                     [&](auto& vault) { return vault.editSecureCodeName(id, values.name); });
        co_await std::move(e7);
        // Each field is awaited before the next is compared, so the edits reach the vault one at a
        // time and in this order.
        auto e8 = editions.ifChanged(values.code != stored->code,
                                     [&](auto& vault) { return vault.editSecureCodeCode(id, values.code); });
        co_await std::move(e8);
        auto e9 = editions.ifChanged(values.note != stored->note,
                                     [&](auto& vault) { return vault.editSecureCodeNote(id, values.note); });
        co_await std::move(e9);
        if (editions.hasChange) {
            auto sync =
                synchroniseHeldChange(scope, *environment, current, [&] { return fullSynchro(*environment, current); });
            co_await std::move(sync);
        }
        scope.finish();
        if (cb.onSuccess) cb.onSuccess(editions.hasChange);
    };
    auto story = runStory(startQuiet("storyEditSecureCode", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyEditCreditCard(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                      CreditCardValues values, EditElementCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = requireCurrent(*environment);
        // Throws when the id matches no card or more than one, so the code below can use stored
        // without a null check. The failure leaves by exception, unlike the account story, which
        // calls onError and returns.
        const auto stored = uniqueIn(environment->vaultListStates->creditCardListState.value(), id,
                                     "No credit card with id ", "Several credit cards with same ID ");
        // Checks the title and texts as typed; the digits are extracted only afterwards, for the
        // comparison and the edit.
        requireElementValuesFit(values.cardTitle, {}, creditCardTexts(values));
        Editions editions(*environment, current);
        auto e10 = editions.ifChanged(values.cardTitle != stored->cardTitle,
                                      [&](auto& vault) { return vault.editCreditCardTitle(id, values.cardTitle); });
        co_await std::move(e10);
        // Compared and stored as its digits: the same number typed in groups is no change.
        const QString cardNumber = removeNonNumericCharacters(values.cardNumber);
        auto e11 = editions.ifChanged(cardNumber != stored->cardNumber,
                                      [&](auto& vault) { return vault.editCreditCardNumber(id, cardNumber); });
        co_await std::move(e11);
        auto e12 = editions.ifChanged(values.nameOnCard != stored->nameOnCard, [&](auto& vault) {
            return vault.editCreditCardNameOnCard(id, values.nameOnCard);
        });
        co_await std::move(e12);
        // The same instant and the same kind (UTC or local).
        auto e13 = editions.ifChanged(!(values.expiryDate == stored->expiryDate), [&](auto& vault) {
            return vault.editCreditCardExpiryDate(id, values.expiryDate);
        });
        co_await std::move(e13);
        // Clearing the code to absent is a change when one was stored, and the absent value is
        // passed on as such. An empty string differs from an absent one here too.
        auto e14 = editions.ifChanged(values.cvv != stored->cvv,
                                      [&](auto& vault) { return vault.editCreditCardCVV(id, values.cvv); });
        co_await std::move(e14);
        auto e15 = editions.ifChanged(values.postalCode != stored->postalCode, [&](auto& vault) {
            return vault.editCreditCardPostalCode(id, values.postalCode);
        });
        co_await std::move(e15);
        if (editions.hasChange) {
            // The lambda runs inside the call awaited just below, so its references to environment
            // and current remain valid.
            auto sync = synchroniseHeldChange(scope, *environment, current,
                                              [&] { return vaultSynchroThenRefresh(*environment, current); });
            co_await std::move(sync);
        }
        scope.finish();
        if (cb.onSuccess) cb.onSuccess(editions.hasChange);
    };
    // Synchronisation is flagged from the start, so this body has no beginWork; the IBAN edition
    // works the same way.
    auto story = runStory({.name = QStringLiteral("storyEditCreditCard"), .sync = true, .environment = environment},
                          std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyEditIban(std::shared_ptr<DeviceEnvironment> environment, QString id, IbanValues values,
                                EditElementCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = requireCurrent(*environment);
        // Zero or several matches throw, as for a card, before anything is checked or queued.
        const auto stored = uniqueIn(environment->vaultListStates->ibanListState.value(), id, "No iban with id ",
                                     "Several ibans with same ID ");
        requireElementValuesFit(values.ibanTitle, {}, ibanTexts(values));
        Editions editions(*environment, current);
        auto e16 = editions.ifChanged(values.bic != stored->bic,
                                      [&](auto& vault) { return vault.editIbanBic(id, values.bic); });
        co_await std::move(e16);
        auto e17 = editions.ifChanged(values.holderName != stored->holderName,
                                      [&](auto& vault) { return vault.editIbanHolderName(id, values.holderName); });
        co_await std::move(e17);
        // Compared character by character with the stored text: the same IBAN with a space added
        // is a change and is stored with that space.
        auto e18 = editions.ifChanged(values.ibanNumber != stored->ibanNumber,
                                      [&](auto& vault) { return vault.editIbanNumber(id, values.ibanNumber); });
        co_await std::move(e18);
        auto e19 = editions.ifChanged(values.ibanTitle != stored->ibanTitle,
                                      [&](auto& vault) { return vault.editIbanTitle(id, values.ibanTitle); });
        co_await std::move(e19);
        // Skipped when the four comparisons found no difference, so saving an untouched IBAN makes
        // no network call from here.
        if (editions.hasChange) {
            auto sync = synchroniseHeldChange(scope, *environment, current,
                                              [&] { return vaultSynchroThenRefresh(*environment, current); });
            co_await std::move(sync);
        }
        scope.finish();
        if (cb.onSuccess) cb.onSuccess(editions.hasChange);
    };
    auto story = runStory({.name = QStringLiteral("storyEditIban"), .sync = true, .environment = environment},
                          std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

}  // namespace kelvaro
