// Every change of a personal vault's elements and folders, and what they share: element ids,
// where an event goes, the lock test and the rebuild. Creations and editions first, then
// deletions, moves, folders and their sharing.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/platform_and_web_services/connector_api/connector_api.h"
#include "business_logic/services/helpers/string_extension.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/methods/folder_walk.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace kelvaro {

namespace {

using State = PersoVaultStateUnlocked;

// The two idOf overloads, like the two deref ones, let holds read both lists that keep shared
// pointers, such as the internet accounts, and lists that keep the values themselves. Overload
// resolution prefers the shared_ptr form because it is the more specialised template.
template <class T>
const QString& idOf(const std::shared_ptr<const T>& element) {
    return element->id;
}
template <class T>
const QString& idOf(const T& element) {
    return element.id;
}
template <class T>
const T& deref(const std::shared_ptr<const T>& element) {
    return *element;
}
template <class T>
const T& deref(const T& element) {
    return element;
}

// Whether the element of the list with that id already has the value (false when absent).
template <auto List, auto Field, class V>
bool holds(const State& state, const QString& id, const V& value) {
    // The first element with the id decides. False for an absent id means that an edition of an
    // unknown id counts as a change and is still queued.
    for (const auto& element : state.*List)
        if (idOf(element) == id) return std::invoke(Field, deref(element)) == value;
    return false;
}

}  // namespace

// --- common ---

std::uint64_t PersoVaultOrchestrator::_requireUnlocked() const {
    // Both the raw content, where events are queued, and the published unlocked state must be
    // present. The lock count returned is the caller's token: compared after the waits, it tells
    // whether the vault stayed in the same unlocked period.
    if (!_rawContent || !unlockedState()) throw VaultLockedException();
    return _lockCount;
}

// Common end of an operation: the rebuild, then the held failure, then the lock check. The order
// matters: the rebuild also takes place after a failed synchronisation, when events are already
// queued, and the operation's own failure takes precedence over an exception about the lock.
void PersoVaultOrchestrator::_endOperation(std::uint64_t token, std::exception_ptr failure, bool rebuild) {
    // With token 4 and a lock count now at 5, the unlocked period has changed during the
    // operation: even if the vault is open again, it is not rebuilt on behalf of this one.
    const bool sameUnlockedPeriod = _rawContent && _lockCount == token;
    if (rebuild && sameUnlockedPeriod) _publisher->rebuildFullState();
    if (failure) std::rethrow_exception(failure);
    _ensureUnlockedSince(token);
}

// Gives shared ownership, so a caller that holds the result across a co_await keeps the shared
// vault's orchestrator alive. An entry whose orchestrator is null counts as absent and ends in the
// exception.
std::shared_ptr<SharedVaultEventSource> SharedVaultMethods::eventSource(const QString& sharedVaultId) const {
    for (const auto& [id, orchestrator] : sharedVaultOrchestrators)
        if (id == sharedVaultId && orchestrator) return orchestrator;
    throw std::out_of_range("no personal shared vault is open under that id");
}

// Event dates are read from the environment's clock, not from the system directly.
DateTime PersoVaultOrchestrator::_now() const {
    return _environment()->clock->now();
}

// A call uses up a number whether or not an event is queued with it: on device 3 with the counter
// at 41 it gives 3_42 and leaves 42 in the metadata. Ask once per element and keep the id in a
// local.
QString PersoEventMethods::nextElementID() {
    return nextPersonalElementId(_vault.mutableRawContent());
}

// Queues and nothing more: the lock test, the synchronisation and the rebuild are left to the
// caller.
void PersoEventMethods::addEvent(KelvaroEvent event) {
    _vault.mutableRawContent().eventQueue.push_back(std::move(event));
}

// Expects ids already in their inner form: _routeElementEvent gets them from withInnerIds,
// _moveElementAcross builds its copy with them. A shared vault that is not open throws before
// anything is queued; a failed synchronisation throws with the event already queued.
QCoro::Task<void> SharedVaultMethods::_applySharedEvent(QString sharedVaultId, KelvaroEvent event, bool withSync) {
    auto self = _vault.shared_from_this();
    auto target = _vault.sharing().eventSource(sharedVaultId);
    target->addEvent(std::move(event));
    if (withSync) co_await target->synchronizeSharedVault(nullptr);
}

// The element's id alone picks the container. For S/1_2_4, where S stands for a shared vault's id,
// the event goes to S's queue with elId 1_2_4; for 3_42 it goes unchanged to the personal queue.
// The lock test and the rebuild are left to the caller.
QCoro::Task<void> PersoEventMethods::_routeElementEvent(KelvaroEvent event, QString elementId, bool withSync) {
    auto self = _vault.shared_from_this();
    if (ElementIDX::isShared(elementId)) {
        auto step = _vault.sharing()._applySharedEvent(ElementIDX::parentSharedVaultID(elementId),
                                                       withInnerIds(std::move(event)), withSync);
        co_await std::move(step);
        co_return;
    }
    _vault.mutableRawContent().eventQueue.push_back(std::move(event));
    if (withSync) co_await _vault.synchro().launchDeviceSynchro(nullptr);
}

