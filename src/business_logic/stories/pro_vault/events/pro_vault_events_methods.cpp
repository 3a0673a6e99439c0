// The events of a pro vault's credentials and payment secrets (creations, editions and
// deletions, each in the container that holds the element: the vault or one of its shared
// vaults), and what the stories ask through the element and folder operations that is not one
// of the family's own methods already. Its folders and moves are in pro_vault_folder_methods.cpp.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/platform_and_web_services/connector_api/connector_api.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/pro_vault/events/pro_vault_events_steps.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

namespace {

using Steps = ProVaultEventsSteps;

// parentId: the folder that receives the element; none for the kinds that live in the vault
// itself (their parent, if any, is already in the event).
QCoro::Task<void> createElement(std::shared_ptr<ProVaultOrchestrator> self, KelvaroEvent event,
                                std::optional<QString> parentId, SyncFailureHandler onSyncFailure = {}) {
    // The token is taken before the first co_await and handed to endOperation, which ties the end
    // of the creation to the unlocked period in which it began.
    const auto token = Steps::requireUnlocked(*self);
    // A missing shared vault fails here, before any id is taken or anything queued.
    const QString container = parentId.value_or(ProVaultEventsSteps::root());
    // The right is asked on the receiving container because the element has no id yet; editions
    // and deletions ask it on the element itself.
    Steps::requireAccess(*self, container, SharedVaultOperation::addElement);
    const QString id = Steps::nextIdIn(*self, container);
    // The creation methods build their event with an empty id. It has to be filled in before the
    // event is moved into route.
    withIds(event, id, parentId);
    std::exception_ptr failure;
    bool queued = false;
    try {
        // Queued without synchronising (the false), and synchronised as a separate step below.
        // That split is what lets queued tell a creation that was not recorded from one that was
        // recorded but not yet sent.
        auto queueing = Steps::route(self, std::move(event), id, false);
        co_await std::move(queueing);
        queued = true;
        auto synchro = Steps::synchroniseContainerOf(self, id);
        co_await std::move(synchro);
    } catch (...) {
        // Kept instead of thrown on, so that endOperation runs after a failure as well.
        failure = std::current_exception();
    }
    // Three outcomes meet here. If route throws, queued is false and the failure goes to
    // endOperation below, handler or not. If the synchronisation throws and a handler was given,
    // the operation ends without a failure and the handler receives it. If it throws and there is
    // no handler, the failure goes to endOperation like the first.
    if (failure && queued && onSyncFailure) {
        // The element is queued (and its queue saved): the creation stands.
        Steps::endOperation(*self, token, nullptr, true);
        // Called after the operation has ended, so the handler does not run in the middle of it.
        // The task then finishes normally: whoever awaits it sees a success and learns of the
        // failed synchronisation through the handler.
        onSyncFailure(failure);
        co_return;
    }
    Steps::endOperation(*self, token, failure, true);
}

// Shared path of the edit methods. The vault comes as a shared pointer held by the coroutine, so
// it outlives the awaits even if the caller lets go of it.
QCoro::Task<void> edit(std::shared_ptr<ProVaultOrchestrator> self, KelvaroEvent event, QString id, bool withSync) {
    const auto token = Steps::requireUnlocked(*self);
    Steps::requireAccess(*self, id, SharedVaultOperation::editElement);
    auto step = Steps::route(self, std::move(event), id, withSync);
    // A failed synchronisation is passed on without a rebuild.
    co_await std::move(step);
    // The last argument is the rebuild flag, as deleteElement shows. An edition passes withSync
    // for it, so one that is queued without synchronising asks for no rebuild either, and its
    // caller must not count on the shown state having changed.
    Steps::endOperation(*self, token, nullptr, withSync);
}

// Unlike edit, a failing step is caught here, so endOperation still runs and receives both the
// failure and the caller's choice about the rebuild. withSync and withStateRebuild are
// independent: a deletion can be queued with neither.
QCoro::Task<void> deleteElement(std::shared_ptr<ProVaultOrchestrator> self, KelvaroEvent deletion, QString id,
                                bool withSync, bool withStateRebuild) {
    const auto token = Steps::requireUnlocked(*self);
    Steps::requireAccess(*self, id, SharedVaultOperation::deleteElement);
    std::exception_ptr failure;
    try {
        auto step = Steps::route(self, std::move(deletion), id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    Steps::endOperation(*self, token, failure, withStateRebuild);
}

}  // namespace

// --- creations ---

QCoro::Task<void> ProVaultEventsMethods::createInternetAccount(QString name, QString login, QString password,
                                                               std::optional<QString> note, QStringList urls,
                                                               std::optional<TotpUrlDescriptor> totp, QString parentId,
                                                               SyncFailureHandler onSyncFailure) {
    // The fields are given by position, so their order must follow the event's declaration. The
    // two {} are left empty for createElement, which knows the new id and the parent once the
    // container is settled.
    KelvaroEvent event =
        InternetAccountCreationEvent{{}, name, urls, login, password, note, totp, {}, Steps::now(_vault)};
    // These methods are plain functions that start the shared coroutine and return its task. The
    // shared pointer made here is what keeps the vault alive while that task runs.
    return createElement(_vault.shared_from_this(), std::move(event), parentId, std::move(onSyncFailure));
}

QCoro::Task<void> ProVaultEventsMethods::createSecureCode(QString name, QString code, std::optional<QString> note,
                                                          QString parentId, SyncFailureHandler onSyncFailure) {
    // The parent's place is left empty in the middle this time, before the note, and no date is
    // passed.
    KelvaroEvent event = SecureCodeCreationEvent{{}, name, code, {}, note};
    return createElement(_vault.shared_from_this(), std::move(event), parentId, std::move(onSyncFailure));
}

QCoro::Task<void> ProVaultEventsMethods::createConnectorAccount(QString name, QString partnerUrl, QString partnerUserId,
                                                                QString password, JsonObjectList accountData) {
    // The root is written into the event itself because createElement gets no parentId and so has
    // no parent to fill in. Both must agree: without a parentId, the id and the access check are
    // taken for the root too.
    const QString root = ProVaultEventsSteps::root();
    KelvaroEvent event = ConnectorAccountCreationEvent{{},           name, partnerUrl,         partnerUserId, password,
                                                       std::nullopt, root, Steps::now(_vault), accountData};
    // No handler is passed, so a failed synchronisation goes to endOperation as the failure of the
    // creation, even though the account is already queued.
    return createElement(_vault.shared_from_this(), std::move(event), std::nullopt);
}

QCoro::Task<void> ProVaultEventsMethods::createCreditCard(QString title, QString number, QString nameOnCard,
                                                          DateTime expiryDate, QString postalCode,
                                                          std::optional<QString> cvv,
                                                          SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = CreditCardCreationEvent{{}, title, number, nameOnCard, expiryDate, postalCode, cvv};
    // A card has no parent folder: std::nullopt makes the root its container, and the right to add
    // is asked there.
    return createElement(_vault.shared_from_this(), std::move(event), std::nullopt, std::move(onSyncFailure));
}

QCoro::Task<void> ProVaultEventsMethods::createIban(QString title, QString number, QString bic, QString holderName,
                                                    SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = IbanCreationEvent{{}, title, number, bic, holderName};
    return createElement(_vault.shared_from_this(), std::move(event), std::nullopt, std::move(onSyncFailure));
}

// --- editions ---

QCoro::Task<void> ProVaultEventsMethods::editInternetAccountName(QString id, QString name) {
    // id is copied into the event and again into the argument. Moving it in either place could
    // leave the other one empty, since the order in which arguments are evaluated is unspecified.
    // The other editions follow the same pattern.
    return edit(_vault.shared_from_this(), InternetAccountNameEditionEvent{id, name, Steps::now(_vault)}, id, false);
}

// The caller decides on the synchronisation here, and with it on the rebuild. With false, the
// edition is queued and the operation ends there.
QCoro::Task<void> ProVaultEventsMethods::editInternetAccountLogin(QString id, QString login, bool withSync) {
    return edit(_vault.shared_from_this(), InternetAccountLoginEditionEvent{id, login, Steps::now(_vault)}, id,
                withSync);
}

QCoro::Task<void> ProVaultEventsMethods::editInternetAccountPassword(QString id, QString password, bool withSync) {
    return edit(_vault.shared_from_this(), InternetAccountPasswordEditionEvent{id, password, Steps::now(_vault)}, id,
                withSync);
}

// The event carries the whole list of addresses, not a difference, so a caller must pass the ones
// to keep as well.
QCoro::Task<void> ProVaultEventsMethods::editInternetAccountUrls(QString id, QStringList urls, bool withSync) {
    return edit(_vault.shared_from_this(), InternetAccountUrlsEditionEvent{id, urls, Steps::now(_vault)}, id, withSync);
}

// An empty note is a value like another: the event is queued with no note in it, and does not mean
// "leave the note as it is".
QCoro::Task<void> ProVaultEventsMethods::editInternetAccountNote(QString id, std::optional<QString> note) {
    return edit(_vault.shared_from_this(), InternetAccountNoteEditionEvent{id, note, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editInternetAccountTotp(QString id, std::optional<TotpUrlDescriptor> totp) {
    return edit(_vault.shared_from_this(), InternetAccountTotpEditionEvent{id, totp, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editSecureCodeName(QString id, QString name) {
    return edit(_vault.shared_from_this(), SecureCodeNameEditionEvent{id, name, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editSecureCodeCode(QString id, QString code) {
    return edit(_vault.shared_from_this(), SecureCodeCodeEditionEvent{id, code, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editSecureCodeNote(QString id, std::optional<QString> note) {
    return edit(_vault.shared_from_this(), SecureCodeNoteEditionEvent{id, note, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editConnectorAccountName(QString id, QString name) {
    return edit(_vault.shared_from_this(), ConnectorAccountNameEditionEvent{id, name, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editConnectorAccountNote(QString id, std::optional<QString> note) {
    return edit(_vault.shared_from_this(), ConnectorAccountNoteEditionEvent{id, note, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editConnectorAccountData(QString id, JsonObjectList accountData) {
    return edit(_vault.shared_from_this(), ConnectorAccountDataEditionEvent{id, accountData, Steps::now(_vault)}, id,
                false);
}

QCoro::Task<void> ProVaultEventsMethods::editCreditCardTitle(QString id, QString title) {
    return edit(_vault.shared_from_this(), CreditCardTitleEditionEvent{id, title, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editCreditCardNumber(QString id, QString number) {
    return edit(_vault.shared_from_this(), CreditCardNumberEditionEvent{id, number, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editCreditCardNameOnCard(QString id, QString nameOnCard) {
    return edit(_vault.shared_from_this(), CreditCardNameOnCardEditionEvent{id, nameOnCard, Steps::now(_vault)}, id,
                false);
}

QCoro::Task<void> ProVaultEventsMethods::editCreditCardExpiryDate(QString id, DateTime expiryDate) {
    return edit(_vault.shared_from_this(), CreditCardExpiryDateEditionEvent{id, expiryDate, Steps::now(_vault)}, id,
                false);
}

QCoro::Task<void> ProVaultEventsMethods::editCreditCardCVV(QString id, std::optional<QString> cvv) {
    // The date comes before the value in this event, the reverse of the other editions; swapping
    // them to match would break the positional initialisation.
    return edit(_vault.shared_from_this(), CreditCardCvvEditionEvent{id, Steps::now(_vault), cvv}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editCreditCardPostalCode(QString id, QString postalCode) {
    return edit(_vault.shared_from_this(), CreditCardPostalCodeEditionEvent{id, postalCode, Steps::now(_vault)}, id,
                false);
}

QCoro::Task<void> ProVaultEventsMethods::editIbanTitle(QString id, QString title) {
    return edit(_vault.shared_from_this(), IbanTitleEditionEvent{id, title, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editIbanNumber(QString id, QString number) {
    return edit(_vault.shared_from_this(), IbanNumberEditionEvent{id, number, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editIbanHolderName(QString id, QString holderName) {
    return edit(_vault.shared_from_this(), IbanHolderNameEditionEvent{id, holderName, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::editIbanBic(QString id, QString bic) {
    return edit(_vault.shared_from_this(), IbanBicEditionEvent{id, bic, Steps::now(_vault)}, id, false);
}

QCoro::Task<void> ProVaultEventsMethods::addInternetAccountUrl(QString id, QString url) {
    // Keeps the vault, and with it what _vault refers to, alive until the edition started below
    // has finished.
    auto self = _vault.shared_from_this();
    const auto state = _vault.unlockedState();
    // An empty address or a locked vault ends the call quietly, with nothing queued and no
    // exception, where the other methods go through requireUnlocked. A caller cannot tell this
    // from a success.
    if (url.isEmpty() || !_vault.isUnlocked() || !state) co_return;
    for (const auto& account : state->internetAccounts) {
        if (account->id != id) continue;
        // The state is shared and read-only, so the list is copied before it grows. With [a, b] in
        // the state and c to add, the edition carries [a, b, c].
        QStringList urls = account->urls;
        urls.append(url);
        // Synchronises at once, so the new address is sent and the state rebuilt before this
        // returns.
        auto step = editInternetAccountUrls(id, urls, true);
        co_await std::move(step);
        co_return;
    }
    // Reached when the loop ends without a match. The search is in the state, not in the queue, so
    // an account that no rebuild has brought into the state yet is not found.
    throw std::out_of_range("the pro vault's state holds no internet account of that id");
}

// --- deletions ---

QCoro::Task<void> ProVaultEventsMethods::deleteInternetAccount(QString id, bool withSync, bool withStateRebuild) {
    // Both flags are passed through as given, which leaves the synchronisation and the rebuild to
    // the caller when they are false.
    return deleteElement(_vault.shared_from_this(), InternetAccountDeletionEvent{id}, id, withSync, withStateRebuild);
}

QCoro::Task<void> ProVaultEventsMethods::deleteSecureCode(QString id, bool withSync, bool withStateRebuild) {
    return deleteElement(_vault.shared_from_this(), SecureCodeDeletionEvent{id}, id, withSync, withStateRebuild);
}

// Deletes the account at the partner first and in the vault second, so a refusal by the partner
// leaves the vault's copy, with its login and password, in place.
QCoro::Task<DeletionStatus> ProVaultEventsMethods::deleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = Steps::requireUnlocked(_vault);
    // Asked before the partner is contacted: a user without the right to delete the element must
    // not get the remote account erased. deleteElement asks it again for the vault's own part.
    Steps::requireAccess(_vault, account->id, SharedVaultOperation::deleteElement);
    // If this request throws, the exception leaves the method directly: no deletion is queued and
    // endOperation is not run.
    auto request =
        connector_api::deleteAccountAndData(account->url, account->login, account->password, _vault._reporter);
    const DeletionStatus status = co_await std::move(request);
    // The vault may have been locked while the partner was answering, so the token is checked
    // before anything more is done with it.
    Steps::ensureUnlockedSince(_vault, token);
    // Any status other than done counts as not deleted and is returned to the caller, with no
    // event queued.
    if (status != DeletionStatus::done) {
        // The partner kept the account: so does the vault.
        Steps::endOperation(_vault, token, nullptr, withStateRebuild);
        co_return status;
    }
    // deleteElement takes a token of its own and calls endOperation itself, so this path must not
    // end the operation a second time.
    auto step =
        deleteElement(self, ConnectorAccountDeletionEvent{account->id}, account->id, withSync, withStateRebuild);
    co_await std::move(step);
    co_return DeletionStatus::done;
}

// Does not contact the partner: just the vault's deletion event is queued, then synchronised, and
// the state rebuilt. The account may therefore still exist on the partner's side.
QCoro::Task<void> ProVaultEventsMethods::forceDeleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account) {
    return deleteElement(_vault.shared_from_this(), ConnectorAccountDeletionEvent{account->id}, account->id, true,
                         true);
}

// Cards and IBANs offer no flags: both deletions synchronise and rebuild at once.
QCoro::Task<void> ProVaultEventsMethods::deleteCreditCard(QString id) {
    return deleteElement(_vault.shared_from_this(), CreditCardDeletionEvent{id}, id, true, true);
}

QCoro::Task<void> ProVaultEventsMethods::deleteIban(QString id) {
    return deleteElement(_vault.shared_from_this(), IbanDeletionEvent{id}, id, true, true);
}

// --- what the stories ask through the element and folder operations ---

QCoro::Task<void> ProVaultEventsMethods::shareCredential(CredentialKind kind, QString id, QString parentId,
                                                         std::optional<QString>) {
    // The choice is made before any task exists, so the folder case throws straight from the call
    // and not on co_await. Folders go through shareFolder instead.
    switch (kind) {
        case CredentialKind::internetAccount:
            return _vault.sharing().setupSharedVaultWithUniqueInternetAccount(std::move(id), std::move(parentId));
        case CredentialKind::secureCode:
            return _vault.sharing().setupSharedVaultWithUniqueSecureCode(std::move(id), std::move(parentId));
        case CredentialKind::connectorAccount:
            return _vault.sharing().setupSharedVaultWithUniqueConnectorAccount(std::move(id), std::move(parentId));
        case CredentialKind::folder:
            break;
    }
    throw std::invalid_argument("a folder is not shared as a credential");
}

QCoro::Task<void> ProVaultEventsMethods::shareFolder(QString folderId, QString folderName, QString parentId,
                                                     std::optional<QString>) {
    return makeFolderShared(std::move(folderId), std::move(folderName), std::move(parentId));
}

AccessLevel ProVaultEventsMethods::accessLevel(const QString& elementId) const {
    return _vault.accessLevel(elementId);
}

// Throws while locked, so callers need not take an empty list for a locked vault. The pointers are
// copied out of the state, and the accounts remain readable after a rebuild replaces it.
std::vector<std::shared_ptr<const InternetAccountState>> ProVaultEventsMethods::shownInternetAccounts() const {
    const auto state = _vault.unlockedState();
    if (!state) throw VaultLockedException();
    return {state->internetAccounts.begin(), state->internetAccounts.end()};
}

QCoro::Task<void> ProVaultEventsMethods::synchroniseWithSharedVaults() {
    return _vault.synchro().launchFullSynchro();
}

QCoro::Task<void> ProVaultEventsMethods::synchroniseThenRefresh() {
    return _vault.synchro().launchProVaultSynchroThenRefreshState();
}

}  // namespace kelvaro
