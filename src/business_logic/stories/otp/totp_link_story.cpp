/*
 * Leads the user from a link to an account edition or a new account. The dialogs run one after
 * another inside a runStory body without a loader, and an answer of no or none ends the story
 * quietly. Once an account is settled, setSecret opens a second scope with the loader and deals
 * itself with a failed edition or synchronisation. Other exceptions, such as the one for an unset
 * callback, leave through the body to runStory.
 */
#include "business_logic/stories/otp/totp_link_story.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/elements/element_story_support.h"
#include "foundation/error_reporting.h"
#include "foundation/report_to.h"
#include "foundation/exceptions/exceptions.h"

#include <QStringList>

#include <stdexcept>

namespace kelvaro {

using namespace element_stories;

namespace {

using AccountList = std::vector<std::shared_ptr<const InternetAccountState>>;

// Tested at the moment of use, so a callback missing on one branch does not disturb the others.
// The result refers into the caller's callbacks and is called at once.
template <typename F>
const F& required(const F& callback, const char* name) {
    if (!callback) throw std::logic_error(std::string("TotpLinkStory callback not set: ") + name);
    return callback;
}

// The accounts of the chosen vault, which must be unlocked.
AccountList accountsOf(const DeviceEnvironment& environment, CurrentVault vault) {
    return readVault(environment, vault, [](const auto& orchestrator) { return orchestrator.shownInternetAccounts(); });
}

// A link without a login has no candidates and so leads to the creation of an account. The login
// has to match exactly, case included, while the issuer may be any part of the account's name in
// either case: "Acme" finds "My ACME account".
AccountList candidatesFor(const AccountList& accounts, const TotpInitialData& data) {
    AccountList found;
    if (!data.login) return found;
    const QString issuer = data.issuer.toLower();
    for (const auto& account : accounts) {
        bool sameSite = account->name.toLower().contains(issuer);
        for (const QString& url : account->urls) sameSite = sameSite || url.contains(issuer);
        if (sameSite && account->login == *data.login) found.push_back(account);
    }
    return found;
}

// When the loader goes relative to the search text and the edited callback: the account the
// user confirmed is announced under the loader, the one picked from a list after it.
enum class AnnounceEdition { underTheLoader, afterTheLoader };

// Sets the secret and synchronises it (the account may sit in a shared vault): an edition
// only queued would wait for the next synchronisation and could be lost with the session.
QCoro::Task<void> setSecret(std::shared_ptr<DeviceEnvironment> environment, CurrentVault vault,
                            std::shared_ptr<const InternetAccountState> account, TotpUrlDescriptor descriptor,
                            AnnounceEdition announce, TotpLinkCallbacks cb) {
    // Parameters are taken by value because a coroutine outlives the call expression; the lambda
    // below refers to these copies in the frame.
    StoryScope scope({.name = QStringLiteral("handleTotpLink"),
                      .log = false,
                      .loader = true,
                      .sync = true,
                      .environment = environment});
    std::exception_ptr failure;
    try {
        // The edition is awaited before the synchronisation starts, so that the new secret is part
        // of what is synchronised. If either step throws, the same failure path runs, even when
        // the edition itself had already succeeded.
        auto edit = onVault(*environment, vault, [&](auto& orchestrator) {
            return orchestrator.editInternetAccountTotp(account->id, descriptor);
        });
        co_await std::move(edit);
        auto sync = fullSynchro(*environment, vault);
        co_await std::move(sync);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        scope.fail(failure);
        // The failure ends here: it is shown and reported once, then the coroutine returns
        // normally, so the story around it goes on to its own end without seeing an exception.
        required(cb.onAccountUpdateError, "onAccountUpdateError")();
        reportTo(*environment->reporter, QStringLiteral("handleTotpLink"), failure);
        co_return;
    }
    // For a picked account finish runs here and again at the end, so it has to accept a second
    // call.
    if (announce == AnnounceEdition::afterTheLoader) scope.finish();
    environment->folderTreeStates->setSearch(account->name);
    required(cb.onAccountEdited, "onAccountEdited")(account->name);
    scope.finish();
}

// The body captures by reference the parameters held in this coroutine's frame. They stay alive
// because the frame waits for the story to finish before it returns.
QCoro::Task<void> handle(std::shared_ptr<DeviceEnvironment> environment, QUrl uri, TotpLinkCallbacks cb) {
    StoryBody body = [&](StoryScope&) -> QCoro::Task<void> {
        auto choose = required(cb.requestChooseVault, "requestChooseVault")();
        const ChosenVault chosen = co_await std::move(choose);
        // No index means the vault dialog was cancelled: nothing has been read or changed yet.
        if (!chosen.index) co_return;
        const TotpInitialData data = TotpStories::extractDataFromUri(uri);
        const CurrentVault vault{*chosen.index, chosen.isPro};
        const AccountList candidates = candidatesFor(accountsOf(*environment, vault), data);

        std::shared_ptr<const InternetAccountState> target;
        AnnounceEdition announce = AnnounceEdition::underTheLoader;
        // Nothing matches, so the link's data goes straight to the creation screen, without a
        // question first.
        if (candidates.empty()) {
            required(cb.onStartInternetAccountCreation, "onStartInternetAccountCreation")(data);
            co_return;
        }
        if (candidates.size() == 1) {
            // A reference into candidates, which lives in the coroutine frame and so survives the
            // wait for the answer.
            const auto& only = candidates.front();
            auto confirm = required(cb.requestConfirmationToEditAccount, "requestConfirmationToEditAccount")(
                only->name, only->login);
            if (co_await std::move(confirm)) {
                target = only;
            } else {
                // Refusing to edit the single match does not yet end the story: a second question
                // offers a new account, and both answers to it finish here without touching the
                // existing one.
                auto create = required(cb.requestConfirmationToCreateAccount, "requestConfirmationToCreateAccount")();
                if (co_await std::move(create))
                    required(cb.onStartInternetAccountCreation, "onStartInternetAccountCreation")(data);
                co_return;
            }
        } else {
            // With several matches the user first sees them as text and agrees to edit one, then
            // picks it by id. Cancelling either dialog leaves the accounts as they were.
            QStringList lines;
            for (const auto& each : candidates)
                lines << each->name + QStringLiteral(" (") + each->login + QLatin1Char(')');
            auto confirm = required(cb.onRequestConfirmationToEditAnExistingAccount,
                                    "onRequestConfirmationToEditAnExistingAccount")(lines.join(QLatin1Char('\n')));
            if (!co_await std::move(confirm)) co_return;
            auto pick = required(cb.onRequestToPickAnAccount, "onRequestToPickAnAccount")(candidates);
            const std::optional<QString> picked = co_await std::move(pick);
            if (!picked) co_return;
            for (const auto& each : candidates)
                if (each->id == *picked) target = each;
            // Keeps a null account from reaching setSecret, which reads its id and name without a
            // test.
            if (!target) throw std::runtime_error("the picked account is not a candidate");
            announce = AnnounceEdition::afterTheLoader;
        }
        auto set = setSecret(environment, vault, target, data.descriptor, announce, cb);
        co_await std::move(set);
    };
    auto run = runStory({.name = QStringLiteral("handleTotpLink"),
                         .tag = QStringLiteral("TotpLinkStory.handleTotpLink"),
                         .loader = false,
                         .environment = environment},
                        std::move(body));
    co_await std::move(run);
}

}  // namespace

QCoro::Task<void> TotpLinkStory::handleTotpLink(std::shared_ptr<DeviceEnvironment> environment, QUrl uri) const {
    // A copy: the story outlives neither its dialogs nor this object's callbacks being replaced.
    return handle(std::move(environment), std::move(uri), callbacks);
}

}  // namespace kelvaro