// Synchronises the container that the id belongs to without adding an event; moveFolder uses it to
// send the copies before it deletes the source folder.
QCoro::Task<void> PersoEventMethods::_synchronizeContainerOf(QString id) {
    auto self = _vault.shared_from_this();
    if (ElementIDX::isShared(id)) {
        auto target = _vault.sharing().eventSource(ElementIDX::parentSharedVaultID(id));
        co_await target->synchronizeSharedVault(nullptr);
    } else {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    }
}

// --- creations ---

QCoro::Task<void> PersoEventMethods::_createElement(KelvaroEvent event, QString parentId, bool personalOnly,
                                                    SyncFailureHandler onSyncFailure) {
    // Common course of the creations: choose the container from the parent, fill in the ids,
    // queue, synchronise, rebuild. personalOnly skips the test of parentId, so cards, IBANs and
    // connector accounts go to the personal vault whatever parentId holds.
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    if (!personalOnly && ElementIDX::isShared(parentId)) {
        // A missing shared vault fails here, before anything is queued or rebuilt.
        const QString sharedVaultId = ElementIDX::parentSharedVaultID(parentId);
        auto target = _vault.sharing().eventSource(sharedVaultId);
        // The event is written in the shared vault's own terms: with parent S/1_1_5 and a new id
        // 1_2_8, it holds parentID 1_1_5 and elId 1_2_8, without the S part.
        withIds(event, target->nextSharedElementID(), ElementIDX::elementIDInSharedVault(parentId));
        target->addEvent(std::move(event));
        // A synchronisation failure is held, not thrown at once: the event is already queued, and
        // the rebuild below has to take place first.
        try {
            co_await target->synchronizeSharedVault(nullptr);
        } catch (...) {
            failure = std::current_exception();
        }
    } else {
        // A personal-only creation comes with its parent (the root, or none) already set.
        withIds(event, nextElementID(), personalOnly ? std::nullopt : std::optional<QString>(parentId));
        _vault.mutableRawContent().eventQueue.push_back(std::move(event));
        try {
            co_await _vault.synchro().launchDeviceSynchro(nullptr);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // With a handler, the failure goes to it and the task ends normally; without one,
    // _endOperation rebuilds and then throws it to the awaiting caller. Only a synchronisation's
    // failure can be held here, as the steps before it throw directly.
    if (failure && onSyncFailure) {
        // Queued, and saved by the synchronisation's own error path: the creation stands.
        _vault._endOperation(token, nullptr, true);
        // Called after the rebuild and the lock check; if that check throws, the handler is not
        // called.
        onSyncFailure(failure);
        co_return;
    }
    _vault._endOperation(token, failure, true);
}

// Each creation: its event, whose element id (and parent, for the kinds in folders) the
// container fills in.
QCoro::Task<void> PersoEventMethods::createInternetAccount(QString name, QString login, QString password,
                                                           std::optional<QString> note, QStringList urls,
                                                           std::optional<TotpUrlDescriptor> totp, QString parentId,
                                                           SyncFailureHandler onSyncFailure) {
    // The date is taken here, before the lock test and the numbering in _createElement: it is the
    // time of the call, not that of the synchronisation.
    KelvaroEvent event = InternetAccountCreationEvent{{}, name, urls, login, password, note, totp, {}, _vault._now()};
    return _createElement(std::move(event), parentId, false, std::move(onSyncFailure));
}

QCoro::Task<void> PersoEventMethods::createSecureCode(QString name, QString code, std::optional<QString> note,
                                                      QString parentId, SyncFailureHandler onSyncFailure) {
    // A secure code's creation carries no date, unlike those of internet and connector accounts.
    KelvaroEvent event = SecureCodeCreationEvent{{}, name, code, {}, note};
    return _createElement(std::move(event), parentId, false, std::move(onSyncFailure));
}

QCoro::Task<void> PersoEventMethods::createConnectorAccount(QString name, QString partnerUrl, QString partnerUserId,
                                                            QString password, JsonObjectList accountData) {
    // The parent is set in the event itself: with personalOnly true, _createElement leaves
    // parentID as it is and does not read the root passed as argument. The empty handler means
    // that a failed synchronisation is thrown to the caller.
    const QString root = QStringLiteral("0_0");
    KelvaroEvent event = ConnectorAccountCreationEvent{{},           name, partnerUrl,    partnerUserId, password,
                                                       std::nullopt, root, _vault._now(), accountData};
    return _createElement(std::move(event), root, true, {});
}

QCoro::Task<void> PersoEventMethods::createCreditCard(QString title, QString number, QString nameOnCard,
                                                      DateTime expiryDate, QString postalCode,
                                                      std::optional<QString> cvv, SyncFailureHandler onSyncFailure) {
    // The number goes through removeNonNumericCharacters before it is queued, so the stored value
    // may differ from the text given. The empty parent passed below is never read, because
    // personalOnly is true.
    KelvaroEvent event =
        CreditCardCreationEvent{{}, title, removeNonNumericCharacters(number), nameOnCard, expiryDate, postalCode, cvv};
    return _createElement(std::move(event), QString(), true, std::move(onSyncFailure));
}

QCoro::Task<void> PersoEventMethods::createIban(QString title, QString number, QString bic, QString holderName,
                                                SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = IbanCreationEvent{{}, title, number, bic, holderName};
    return _createElement(std::move(event), QString(), true, std::move(onSyncFailure));
}

// --- editions ---

QCoro::Task<void> PersoEventMethods::_edit(KelvaroEvent event, QString elementId, bool unchanged, bool personalOnly,
                                           bool withSync) {
    // Common course of the editions. The lock test comes before the unchanged test, so an edition
    // on a locked vault throws even if it would change nothing. An unchanged value ends the task
    // with no event, no synchronisation and no rebuild.
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    if (unchanged) co_return;
    std::exception_ptr failure;
    try {
        // Card and IBAN events are queued in the personal vault without reading elementId; the
        // other kinds are routed by it.
        if (personalOnly) {
            _vault.mutableRawContent().eventQueue.push_back(std::move(event));
            if (withSync) co_await _vault.synchro().launchDeviceSynchro(nullptr);
        } else {
            auto step = _routeElementEvent(std::move(event), elementId, withSync);
            co_await std::move(step);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed synchronisation is passed on without a rebuild of the edition's own.
    if (failure) std::rethrow_exception(failure);
    // The rebuild follows withSync: with false the event is only queued, and this edition does not
    // bring the published state up to date.
    _vault._endOperation(token, nullptr, withSync);
}

// Each edition: its event, and where the element's current value is read. The value test
// reads the state before the lock test, which _edit then makes.
namespace {
// A null state gives false instead of a failure: the edition then goes on to _edit, whose lock
// test throws.
bool unchangedIn(const std::shared_ptr<const State>& state, const std::function<bool(const State&)>& test) {
    return state && test(*state);
}
}  // namespace

// The expansion reads _vault and id by name, so it works only inside a method that has a parameter
// called id. The list and the field become template arguments of holds, and value is compared with
// ==.
#define KELVARO_UNCHANGED(List, Field, value) \
    unchangedIn(_vault.unlockedState(), [&](const State& s) { return holds<&State::List, Field>(s, id, value); })

// The last two arguments of _edit are personalOnly and withSync: the event follows the account's
// container and waits in its queue for a later synchronisation.
QCoro::Task<void> PersoEventMethods::editInternetAccountName(QString id, QString name) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::name, name);
    return _edit(InternetAccountNameEditionEvent{id, name, _vault._now()}, id, same, false, false);
}
// Here the caller chooses withSync, and with it whether the state is rebuilt at the end; the
// password and URL editions do the same.
QCoro::Task<void> PersoEventMethods::editInternetAccountLogin(QString id, QString login, bool withSync) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::login, login);
    return _edit(InternetAccountLoginEditionEvent{id, login, _vault._now()}, id, same, false, withSync);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountPassword(QString id, QString password, bool withSync) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::password, password);
    return _edit(InternetAccountPasswordEditionEvent{id, password, _vault._now()}, id, same, false, withSync);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountUrls(QString id, QStringList urls, bool withSync) {
    const QStringList kept = withoutUrlPlaceholders(urls);
    // The comparison uses the cleaned list, the same one that is queued: a difference made only of
    // entries that withoutUrlPlaceholders drops queues nothing.
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::urls, kept);
    return _edit(InternetAccountUrlsEditionEvent{id, kept, _vault._now()}, id, same, false, withSync);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountNote(QString id, std::optional<QString> note) {
    // Optionals compare by presence first: an absent note equals an absent note but differs from
    // an empty one, so going from one to the other is queued as a change.
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::note, note);
    return _edit(InternetAccountNoteEditionEvent{id, note, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountTotp(QString id, std::optional<TotpUrlDescriptor> totp) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::totp, totp);
    return _edit(InternetAccountTotpEditionEvent{id, totp, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoEventMethods::editSecureCodeName(QString id, QString name) {
    const bool same = KELVARO_UNCHANGED(secureCodes, &SecureCodeState::name, name);
    return _edit(SecureCodeNameEditionEvent{id, name, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoEventMethods::editSecureCodeCode(QString id, QString code) {
    const bool same = KELVARO_UNCHANGED(secureCodes, &SecureCodeState::code, code);
    return _edit(SecureCodeCodeEditionEvent{id, code, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoEventMethods::editSecureCodeNote(QString id, std::optional<QString> note) {
    const bool same = KELVARO_UNCHANGED(secureCodes, &SecureCodeState::note, note);
    return _edit(SecureCodeNoteEditionEvent{id, note, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoEventMethods::editConnectorAccountName(QString id, QString name) {
    const bool same = KELVARO_UNCHANGED(connectorAccounts, &ConnectorAccountState::name, name);
    return _edit(ConnectorAccountNameEditionEvent{id, name, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoEventMethods::editConnectorAccountNote(QString id, std::optional<QString> note) {
    const bool same = KELVARO_UNCHANGED(connectorAccounts, &ConnectorAccountState::note, note);
    return _edit(ConnectorAccountNoteEditionEvent{id, note, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoEventMethods::editConnectorAccountData(QString id, JsonObjectList accountData) {
    // The data is compared and queued as a whole list, so the caller passes the complete data, not
    // just the part that changed.
    const bool same = KELVARO_UNCHANGED(connectorAccounts, &ConnectorAccountState::accountData, accountData);
    return _edit(ConnectorAccountDataEditionEvent{id, accountData, _vault._now()}, id, same, false, false);
}
// The card and IBAN editions from here on pass personalOnly true and withSync false: they go to
// the personal queue, without synchronisation or rebuild of their own.
QCoro::Task<void> PersoEventMethods::editCreditCardTitle(QString id, QString title) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::cardTitle, title);
    return _edit(CreditCardTitleEditionEvent{id, title, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editCreditCardNumber(QString id, QString number) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::cardNumber, number);
    return _edit(CreditCardNumberEditionEvent{id, number, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editCreditCardNameOnCard(QString id, QString nameOnCard) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::nameOnCard, nameOnCard);
    return _edit(CreditCardNameOnCardEditionEvent{id, nameOnCard, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editCreditCardExpiryDate(QString id, DateTime expiryDate) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::expiryDate, expiryDate);
    return _edit(CreditCardExpiryDateEditionEvent{id, expiryDate, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editCreditCardCVV(QString id, std::optional<QString> cvv) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::cvv, cvv);
    // This event takes the date before the value, while the other editions here put it last.
    return _edit(CreditCardCvvEditionEvent{id, _vault._now(), cvv}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editCreditCardPostalCode(QString id, QString postalCode) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::postalCode, postalCode);
    return _edit(CreditCardPostalCodeEditionEvent{id, postalCode, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editIbanTitle(QString id, QString title) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::ibanTitle, title);
    return _edit(IbanTitleEditionEvent{id, title, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editIbanNumber(QString id, QString number) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::ibanNumber, number);
    return _edit(IbanNumberEditionEvent{id, number, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editIbanHolderName(QString id, QString holderName) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::holderName, holderName);
    return _edit(IbanHolderNameEditionEvent{id, holderName, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoEventMethods::editIbanBic(QString id, QString bic) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::bic, bic);
    return _edit(IbanBicEditionEvent{id, bic, _vault._now()}, id, same, true, false);
}

#undef KELVARO_UNCHANGED

// A URL edition carries the whole list, so the current one is read and the new URL appended: with
// a and b stored, adding c queues a, b, c. An empty url ends the call before the lock test,
// without an error even on a locked vault.
QCoro::Task<void> PersoEventMethods::addInternetAccountUrl(QString id, QString url) {
    auto self = _vault.shared_from_this();
    if (url.isEmpty()) co_return;
    // The token is not kept: nothing suspends before editInternetAccountUrls, which takes one of
    // its own through _edit.
    _vault._requireUnlocked();
    QStringList urls;
    // Tells an account without URLs, which also leaves the list empty, from an id that no account
    // has.
    bool found = false;
    for (const auto& account : _vault.unlockedState()->internetAccounts) {
        if (account->id != id) continue;
        urls = account->urls;
        found = true;
        break;
    }
    if (!found) throw std::out_of_range("no internet account has that id");
    urls.append(url);
    auto step = editInternetAccountUrls(id, urls, true);
    co_await std::move(step);
}

// --- deletions ---

QCoro::Task<void> PersoEventMethods::deleteInternetAccount(QString id, bool withSync, bool withStateRebuild) {
    // The failure is kept for _endOperation so that a requested rebuild also follows a failed
    // synchronisation, when the deletion is already queued. With both flags false the event just
    // waits in its container's queue, which suits a caller that groups several changes.
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(InternetAccountDeletionEvent{id}, id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

QCoro::Task<void> PersoEventMethods::deleteSecureCode(QString id, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(SecureCodeDeletionEvent{id}, id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

QCoro::Task<DeletionStatus> PersoEventMethods::deleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account, bool withSync, bool withStateRebuild) {
    // The partner is asked first, while the vault still holds the url, login and password that the
    // request needs. Only DeletionStatus::done lets the vault's own deletion go on.
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto request =
        connector_api::deleteAccountAndData(account->url, account->login, account->password, _vault._reporter);
    const DeletionStatus status = co_await std::move(request);
    // The wait for the partner may have spanned a lock: the token is checked before an event is
    // queued.
    _vault._ensureUnlockedSince(token);
    if (status != DeletionStatus::done) {
        // The partner kept the account: so does the vault.
        _vault._endOperation(token, nullptr, withStateRebuild);
        co_return status;
    }
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(ConnectorAccountDeletionEvent{account->id}, account->id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
    // Reached only when the routing succeeded too: a failure there has been thrown by
    // _endOperation, so done means that the partner agreed and the vault's event was queued.
    co_return DeletionStatus::done;
}

// Skips the request to the partner, so nothing is asked of the account there. It suits accounts
// that deleteConnectorAccount or deleteFolderKeepingRefused reported as kept.
QCoro::Task<void> PersoEventMethods::forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        auto step = _routeElementEvent(ConnectorAccountDeletionEvent{account->id}, account->id, true);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

QCoro::Task<void> PersoEventMethods::_queueDeletionAndSynchronise(KelvaroEvent deletion) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // Cards and IBANs go straight to the personal queue, without routing. The event is queued
    // before the try block, so a failed synchronisation is reported while the deletion stays
    // queued.
    _vault.mutableRawContent().eventQueue.push_back(std::move(deletion));
    std::exception_ptr failure;
    try {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

QCoro::Task<void> PersoEventMethods::deleteCreditCard(QString id) {
    return _queueDeletionAndSynchronise(CreditCardDeletionEvent{id});
}

QCoro::Task<void> PersoEventMethods::deleteIban(QString id) {
    return _queueDeletionAndSynchronise(IbanDeletionEvent{id});
}

QCoro::Task<std::vector<PersoEventMethods::KeptConnectorAccount>> PersoEventMethods::deleteFolderKeepingRefused(
    QString id, bool withSync, bool withStateRebuild) {
    // Works through the walk in order, so content goes before the folder that holds it: for F with
    // a sub-folder G that holds a secure code c, the events are c, G, then F. The result lists the
    // connector accounts whose deletion the partner did not confirm; they do not stop the folder's
    // deletion.
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // Every step reads the content as it was when the deletion began.
    const auto steps = walkFolder(*_vault.unlockedState(), id);
    std::vector<KeptConnectorAccount> kept;
    // A failure among the content's deletions is passed on at once, without the folder's own
    // deletion and without a rebuild; what was queued before it stays queued.
    for (const auto& step : steps) {
        if (step.kind == FolderWalkStep::Kind::enter) continue;
        if (step.kind == FolderWalkStep::Kind::leave) {
            // The top folder's leave step ends the loop. Its deletion below is the one event here
            // that may synchronise, so with withSync those queued before it go out at the same
            // time.
            if (step.folderId == id) break;
            auto deletion =
                _vault.events()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
            co_await std::move(deletion);
        } else if (step.element->kind() == CredentialKind::connectorAccount) {
            auto account = std::static_pointer_cast<const ConnectorAccountState>(step.element);
            // Both flags are false: a synchronisation and a rebuild at the end serve all these
            // deletions.
            auto deletion = _vault.elements().deleteConnectorAccount(account, false, false);
            const DeletionStatus status = co_await std::move(deletion);
            if (status != DeletionStatus::done) kept.push_back({account->id, status});
        } else {
            auto deletion = _vault.events()._routeElementEvent(deletionEvent(step.element->kind(), step.element->id),
                                                               step.element->id, false);
            co_await std::move(deletion);
        }
        // The step above may have suspended; a lock in the meantime must stop the loop before the
        // next event.
        _vault._ensureUnlockedSince(token);
    }
    std::exception_ptr failure;
    try {
        auto step = _vault.events()._routeElementEvent(FolderDeletionEvent{id}, id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
    co_return kept;
}

// --- moves ---

namespace {
// Looks through the four credential kinds, so the id of a card or an IBAN is not found. Callers
// rely on the exception for an unknown id and on the element's kind to choose its events.
std::shared_ptr<const CredentialElementState> findElement(const PersoVaultStateUnlocked& state, const QString& id) {
    for (const auto& a : state.internetAccounts)
        if (a->id == id) return a;
    for (const auto& c : state.secureCodes)
        if (c->id == id) return c;
    for (const auto& a : state.connectorAccounts)
        if (a->id == id) return a;
    for (const auto& f : state.folders)
        if (f->id == id) return f;
    throw std::out_of_range("the state has no element with that id");
}
}  // namespace

// A move between containers is a copy under a new id followed by a deletion, since each container
// numbers its own elements. In this order, a failure in between leaves the element twice rather
// than not at all. The rebuild is left to the caller, and folders to moveFolder, as a folder's
// copy holds its name only.
QCoro::Task<void> PersoEventMethods::_moveElementAcross(std::shared_ptr<const CredentialElementState> element,
                                                        QString targetFolderId, bool withSync) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // The copy first (and synchronised, when asked), then the source's removal.
    if (ElementIDX::isShared(targetFolderId)) {
        const QString sharedVaultId = ElementIDX::parentSharedVaultID(targetFolderId);
        auto target = _vault.sharing().eventSource(sharedVaultId);
        // The new id comes from the target's own numbering. The copy is built with inner ids from
        // the start, so it goes to _applySharedEvent without passing through withInnerIds.
        const QString newId = target->nextSharedElementID();
        auto copy = _vault.sharing()._applySharedEvent(
            sharedVaultId,
            copyCreationEvent(*element, newId, ElementIDX::elementIDInSharedVault(targetFolderId), _vault._now()),
            withSync);
        co_await std::move(copy);
    } else {
        // Coming out of a shared vault, the element takes this device's next personal id: on
        // device 3 with the counter at 41, S/1_2_4 is copied as 3_42.
        const QString newId = nextElementID();
        _vault.mutableRawContent().eventQueue.push_back(
            copyCreationEvent(*element, newId, targetFolderId, _vault._now()));
        if (withSync) co_await _vault.synchro().launchDeviceSynchro(nullptr);
    }
    // The copy's synchronisation may have spanned a lock; the source must not be touched then.
    _vault._ensureUnlockedSince(token);
    // A moved connector account lives on as its copy: the partner is not asked.
    auto removal = _routeElementEvent(deletionEvent(element->kind(), element->id), element->id, withSync);
    // Routed by the source's own id, so it goes to the source's container: with withSync true, a
    // move across synchronises the target first and then the source.
    co_await std::move(removal);
}

QCoro::Task<void> PersoEventMethods::_moveElement(QString id, QString targetFolderId, bool withSync,
                                                  bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        // Looked up first, so an unknown id throws before anything is queued; the element also
        // gives the kind that selects the event.
        const auto element = findElement(*_vault.unlockedState(), id);
        // Moving 3_7 into folder 3_2 queues one move event, and the id stays. Moving 3_7 into
        // S/1_1_4 changes container: it becomes a copy under a new id in S and a deletion of 3_7.
        if (inSameContainer(id, targetFolderId)) {
            auto step = _routeElementEvent(moveEvent(element->kind(), id, targetFolderId, _vault._now()), id, withSync);
            co_await std::move(step);
        } else {
            auto step = _moveElementAcross(element, targetFolderId, withSync);
            co_await std::move(step);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

// This method and the next two differ in name only: _moveElement takes the kind from the state,
// not from the method called.
QCoro::Task<void> PersoEventMethods::moveInternetAccount(QString id, QString targetFolderId, bool withSync,
                                                         bool withStateRebuild) {
    return _moveElement(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
}

QCoro::Task<void> PersoEventMethods::moveSecureCode(QString id, QString targetFolderId, bool withSync,
                                                    bool withStateRebuild) {
    return _moveElement(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
}

QCoro::Task<void> PersoEventMethods::moveConnectorAccount(QString id, QString targetFolderId, bool withSync,
                                                          bool withStateRebuild) {
    return _moveElement(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
}

// Within a container one move event is enough. Across containers the tree is recreated: moving
// folder 3_1 with account 3_2 into S/1_1_5 could create folder 1_1_6 under 1_1_5 and account 1_1_7
// under 1_1_6 in S, then delete 3_2 and last 3_1 in the personal vault.
QCoro::Task<void> PersoEventMethods::moveFolder(QString id, QString targetFolderId, bool withSync,
                                                bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        if (inSameContainer(id, targetFolderId)) {
            // The content keeps its ids and moves with the folder.
            auto step =
                _vault.events()._routeElementEvent(FolderMoveEvent{id, targetFolderId, _vault._now()}, id, withSync);
            co_await std::move(step);
        } else {
            // Called for its exception alone: an unknown id ends the move before anything is
            // queued.
            findElement(*_vault.unlockedState(), id);
            // Every step reads the tree as it was when the move began. Each folder is recreated
            // in the target, its content moved into the copy, and the emptied source folder
            // alone is deleted: its content is gone already, and a connector account that only
            // moved must not be deleted at its partner.
            const auto steps = walkFolder(*_vault.unlockedState(), id);
            std::map<QString, QString> copies;  // source folder id -> its copy's full id
            const bool toShared = ElementIDX::isShared(targetFolderId);
            const QString sharedVaultId = toShared ? ElementIDX::parentSharedVaultID(targetFolderId) : QString();
            for (const auto& step : steps) {
                if (step.kind == FolderWalkStep::Kind::enter) {
                    // The top folder's copy goes into the target, a sub-folder's into the copy of
                    // its parent. This needs a walk that enters a parent before its children: at
                    // throws when the parent has no copy yet.
                    const QString parent = step.folderId == id ? targetFolderId : copies.at(step.parentId);
                    if (!step.element) throw std::out_of_range("the state has no folder with that id");
                    if (toShared) {
                        auto target = _vault.sharing().eventSource(sharedVaultId);
                        const QString newId = target->nextSharedElementID();
                        target->addEvent(copyCreationEvent(*step.element, newId,
                                                           ElementIDX::elementIDInSharedVault(parent), _vault._now()));
                        // Kept in full form, vault id and inner id, so that an id later read from
                        // copies is still recognised by isShared and can be cut down to its inner
                        // part.
                        copies[step.folderId] = sharedVaultId + QLatin1Char('/') + newId;
                    } else {
                        const QString newId = _vault.events().nextElementID();
                        _vault.mutableRawContent().eventQueue.push_back(
                            copyCreationEvent(*step.element, newId, parent, _vault._now()));
                        copies[step.folderId] = newId;
                    }
                } else if (step.kind == FolderWalkStep::Kind::element) {
                    // No synchronisation per element: the copy waits in the target's queue and the
                    // deletion in the source's.
                    auto move = _vault.events()._moveElementAcross(step.element, copies.at(step.folderId), false);
                    co_await std::move(move);
                } else if (step.folderId != id) {
                    // By this leave step the sub-folder's elements have been moved out by the
                    // steps before it. The top folder is skipped here and deleted last, below.
                    auto deletion =
                        _vault.events()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
                    co_await std::move(deletion);
                }
                _vault._ensureUnlockedSince(token);
            }
            // The target's container goes first: a failure here throws past the deletion of the
            // source folder. With withSync false both containers keep their events queued.
            if (withSync) {
                auto sync = _vault.events()._synchronizeContainerOf(targetFolderId);
                co_await std::move(sync);
            }
            _vault._ensureUnlockedSince(token);
            // With withSync true this synchronises the source's container, whose queue also holds
            // the deletions added during the walk.
            auto deletion = _vault.events()._routeElementEvent(FolderDeletionEvent{id}, id, withSync);
            co_await std::move(deletion);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

// Queues a placement and nothing else: the shared vault's content and ids do not change. An id of
// any element inside it will do, because just the vault part is used.
QCoro::Task<void> PersoEventMethods::moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                               bool withSync) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // A shared vault is never placed inside a shared vault.
    if (ElementIDX::isShared(targetFolderId)) throw MoveSharedVaultInsideSharedVaultException();
    // Each member records the placement in their own vault, never in the shared vault.
    _vault.mutableRawContent().eventQueue.push_back(
        SharedVaultMoveToFolder{ElementIDX::parentSharedVaultID(idInSharedVault), targetFolderId});
    // Without synchronisation the task ends here, with the placement queued and no rebuild; a
    // caller that needs the new state has to rebuild it.
    if (!withSync) co_return;
    std::exception_ptr failure;
    try {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

// --- folders ---

QCoro::Task<void> PersoEventMethods::createFolder(QString name, QString parentId) {
    // A folder takes the same course as the elements: the parent decides the container, and
    // _createElement fills in the id and parent left empty here. With no handler, a failed
    // synchronisation is thrown.
    KelvaroEvent event = FolderCreationEvent{{}, name, {}};
    return _vault.events()._createElement(std::move(event), parentId, false, {});
}

QCoro::Task<void> PersoEventMethods::editFolderName(QString id, QString name) {
    // Unlike the element editions, a rename is not compared with the current name: it is queued
    // and synchronised even when the name is the same.
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        // S/ followed by kRootFolderId takes the first branch; its event names no element, so it
        // goes to the shared vault directly. Another folder, such as S/1_1_6 or a personal one,
        // gets an ordinary folder edition.
        if (ElementIDX::isShared(id) && ElementIDX::elementIDInSharedVault(id) == QLatin1String(kRootFolderId)) {
            // A shared vault's root folder is the shared vault: its name is the shared vault's.
            auto step = _vault.sharing()._applySharedEvent(ElementIDX::parentSharedVaultID(id),
                                                           SharedVaultNameEditionEvent{name}, true);
            co_await std::move(step);
        } else {
            auto step = _vault.events()._routeElementEvent(FolderEditionEvent{id, name, _vault._now()}, id, true);
            co_await std::move(step);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

// Creates a shared vault, moves the folder's content into its root, places the vault under
// parentId and deletes the source folder. The two refusals come before the creation, so they leave
// nothing behind.
QCoro::Task<void> PersoEventMethods::makeFolderShared(QString folderId, QString folderName, QString memberName,
                                                      QString parentId) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    if (ElementIDX::isShared(folderId))
        throw std::runtime_error("Cannot share a folder that is already in a shared vault");
    if (_vault.unlockedState()->hasSharedVaultChild(folderId)) throw CannotShareAFolderAlreadyContainingASharedFolder();
    // Outside the try block: if the creation fails, its exception goes to the caller without a
    // rebuild from here.
    auto creation = _vault.sharing().createSharedVault(folderName, std::move(memberName), false);
    const QString sharedVaultId = co_await std::move(creation);
    _vault._ensureUnlockedSince(token);
    const QString sharedRoot = sharedVaultId + QLatin1Char('/') + QLatin1String(kRootFolderId);
    std::exception_ptr failure;
    try {
        // The content goes into the shared vault's root, sub-folders recreated there; the tree is
        // read as it was before the first move. Moved connector accounts live on as their copies.
        const auto steps = walkFolder(*_vault.unlockedState(), folderId);
        std::map<QString, QString> copies{{folderId, sharedRoot}};  // source folder -> its copy's full id
        for (const auto& step : steps) {
            if (step.kind == FolderWalkStep::Kind::enter) {
                // The folder itself gets no copy, because the shared root takes its place: copies
                // links the two from the start. If the folder is 3_1, its direct sub-folder 3_4 is
                // therefore created under kRootFolderId in the shared vault.
                if (step.folderId == folderId) continue;
                if (!step.element) throw std::out_of_range("the state has no folder with that id");
                auto target = _vault.sharing().eventSource(sharedVaultId);
                const QString newId = target->nextSharedElementID();
                target->addEvent(copyCreationEvent(
                    *step.element, newId, ElementIDX::elementIDInSharedVault(copies.at(step.parentId)), _vault._now()));
                copies[step.folderId] = sharedVaultId + QLatin1Char('/') + newId;
            } else if (step.kind == FolderWalkStep::Kind::element) {
                // The copy goes to the shared vault's queue and the source's deletion to the
                // personal one; neither is synchronised at this step.
                auto move = _vault.events()._moveElementAcross(step.element, copies.at(step.folderId), false);
                co_await std::move(move);
            } else if (step.folderId != folderId) {
                auto deletion =
                    _vault.events()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
                co_await std::move(deletion);
            }
            _vault._ensureUnlockedSince(token);
        }
        // The placement names a folder of the personal vault, so a parentId inside a shared vault
        // gets none.
        if (!ElementIDX::isShared(parentId))
            _vault.mutableRawContent().eventQueue.push_back(SharedVaultMoveToFolder{sharedVaultId, parentId});
        // The copies reach the server now or with the next synchronisation.
        try {
            auto sync = _vault.sharing().eventSource(sharedVaultId)->synchronizeSharedVault(nullptr);
            co_await std::move(sync);
        } catch (...) {
        }
        _vault._ensureUnlockedSince(token);
        // Synchronises the personal vault, whose queue now also holds the placement, if there is
        // one, and the deletions added during the walk.
        auto deletion = _vault.events()._routeElementEvent(FolderDeletionEvent{folderId}, folderId, true);
        co_await std::move(deletion);
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, true);
}

// --- what the stories share with pro vaults ---

QCoro::Task<void> PersoEventMethods::deleteFolder(QString id, bool withSync, bool withStateRebuild) {
    // The list of connector accounts that partners kept is dropped here: a caller that must report
    // them uses deleteFolderKeepingRefused.
    auto self = _vault.shared_from_this();
    auto deletion = deleteFolderKeepingRefused(std::move(id), withSync, withStateRebuild);
    co_await std::move(deletion);
}

QCoro::Task<void> PersoEventMethods::shareCredential(CredentialKind kind, QString id, QString parentId,
                                                     std::optional<QString> memberName) {
    // This is a plain function, not a coroutine: its exceptions are thrown at the call itself, not
    // when the task is awaited.
    if (!memberName) throw std::invalid_argument("a personal shared vault needs the member's name");
    switch (kind) {
        case CredentialKind::internetAccount:
            return _vault.sharing().setupSharedVaultWithUniqueInternetAccount(std::move(id), std::move(parentId),
                                                                              *memberName);
        case CredentialKind::secureCode:
            return _vault.sharing().setupSharedVaultWithUniqueSecureCode(std::move(id), std::move(parentId),
                                                                         *memberName);
        case CredentialKind::connectorAccount:
            return _vault.sharing().setupSharedVaultWithUniqueConnectorAccount(std::move(id), std::move(parentId),
                                                                               *memberName);
        case CredentialKind::folder:
            // Leaves the switch for the exception below: folders go through shareFolder.
            break;
    }
    throw std::invalid_argument("a folder is not shared as a credential");
}

QCoro::Task<void> PersoEventMethods::shareFolder(QString folderId, QString folderName, QString parentId,
                                                 std::optional<QString> memberName) {
    // Must come before *memberName is read, as reading an empty optional is undefined. It is
    // thrown at the call, like the one in shareCredential.
    if (!memberName) throw std::invalid_argument("a personal shared vault needs the member's name");
    return makeFolderShared(std::move(folderId), std::move(folderName), *memberName, std::move(parentId));
}

std::vector<PasswordHistoryEntry> PersoEventMethods::getPasswordEditionHistory(const QString& id) const {
    return _vault.accountChecks().getPasswordEditionHistory(id);
}

std::vector<std::shared_ptr<const InternetAccountState>> PersoEventMethods::shownInternetAccounts() const {
    // The local pointer holds one state while its list is copied. The caller gets a vector of its
    // own, but its entries point to the same accounts as the state.
    const auto state = _vault.unlockedState();
    if (!state) throw VaultLockedException();
    return {state->internetAccounts.begin(), state->internetAccounts.end()};
}

QCoro::Task<void> PersoEventMethods::synchroniseWithSharedVaults() {
    // Awaited here instead of handing the task on, so that self holds the vault until the
    // synchronisation ends.
    auto self = _vault.shared_from_this();
    auto sync = _vault.synchro().launchFullSynchro();
    co_await std::move(sync);
}

QCoro::Task<void> PersoEventMethods::synchroniseThenRefresh() {
    // The task is handed on as it is, with no lock test made here.
    return _vault.synchro().launchDeviceSynchroThenRefreshState();
}

}  // namespace kelvaro
