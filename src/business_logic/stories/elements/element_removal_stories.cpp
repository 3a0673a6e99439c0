// Deleting credentials and payment secrets, copying a value, the password history and its
// restore, and opening an account's address.
#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/services/helpers/http_basic.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/element_story_support.h"
#include "business_logic/stories/elements/folder_story_rules.h"

namespace kelvaro {

using namespace element_stories;

namespace {

// Tells after a failed deletion whether it took effect all the same: an id still in the card or
// IBAN list was not deleted.
bool paymentSecretShown(const DeviceEnvironment& environment, const QString& id) {
    for (const auto& card : environment.vaultListStates->creditCardListState.value())
        if (card->id == id) return true;
    for (const auto& iban : environment.vaultListStates->ibanListState.value())
        if (iban->id == id) return true;
    return false;
}

}  // namespace

// Runs the refusals and the confirmation first, then one of two paths: a connector account depends
// on its partner's answer, while other credentials are deleted directly. In both, the deletion is
// queued before anything is synchronised.
QCoro::Task<void> storyDeleteCredential(std::shared_ptr<DeviceEnvironment> environment,
                                        std::shared_ptr<const CredentialElementState> element,
                                        DeleteCredentialCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto account = std::dynamic_pointer_cast<const InternetAccountState>(element);
        // An account that still has a one-time code is not deleted, and the user is told so before
        // being asked to confirm anything.
        if (account && account->totp) {
            call(cb.onHasTotp);
            co_return;
        }
        if (!cb.confirm) co_return;
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        // Read after the confirmation: the level may have changed while the dialog was open.
        const auto current = environment->roots->currentVault.value();
        // Without a current vault there is no level to check, and requireCurrent below deals with
        // that case. A level that does not allow deletion ends the story without a callback.
        if (current) {
            const auto level =
                readVault(*environment, *current, [&](const auto& vault) { return vault.accessLevel(element->id); });
            if (!AccessPolicy::allows(level, SharedVaultOperation::deleteElement)) co_return;
        }
        beginWork(scope);
        const auto vault = requireCurrent(*environment);
        if (const auto connector = std::dynamic_pointer_cast<const ConnectorAccountState>(element)) {
            // Starts as error so that nothing counts as deleted until the partner has answered.
            // The inner coroutine returns no value; it hands the answer out through this variable,
            // which outlives the await.
            DeletionStatus status = DeletionStatus::error;
            auto deletion = onVault(*environment, vault, [&](auto& orchestrator) -> QCoro::Task<void> {
                auto task = orchestrator.deleteConnectorAccount(connector, false);
                status = co_await std::move(task);
            });
            co_await std::move(deletion);
            // Only an account its partner let go leaves the vault, and has a deletion to send.
            if (status == DeletionStatus::done) {
                auto sync = synchroniseHeldChange(scope, *environment, vault, [&] {
                    return synchroniseChanged(*environment, vault, inSharedVault(element->id));
                });
                co_await std::move(sync);
            }
            // Ends this piece of work before the callbacks, since confirmForce may put a question
            // to the user and wait for the answer.
            scope.finish();
            // Done alone leaves the switch and reaches onSuccess; pending, denied and canceled
            // keep the account and return after their own callback.
            switch (status) {
                case DeletionStatus::done:
                    break;
                case DeletionStatus::pending:
                    call(cb.onPending);
                    co_return;
                case DeletionStatus::denied:
                    call(cb.onDenied);
                    co_return;
                case DeletionStatus::canceled:
                    call(cb.onCancelled);
                    co_return;
                // The partner could not settle the deletion, so the user may choose to remove the
                // account without it. With no confirmForce, or a refusal, the account stays.
                case DeletionStatus::error: {
                    if (!cb.confirmForce) co_return;
                    auto force = cb.confirmForce();
                    if (!co_await std::move(force)) co_return;
                    // The first scope has ended: this second piece of work brackets itself.
                    StoryScope forced(
                        {.name = scope.name(), .log = false, .loader = true, .sync = true, .environment = environment});
                    auto removal = onVault(*environment, vault, [&](auto& orchestrator) {
                        return orchestrator.forceDeleteConnectorAccount(connector);
                    });
                    // runStory knows just the first scope, so the failure is recorded on the
                    // second one here, then rethrown to reach the story's error handler as well.
                    try {
                        co_await std::move(removal);
                    } catch (...) {
                        forced.fail(std::current_exception());
                        throw;
                    }
                    forced.finish();
                    co_return;
                }
            }
            call(cb.onSuccess);
            co_return;
        }
        if (account) {
            auto deletion = onVault(*environment, vault, [&](auto& orchestrator) {
                // False leaves the synchronisation to the step after the branches, so a deletion
                // that fails throws before anything is sent.
                return orchestrator.deleteInternetAccount(element->id, false);
            });
            co_await std::move(deletion);
        } else if (std::dynamic_pointer_cast<const SecureCodeState>(element)) {
            auto deletion = onVault(*environment, vault, [&](auto& orchestrator) {
                return orchestrator.deleteSecureCode(element->id, false);
            });
            co_await std::move(deletion);
        } else {
            // Reached by kinds without a branch above, a folder for instance; the exception goes
            // to the story's error handler and no change is made.
            throw std::invalid_argument("no deletion for this kind of credential");
        }
        // Common to accounts and secure codes. The flag tells whether the deleted element lay in a
        // shared vault, whose own changes then have to be sent too.
        auto sync = synchroniseHeldChange(scope, *environment, vault, [&] {
            return synchroniseChanged(*environment, vault, inSharedVault(element->id));
        });
        co_await std::move(sync);
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyDeleteCredential", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyDeletePaymentSecret(std::shared_ptr<DeviceEnvironment> environment,
                                           std::shared_ptr<const PaymentElement> element,
                                           DeletePaymentSecretCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        if (!cb.confirm) co_return;
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        beginWork(scope);
        const auto vault = requireCurrent(*environment);
        // Both casts come before the deletion, so an unsupported kind throws while the vault is
        // still untouched. Past the check at least one pointer is set, which the choice between
        // the two operations relies on.
        const auto card = std::dynamic_pointer_cast<const CreditCardState>(element);
        const auto iban = std::dynamic_pointer_cast<const IbanState>(element);
        if (!card && !iban) throw std::invalid_argument("no deletion for this kind of payment secret");
        // The vault synchronises by itself: a failure after the deletion was queued leaves the
        // secret gone from the vault, and the deletion goes with the next synchronisation.
        std::exception_ptr failure;
        try {
            auto deletion = onVault(*environment, vault, [&](auto& orchestrator) {
                return card ? orchestrator.deleteCreditCard(card->id) : orchestrator.deleteIban(iban->id);
            });
            co_await std::move(deletion);
        } catch (...) {
            // Kept instead of handled at once: what it means depends on whether the secret is
            // still shown, which is looked up next.
            failure = std::current_exception();
        }
        // Two outcomes are told apart. A refused deletion leaves the id in the lists, so the
        // failure is rethrown and the user sees an error. If only the sending failed, the id is
        // gone from them, the failure goes to endHeldChange, and onSuccess is called.
        if (failure && paymentSecretShown(*environment, element->id)) std::rethrow_exception(failure);
        endHeldChange(scope, *environment, vault, failure);
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyDeletePaymentSecret", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyCopyToClipboard(std::shared_ptr<DeviceEnvironment> environment, ElementStoryServices services,
                                       std::optional<QString> text, bool isSensitive, PlainCallbacks cb) {
    // An absent text ends before the story starts, so neither callback is called. An empty text is
    // present and is copied like another.
    if (!text) co_return;
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        // Without a service to ask, the secure clipboard is chosen, the stricter of the two
        // answers.
        const bool secure = services.shouldUseSecureClipboard ? services.shouldUseSecureClipboard() : true;
        // A copy function given in services replaces the platform clipboard entirely and receives
        // the same three values.
        auto copy = services.copy ? services.copy(*text, isSensitive, secure)
                                  : SecureClipboard::set(*text, isSensitive, secure);
        co_await std::move(copy);
        scope.finish();
        call(cb.onSuccess);
    };
    auto story = runStory(
        {.name = QStringLiteral("storyCopyToClipboard"), .log = false, .loader = false, .environment = environment},
        std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

// A plain synchronous read, not run as a story: there are no callbacks, and an exception, such as
// the one for a locked vault, goes straight to the caller.
std::vector<PasswordHistoryEntry> storyGetPasswordHistory(const std::shared_ptr<DeviceEnvironment>& environment,
                                                          const QString& accountId) {
    const auto current = requireCurrent(*environment);
    return readVault(*environment, current,
                     [&](const auto& vault) { return vault.getPasswordEditionHistory(accountId); });
}

QCoro::Task<void> storyRestoreAccountPassword(std::shared_ptr<DeviceEnvironment> environment, QString accountId,
                                              QString password, PlainCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        // With no vault open there is nothing to restore into.
        if (const auto current = environment->roots->currentVault.value()) {
            auto edit = onVault(*environment, *current, [&](auto& vault) {
                // The old password is written as an ordinary edit. False leaves the
                // synchronisation to the next step, once the edit is queued.
                return vault.editInternetAccountPassword(accountId, password, false);
            });
            co_await std::move(edit);
            auto sync = synchroniseHeldChange(scope, *environment, *current, [&] {
                return synchroniseChanged(*environment, *current, inSharedVault(accountId));
            });
            co_await std::move(sync);
        }
        // Reached with and without an open vault, so onSuccess is called in both cases.
        scope.finish();
        call(cb.onSuccess);
    };
    auto story =
        runStory({.name = QStringLiteral("storyRestoreAccountPassword"), .sync = true, .environment = environment},
                 std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyOpenAccountLink(std::shared_ptr<DeviceEnvironment> environment, ElementStoryServices services,
                                       std::shared_ptr<const InternetAccountState> account, QString url,
                                       OpenAccountLinkCallbacks cb) {
    // The address is never logged nor put in a report: it may carry the account's credentials.
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        // An address that cannot be parsed comes back as a last resort value, not as an exception,
        // so the error callback is called here directly and no work begins.
        SafeUri uri = parseUnsafeUri(url);
        if (uri.isLastResort()) {
            call(cb.onError);
            co_return;
        }
        beginWork(scope);
        // Put in lower case so that HTTPS and https compare equal. Addresses of other schemes skip
        // both the probe and the question and go straight to the launcher.
        const QString scheme = uri.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
            // Only https addresses are probed, so basic stays false for http and the account's
            // login and password are never added to an unencrypted address.
            bool basic = false;
            if (scheme == QLatin1String("https")) {
                auto ask = services.isHttpBasicUrl ? services.isHttpBasicUrl(uri.url())
                                                   : ProxiedRequest::isHTTPBasicUrl(uri.url());
                basic = co_await std::move(ask);
            }
            // Without an account there is nothing to add, and the address opens as it is.
            if (basic && account) uri = buildHttpBasicUrl(uri, account->login, account->password);
            // Since nothing is added to an http address above, user information found in one was
            // already in the given URL. Opening it would send that in clear, hence the question;
            // an http address without it opens unasked.
            if (scheme == QLatin1String("http") && !uri.url().userInfo().isEmpty()) {
                // The loader takes all input, the question's included: it waits while the user answers.
                scope.hideLoader();
                // Refusal is the default: without a confirmInsecure callback the address is not
                // opened.
                bool accepted = false;
                if (cb.confirmInsecure) {
                    auto confirm = cb.confirmInsecure();
                    accepted = co_await std::move(confirm);
                }
                if (!accepted) co_return;
                scope.showLoader();
            }
        }
        // Tested outside the try block, so a missing launcher takes the story's failure path,
        // unlike a launcher that fails.
        if (!services.urlLauncher) throw std::logic_error("no URL launcher installed");
        // A failure of the platform's launcher is told to the user, not reported.
        bool launched = true;
        try {
            auto open = services.urlLauncher->openUrl(uri.url());
            co_await std::move(open);
        } catch (...) {
            launched = false;
        }
        if (!launched) {
            // Called without an exception, as the failure was swallowed above; the body then
            // returns normally, so onError is called here and not by the story's handler.
            scope.fail();
            call(cb.onError);
            co_return;
        }
        scope.finish();
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyOpenAccountLink", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

}  // namespace kelvaro
