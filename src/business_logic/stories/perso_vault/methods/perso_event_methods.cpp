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

// --- common ---

std::uint64_t PersoVaultOrchestrator::_requireUnlocked() const {
    // Both tests count: content without an unlocked state is refused as locked too. The count
    // returned is the operation's token, to be given to _ensureUnlockedSince after a suspension or
    // to _endOperation at the end.
    if (!_rawContent || !unlockedState()) throw VaultLockedException();
    return _lockCount;
}

std::uint64_t PersoVaultOrchestrator::_requireContent() const {
    // An event queued while the wipe waits would go with the content, unsaved.
    if (!_rawContent || _wipePending) throw std::logic_error("the vault holds no content to queue an event in");
    // The same kind of token as _requireUnlocked gives, so _endOperation treats both alike. What
    // differs is the test: this one asks for content that can take an event, not for an unlocked
    // state.
    return _lockCount;
}

// The common end of the operations: rebuilds the state when asked, then passes the failure on,
// then tests the lock. A rebuild happens only if the content is there and the lock count is still
// the token's: with token 3 and a count of 4 by now, nothing is rebuilt.
void PersoVaultOrchestrator::_endOperation(std::uint64_t token, std::exception_ptr failure, bool rebuild) {
    const bool sameUnlockedPeriod = _rawContent && _lockCount == token;
    if (rebuild && sameUnlockedPeriod) _publisher->_rebuildFullState();
    // Comes after the rebuild, so that the screens show what was queued before the failure, and
    // before the lock test, so that the caller gets the operation's own failure first.
    if (failure) std::rethrow_exception(failure);
    _ensureUnlockedSince(token);
}

// An entry whose pointer is null counts as not open and ends in the same exception as an unknown
// id. The shared pointer returned keeps the shared vault's object alive while a caller awaits its
// synchronisation.
std::shared_ptr<SharedVaultEventSource> SharedVaultMethods::eventSource(const QString& sharedVaultId) const {
    for (const auto& [id, orchestrator] : sharedVaultOrchestrators)
        if (id == sharedVaultId && orchestrator) return orchestrator;
    throw std::out_of_range("no personal shared vault is open under that id");
}

DateTime PersoVaultOrchestrator::_now() const {
    return _environment()->clock->now();
}

// Callers queue the creation right after taking the id, with no suspension between the two, so no
// other coroutine's creation can come in between. Keep the two steps together.
QString PersoEventMethods::_nextElementID() {
    return nextPersonalElementId(_vault.mutableRawContent());
}

void PersoEventMethods::addEvent(KelvaroEvent event) {
    _vault.mutableRawContent().eventQueue.push_back(std::move(event));
}

// Expects an event whose ids are already those used inside the shared vault; _routeElementEvent
// converts them before it calls this. An unknown shared vault throws before anything is added,
// while a failed synchronisation comes after the event was handed over.
QCoro::Task<void> SharedVaultMethods::_applySharedEvent(QString sharedVaultId, KelvaroEvent event, bool withSync) {
    auto self = _vault.shared_from_this();
    auto target = _vault.sharing().eventSource(sharedVaultId);
    target->addEvent(std::move(event));
    if (withSync) co_await target->synchronizeSharedVault(nullptr);
}

// The shape of the element's id alone decides where the event goes. For V/1_4 it is handed to
// shared vault V with its ids turned into inner ones such as 1_4; for 1_4 it joins this vault's
// own queue unchanged. Neither the element's existence nor the lock is tested here: callers do
// that, and they also rebuild the state.
QCoro::Task<void> PersoEventMethods::_routeElementEvent(KelvaroEvent event, QString elementId, bool withSync) {
    auto self = _vault.shared_from_this();
    if (ElementIDX::isShared(elementId)) {
        auto step = _vault.sharing()._applySharedEvent(ElementIDX::parentSharedVaultID(elementId),
                                                       withInnerIds(std::move(event)), withSync);
        co_await std::move(step);
        co_return;
    }
    // Queued before the synchronisation starts, so that this very synchronisation can send it.
    _vault.mutableRawContent().eventQueue.push_back(std::move(event));
    if (withSync) co_await _vault.synchro().launchDeviceSynchro(nullptr);
}

// The single synchronisation that follows a batch of events queued without one. It chooses between
// shared vault and device by the same test of the id as _routeElementEvent.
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
    auto self = _vault.shared_from_this();
    // Taken before anything is queued: a locked vault is refused with nothing changed, and the
    // token lets the end of the creation tell whether the vault was locked during the
    // synchronisation.
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    // personalOnly is tested first because cards and IBANs come with a null parent id, which says
    // nothing about a container.
    if (!personalOnly && ElementIDX::isShared(parentId)) {
        // A missing shared vault fails here, before anything is queued or rebuilt.
        const QString sharedVaultId = ElementIDX::parentSharedVaultID(parentId);
        auto target = _vault.sharing().eventSource(sharedVaultId);
        // For the parent V/0_7, the event takes its id from V's own numbering and 0_7 as its
        // parent: inside a shared vault, ids carry no vault prefix.
        withIds(event, target->nextSharedElementID(), ElementIDX::elementIDInSharedVault(parentId));
        target->addEvent(std::move(event));
        try {
            co_await target->synchronizeSharedVault(nullptr);
        } catch (...) {
            // Kept instead of thrown, because the creation is already queued and the state must be
            // rebuilt to show it before the failure goes on.
            failure = std::current_exception();
        }
    } else {
        // A personal-only creation comes with its parent (the root, or none) already set.
        withIds(event, _nextElementID(), personalOnly ? std::nullopt : std::optional<QString>(parentId));
        // From here the creation stands whatever the synchronisation does; the catch below records
        // the failure without taking the event back.
        _vault.mutableRawContent().eventQueue.push_back(std::move(event));
        try {
            co_await _vault.synchro().launchDeviceSynchro(nullptr);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // With a handler, a failed synchronisation ends the creation normally: the state is rebuilt,
    // then the handler gets the failure. If the lock test in _endOperation throws, the handler is
    // not called. Without a handler, the failure is thrown to the caller after the rebuild.
    if (failure && onSyncFailure) {
        // Queued, and saved by the synchronisation's own error path: the creation stands.
        _vault._endOperation(token, nullptr, true);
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
    KelvaroEvent event = InternetAccountCreationEvent{{}, name, urls, login, password, note, totp, {}, _vault._now()};
    return _createElement(std::move(event), parentId, false, std::move(onSyncFailure));
}

QCoro::Task<void> PersoEventMethods::createSecureCode(QString name, QString code, std::optional<QString> note,
                                                      QString parentId, SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = SecureCodeCreationEvent{{}, name, code, {}, note};
    return _createElement(std::move(event), parentId, false, std::move(onSyncFailure));
}

// Sets the root as parent in the event itself and asks for a personal-only creation, so
// _createElement leaves the parent alone. No handler is given: a failed synchronisation is thrown
// to the caller.
QCoro::Task<void> PersoEventMethods::createConnectorAccount(QString name, QString partnerUrl, QString partnerUserId,
                                                            QString password, JsonObjectList accountData) {
    const QString root = QStringLiteral("0_0");
    KelvaroEvent event = ConnectorAccountCreationEvent{{},           name, partnerUrl,    partnerUserId, password,
                                                       std::nullopt, root, _vault._now(), accountData};
    return _createElement(std::move(event), root, true, {});
}

QCoro::Task<void> PersoEventMethods::createCreditCard(QString title, QString number, QString nameOnCard,
                                                      DateTime expiryDate, QString postalCode,
                                                      std::optional<QString> cvv, SyncFailureHandler onSyncFailure) {
    KelvaroEvent event =
        CreditCardCreationEvent{{}, title, removeNonNumericCharacters(number), nameOnCard, expiryDate, postalCode, cvv};
    // The null parent is never used: personalOnly makes _createElement pass no parent at all to
    // withIds. Cards therefore go to this vault's own queue, never to a shared vault.
    return _createElement(std::move(event), QString(), true, std::move(onSyncFailure));
}

QCoro::Task<void> PersoEventMethods::createIban(QString title, QString number, QString bic, QString holderName,
                                                SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = IbanCreationEvent{{}, title, number, bic, holderName};
    // Personal-only with a null parent, on the same path as a card.
    return _createElement(std::move(event), QString(), true, std::move(onSyncFailure));
}

// --- editions ---

QCoro::Task<void> PersoEventMethods::_edit(KelvaroEvent event, QString elementId, bool personalOnly, bool withSync,
                                           bool lockTest) {
    // Holds the vault alive until the coroutine ends, since the caller may let go of it while the
    // synchronisation is awaited. The other coroutines here begin the same way for the same
    // reason.
    auto self = _vault.shared_from_this();
    // Card editions refuse a locked vault as such; the others fail for want of the queue.
    const auto token = lockTest ? _vault._requireUnlocked() : _vault._requireContent();
    std::exception_ptr failure;
    // The queue comes before the synchronisation in both branches, so a failed synchronisation
    // leaves the edition queued.
    try {
        // Cards and IBANs skip the routing by id and go straight to this vault's queue; the other
        // kinds may live in a shared vault and are routed.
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
    // The state is rebuilt only when a synchronisation was asked for. A caller that queues several
    // editions without one has to synchronise or refresh afterwards for the state to show them.
    // The lock test runs in both cases.
    _vault._endOperation(token, nullptr, withSync);
}

// Each edition: its event, queued whatever the element holds (the edit stories call only the
// editions of the fields that changed).
QCoro::Task<void> PersoEventMethods::editInternetAccountName(QString id, QString name) {
    // Neither synchronised nor rebuilt here: the event waits in the queue of the element's
    // container until a later step takes it up.
    return _edit(InternetAccountNameEditionEvent{id, name, _vault._now()}, id, false, false);
}
// withSync decides two things at once in _edit: the synchronisation and the rebuild that follows
// it.
QCoro::Task<void> PersoEventMethods::editInternetAccountLogin(QString id, QString login, bool withSync) {
    return _edit(InternetAccountLoginEditionEvent{id, login, _vault._now()}, id, false, withSync);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountPassword(QString id, QString password, bool withSync) {
    return _edit(InternetAccountPasswordEditionEvent{id, password, _vault._now()}, id, false, withSync);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountUrls(QString id, QStringList urls, bool withSync) {
    // The event carries the whole list and not a difference, so a caller has to give the addresses
    // it wants to keep as well; addInternetAccountUrl does so by appending to the current list.
    const QStringList kept = withoutUrlPlaceholders(urls);
    return _edit(InternetAccountUrlsEditionEvent{id, kept, _vault._now()}, id, false, withSync);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountNote(QString id, std::optional<QString> note) {
    return _edit(InternetAccountNoteEditionEvent{id, note, _vault._now()}, id, false, false);
}
QCoro::Task<void> PersoEventMethods::editInternetAccountTotp(QString id, std::optional<TotpUrlDescriptor> totp) {
    return _edit(InternetAccountTotpEditionEvent{id, totp, _vault._now()}, id, false, false);
}
QCoro::Task<void> PersoEventMethods::editSecureCodeName(QString id, QString name) {
    return _edit(SecureCodeNameEditionEvent{id, name, _vault._now()}, id, false, false);
}
QCoro::Task<void> PersoEventMethods::editSecureCodeCode(QString id, QString code) {
    return _edit(SecureCodeCodeEditionEvent{id, code, _vault._now()}, id, false, false);
}
QCoro::Task<void> PersoEventMethods::editSecureCodeNote(QString id, std::optional<QString> note) {
    return _edit(SecureCodeNoteEditionEvent{id, note, _vault._now()}, id, false, false);
}
QCoro::Task<void> PersoEventMethods::editConnectorAccountName(QString id, QString name) {
    return _edit(ConnectorAccountNameEditionEvent{id, name, _vault._now()}, id, false, false);
}
QCoro::Task<void> PersoEventMethods::editConnectorAccountNote(QString id, std::optional<QString> note) {
    return _edit(ConnectorAccountNoteEditionEvent{id, note, _vault._now()}, id, false, false);
}
QCoro::Task<void> PersoEventMethods::editConnectorAccountData(QString id, JsonObjectList accountData) {
    return _edit(ConnectorAccountDataEditionEvent{id, accountData, _vault._now()}, id, false, false);
}
// The first flag keeps the event in this vault's own queue; the last one makes _edit use
// _requireUnlocked, so that a locked vault gives VaultLockedException. The other card editions
// pass the same flags.
QCoro::Task<void> PersoEventMethods::editCreditCardTitle(QString id, QString title) {
    return _edit(CreditCardTitleEditionEvent{id, title, _vault._now()}, id, true, false, true);
}
QCoro::Task<void> PersoEventMethods::editCreditCardNumber(QString id, QString number) {
    return _edit(CreditCardNumberEditionEvent{id, number, _vault._now()}, id, true, false, true);
}
QCoro::Task<void> PersoEventMethods::editCreditCardNameOnCard(QString id, QString nameOnCard) {
    return _edit(CreditCardNameOnCardEditionEvent{id, nameOnCard, _vault._now()}, id, true, false, true);
}
QCoro::Task<void> PersoEventMethods::editCreditCardExpiryDate(QString id, DateTime expiryDate) {
    return _edit(CreditCardExpiryDateEditionEvent{id, expiryDate, _vault._now()}, id, true, false, true);
}
QCoro::Task<void> PersoEventMethods::editCreditCardCVV(QString id, std::optional<QString> cvv) {
    // The date stands before the value in this event, while the other editions put it last. The
    // braces fill the fields by position, so the order matters.
    return _edit(CreditCardCvvEditionEvent{id, _vault._now(), cvv}, id, true, false, true);
}
QCoro::Task<void> PersoEventMethods::editCreditCardPostalCode(QString id, QString postalCode) {
    return _edit(CreditCardPostalCodeEditionEvent{id, postalCode, _vault._now()}, id, true, false, true);
}
// IBAN editions are personal-only like the cards' but do not ask for the lock test: they need only
// content that can take an event.
QCoro::Task<void> PersoEventMethods::editIbanTitle(QString id, QString title) {
    return _edit(IbanTitleEditionEvent{id, title, _vault._now()}, id, true, false);
}
QCoro::Task<void> PersoEventMethods::editIbanNumber(QString id, QString number) {
    return _edit(IbanNumberEditionEvent{id, number, _vault._now()}, id, true, false);
}
QCoro::Task<void> PersoEventMethods::editIbanHolderName(QString id, QString holderName) {
    return _edit(IbanHolderNameEditionEvent{id, holderName, _vault._now()}, id, true, false);
}
QCoro::Task<void> PersoEventMethods::editIbanBic(QString id, QString bic) {
    return _edit(IbanBicEditionEvent{id, bic, _vault._now()}, id, true, false);
}

// Adds one address by sending the full list again: with the addresses a and b, adding c makes an
// edition with a, b, c. An unknown id throws, unlike an empty address or a locked vault.
QCoro::Task<void> PersoEventMethods::addInternetAccountUrl(QString id, QString url) {
    auto self = _vault.shared_from_this();
    // An empty address, or a locked vault, leaves the account as it is without a word.
    if (url.isEmpty() || !_vault.isUnlocked() || !_vault.unlockedState()) co_return;
    QStringList urls;
    bool found = false;
    for (const auto& account : _vault.unlockedState()->internetAccounts) {
        if (account->id != id) continue;
        urls = account->urls;
        found = true;
        break;
    }
    if (!found) throw std::out_of_range("no internet account has that id");
    urls.append(url);
    // Asks for the synchronisation, and so also for the rebuild: the new address is shown once
    // this returns.
    auto step = editInternetAccountUrls(id, urls, true);
    co_await std::move(step);
}

// --- deletions ---

QCoro::Task<void> PersoEventMethods::_deleteElement(KelvaroEvent deletion, QString id, bool withSync,
                                                    bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    // Unlike _edit, a failure is held back here until _endOperation has rebuilt the state, when a
    // rebuild was asked for.
    try {
        auto step = _routeElementEvent(std::move(deletion), id, withSync);
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    // Synchronisation and rebuild are separate choices. A caller deleting several elements can
    // pass false for both and do each once at the end.
    _vault._endOperation(token, failure, withStateRebuild);
}

QCoro::Task<void> PersoEventMethods::deleteInternetAccount(QString id, bool withSync, bool withStateRebuild) {
    return _deleteElement(InternetAccountDeletionEvent{id}, id, withSync, withStateRebuild);
}

QCoro::Task<void> PersoEventMethods::deleteSecureCode(QString id, bool withSync, bool withStateRebuild) {
    return _deleteElement(SecureCodeDeletionEvent{id}, id, withSync, withStateRebuild);
}

// Asks the partner first and queues the deletion only when the answer is done, so a refusal leaves
// the vault's log unchanged. A refusal comes back as a status, not as an exception; a
// synchronisation that fails after the partner's agreement is thrown, with the deletion already
// queued if the queuing itself went through.
QCoro::Task<DeletionStatus> PersoEventMethods::deleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto request =
        connector_api::deleteAccountAndData(account->url, account->login, account->password, _vault._reporter);
    const DeletionStatus status = co_await std::move(request);
    // The request may take long, and the vault may have been locked or its content replaced
    // meanwhile. Nothing may be queued before this test.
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
    co_return DeletionStatus::done;
}

// Removes the account from the vault without asking the partner, for whatever answer the partner
// gave or would give. It always synchronises and rebuilds.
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

// For the kinds that exist only in the personal vault: no id is looked at, and the event goes to
// the vault's own queue. The state is rebuilt even after a failed synchronisation, since the
// deletion is queued by then.
QCoro::Task<void> PersoEventMethods::_queueDeletionAndSynchronise(KelvaroEvent deletion) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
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

// The variant that asks the partners. The result lists the connector accounts whose deletion was
// not done, each with the status received; an empty list means that none was refused.
QCoro::Task<std::vector<PersoEventMethods::KeptConnectorAccount>> PersoEventMethods::deleteFolderKeepingRefused(
    QString id, bool withSync, bool withStateRebuild) {
    return _deleteFolder(std::move(id), withSync, withStateRebuild, true);
}

// Deletes the content from the inside out, then the folder. For a folder F holding account A and a
// sub-folder G with code C, the walk gives enter F, A, enter G, C, leave G, leave F, and the
// deletions come as A, C, G, F. With askPartners false, connector accounts are deleted by event
// alone, which makeFolderShared needs once it has copied them.
QCoro::Task<std::vector<PersoEventMethods::KeptConnectorAccount>> PersoEventMethods::_deleteFolder(
    QString id, bool withSync, bool withStateRebuild, bool askPartners) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // Every step reads the content as it was when the deletion began.
    const auto steps = walkFolder(*_vault.unlockedState(), id);
    std::vector<KeptConnectorAccount> kept;
    // A failure among the content's deletions is passed on at once, without the folder's own
    // deletion and without a rebuild; what was queued before it stays queued.
    for (const auto& step : steps) {
        // Nothing to do on the way in: a folder's deletion has to follow that of its content, so
        // it is made on the leave step.
        if (step.kind == FolderWalkStep::Kind::enter) continue;
        if (step.kind == FolderWalkStep::Kind::leave) {
            // The top folder's own deletion is left to the code below the loop, where it carries
            // the caller's withSync. Being the last event, its synchronisation can send the whole
            // batch.
            if (step.folderId == id) break;
            auto deletion =
                _vault.events()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
            co_await std::move(deletion);
        } else if (askPartners && step.element->kind() == CredentialKind::connectorAccount) {
            // The cast is sound because the kind was tested just above.
            auto account = std::static_pointer_cast<const ConnectorAccountState>(step.element);
            // No synchronisation and no rebuild for each account: both wait for the end of the
            // whole deletion.
            auto deletion = _vault.elements().deleteConnectorAccount(account, false, false);
            const DeletionStatus status = co_await std::move(deletion);
            // A refusal does not stop the walk. The remaining content and the folder itself are
            // still deleted, and the caller learns of the account through this list.
            if (status != DeletionStatus::done) kept.push_back({account->id, status});
        } else {
            auto deletion = _vault.events()._routeElementEvent(deletionEvent(step.element->kind(), step.element->id),
                                                               step.element->id, false);
            co_await std::move(deletion);
        }
        // Each step may suspend, and the steps were read from the state at the start. Once the
        // vault has been locked in between, going on would queue deletions in content that is no
        // longer the one walked.
        _vault._ensureUnlockedSince(token);
    }
    std::exception_ptr failure;
    // Only this last deletion is guarded, so only its failure goes through the rebuild before it
    // is thrown.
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
// Looks through the kinds that can stand in a folder, and through the folders themselves; cards
// and IBANs are not searched. It throws instead of returning null, so callers use the result
// without a test.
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

// Moves between containers by making a copy under a new id and deleting the source. If the copy or
// its synchronisation throws, the deletion is not reached: a failure may leave the element in both
// places, but not in neither. It does not rebuild the state; its callers do that once for the
// whole move.
QCoro::Task<void> PersoEventMethods::_moveElementAcross(std::shared_ptr<const CredentialElementState> element,
                                                        QString targetFolderId, bool withSync) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // The copy first (and synchronised, when asked), then the source's removal.
    if (ElementIDX::isShared(targetFolderId)) {
        const QString sharedVaultId = ElementIDX::parentSharedVaultID(targetFolderId);
        auto target = _vault.sharing().eventSource(sharedVaultId);
        // The inner id of the copy, without the vault's prefix. With the target V/0_2, the
        // creation goes to V under this id, with 0_2 as its parent.
        const QString newId = target->nextSharedElementID();
        auto copy = _vault.sharing()._applySharedEvent(
            sharedVaultId,
            copyCreationEvent(*element, newId, ElementIDX::elementIDInSharedVault(targetFolderId), _vault._now()),
            withSync);
        co_await std::move(copy);
    } else {
        const QString newId = _nextElementID();
        _vault.mutableRawContent().eventQueue.push_back(
            copyCreationEvent(*element, newId, targetFolderId, _vault._now()));
        if (withSync) co_await _vault.synchro().launchDeviceSynchro(nullptr);
    }
    // Making the copy may have suspended, so the lock is tested again before the removal is
    // queued.
    _vault._ensureUnlockedSince(token);
    // A moved connector account lives on as its copy: the partner is not asked.
    auto removal = _routeElementEvent(deletionEvent(element->kind(), element->id), element->id, withSync);
    co_await std::move(removal);
}

QCoro::Task<void> PersoEventMethods::_moveElement(CredentialKind kind, QString id, QString targetFolderId,
                                                  bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
        // The container is what counts, not the folder: from V/0_3 to V/0_5 is one move event,
        // while from V/0_3 to 0_5, or to a folder of another shared vault, the element has to be
        // copied and removed.
        if (inSameContainer(id, targetFolderId)) {
            // One move event: the element keeps its id, and nothing of it is read here.
            auto step = _routeElementEvent(moveEvent(kind, id, targetFolderId, _vault._now()), id, withSync);
            co_await std::move(step);
        } else {
            // Its copy is made from what the state shows of it.
            const auto element = findElement(*_vault.unlockedState(), id);
            auto step = _moveElementAcross(element, targetFolderId, withSync);
            co_await std::move(step);
        }
    } catch (...) {
        // Whatever step failed, the events queued before it stay queued; the rebuild in
        // _endOperation lets the screens show that partial result.
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

// Leaves the work to _moveElement, which needs the kind to build the right move or deletion event.
// The secure code and connector account moves do the same.
QCoro::Task<void> PersoEventMethods::moveInternetAccount(QString id, QString targetFolderId, bool withSync,
                                                         bool withStateRebuild) {
    return _moveElement(CredentialKind::internetAccount, std::move(id), std::move(targetFolderId), withSync,
                        withStateRebuild);
}

QCoro::Task<void> PersoEventMethods::moveSecureCode(QString id, QString targetFolderId, bool withSync,
                                                    bool withStateRebuild) {
    return _moveElement(CredentialKind::secureCode, std::move(id), std::move(targetFolderId), withSync,
                        withStateRebuild);
}

QCoro::Task<void> PersoEventMethods::moveConnectorAccount(QString id, QString targetFolderId, bool withSync,
                                                          bool withStateRebuild) {
    return _moveElement(CredentialKind::connectorAccount, std::move(id), std::move(targetFolderId), withSync,
                        withStateRebuild);
}

// Inside one container this is a single event. Between containers the whole tree is walked: a
// sub-folder is copied when entered, its elements are moved into that copy, and the source is
// deleted when left. The top source folder goes last, after the target was synchronised.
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
            // Called for its exception alone: an unknown folder ends the move before the first
            // copy is queued.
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
                    // The top folder's copy goes under the target, every other one under its
                    // parent's copy. A parent is entered before its sub-folders, so at() finds it;
                    // if it did not, it would throw, and the failure would end the move.
                    const QString parent = step.folderId == id ? targetFolderId : copies.at(step.parentId);
                    if (!step.element) throw std::out_of_range("the state has no folder with that id");
                    if (toShared) {
                        auto target = _vault.sharing().eventSource(sharedVaultId);
                        const QString newId = target->nextSharedElementID();
                        // Traced with the target V/0_2: folder F gets the new id 1_8 and the inner
                        // parent 0_2, and is noted as V/1_8. Its sub-folder G then finds V/1_8 as
                        // its parent, which becomes 1_8 in G's own creation.
                        target->addEvent(copyCreationEvent(*step.element, newId,
                                                           ElementIDX::elementIDInSharedVault(parent), _vault._now()));
                        // The full id is stored because the steps that follow, _moveElementAcross
                        // among them, read the container from the id.
                        copies[step.folderId] = sharedVaultId + QLatin1Char('/') + newId;
                    } else {
                        const QString newId = _vault.events()._nextElementID();
                        _vault.mutableRawContent().eventQueue.push_back(
                            copyCreationEvent(*step.element, newId, parent, _vault._now()));
                        // A personal id has no prefix, so it is already the full id.
                        copies[step.folderId] = newId;
                    }
                } else if (step.kind == FolderWalkStep::Kind::element) {
                    // Each element is copied and its source removed without a synchronisation; the
                    // events gather in their containers until the end of the walk.
                    auto move = _vault.events()._moveElementAcross(step.element, copies.at(step.folderId), false);
                    co_await std::move(move);
                } else if (step.folderId != id) {
                    // Reached on leaving a sub-folder, when its elements and inner folders have
                    // been dealt with. The deletion is routed by the source's id, so it goes to
                    // the source container and not to the target.
                    auto deletion =
                        _vault.events()._routeElementEvent(FolderDeletionEvent{step.folderId}, step.folderId, false);
                    co_await std::move(deletion);
                }
                _vault._ensureUnlockedSince(token);
            }
            // The target is synchronised before the source folder's deletion is even queued. If
            // this fails, the exception skips that deletion, and the top source folder stays.
            if (withSync) {
                auto sync = _vault.events()._synchronizeContainerOf(targetFolderId);
                co_await std::move(sync);
            }
            _vault._ensureUnlockedSince(token);
            // Its synchronisation is that of the source container, and so can also send the
            // removals queued there during the walk. Without withSync, both containers keep their
            // events queued.
            auto deletion = _vault.events()._routeElementEvent(FolderDeletionEvent{id}, id, withSync);
            co_await std::move(deletion);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _vault._endOperation(token, failure, withStateRebuild);
}

// Records the placement of a shared vault as one event in the personal queue. Only the vault's
// part of the id is used: for V/1_4, what is placed is V.
QCoro::Task<void> PersoEventMethods::moveSharedVaultIntoFolder(QString idInSharedVault, QString targetFolderId,
                                                               bool withSync) {
    auto self = _vault.shared_from_this();
    // A shared vault is never placed inside a shared vault.
    if (ElementIDX::isShared(targetFolderId)) throw MoveSharedVaultInsideSharedVaultException();
    // No lock test: a locked vault has no queue to record the placement in.
    const auto token = _vault._requireContent();
    // Each member records the placement in their own vault, never in the shared vault.
    _vault.mutableRawContent().eventQueue.push_back(
        SharedVaultMoveToFolder{ElementIDX::parentSharedVaultID(idInSharedVault), targetFolderId});
    // Without a synchronisation the event just waits in the queue, and the state is not rebuilt
    // here.
    if (!withSync) co_return;
    std::exception_ptr failure;
    try {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    // Rebuilds even when the synchronisation failed, since the placement is queued by then.
    _vault._endOperation(token, failure, true);
}

// --- folders ---

QCoro::Task<void> PersoEventMethods::createFolder(QString name, QString parentId) {
    KelvaroEvent event = FolderCreationEvent{{}, name, {}};
    // The id and the parent left empty in the event are filled in by _createElement. No handler is
    // given, so a failed synchronisation is thrown after the rebuild.
    return _vault.events()._createElement(std::move(event), parentId, false, {});
}

// Always synchronises and rebuilds, and a failure is thrown only after the rebuild. The id decides
// which event is sent: a folder's edition carries the folder's id, while the shared vault's name
// edition carries the name alone, its target being the vault it is handed to.
QCoro::Task<void> PersoEventMethods::editFolderName(QString id, QString name) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    try {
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

// Queues the copy in the shared vault without synchronising, and returns the copy's inner id.
// makeFolderShared gives that id as the parent of what the folder holds, so it must stay without
// the vault's prefix.
QCoro::Task<QString> PersoEventMethods::_copyIntoSharedFolder(QString sharedVaultId,
                                                              std::shared_ptr<const CredentialElementState> element,
                                                              QString folderInnerId) {
    auto self = _vault.shared_from_this();
    auto target = _vault.sharing().eventSource(sharedVaultId);
    const QString newId = target->nextSharedElementID();
    auto copy = _vault.sharing()._applySharedEvent(
        sharedVaultId, copyCreationEvent(*element, newId, folderInnerId, _vault._now()), false);
    co_await std::move(copy);
    co_return newId;
}

// A typed entry to _copyIntoSharedFolder, which takes the base type and lets copyCreationEvent
// work from the element. The three functions after it differ only in the type they accept.
QCoro::Task<QString> PersoEventMethods::_createAccountInSharedFolder(
    QString sharedVaultId, std::shared_ptr<const InternetAccountState> account, QString folderInnerId) {
    return _copyIntoSharedFolder(std::move(sharedVaultId), std::move(account), std::move(folderInnerId));
}

QCoro::Task<QString> PersoEventMethods::_createConnectorAccountInSharedFolder(
    QString sharedVaultId, std::shared_ptr<const ConnectorAccountState> account, QString folderInnerId) {
    return _copyIntoSharedFolder(std::move(sharedVaultId), std::move(account), std::move(folderInnerId));
}

QCoro::Task<QString> PersoEventMethods::_createSecureCodeInSharedFolder(QString sharedVaultId,
                                                                        std::shared_ptr<const SecureCodeState> code,
                                                                        QString folderInnerId) {
    return _copyIntoSharedFolder(std::move(sharedVaultId), std::move(code), std::move(folderInnerId));
}

QCoro::Task<QString> PersoEventMethods::_createFolderInSharedFolder(QString sharedVaultId,
                                                                    std::shared_ptr<const FolderState> folder,
                                                                    QString folderInnerId) {
    return _copyIntoSharedFolder(std::move(sharedVaultId), std::move(folder), std::move(folderInnerId));
}

// Turns a personal folder into a shared vault: creates the vault, copies the folder's tree into
// its root, queues the vault's placement where the folder stood, and deletes the folder. The
// refusals come before the creation, so a folder that cannot be shared leaves no new vault behind.
QCoro::Task<void> PersoEventMethods::makeFolderShared(QString folderId, QString folderName, QString memberName,
                                                      QString parentId) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    if (ElementIDX::isShared(folderId))
        throw std::runtime_error("Cannot share a folder that is already in a shared vault");
    if (_vault.unlockedState()->hasSharedVaultChild(folderId)) throw CannotShareAFolderAlreadyContainingASharedFolder();
    auto creation = _vault.sharing().createSharedVault(folderName, std::move(memberName), false);
    const QString sharedVaultId = co_await std::move(creation);
    // Creating the shared vault suspends, and the unlocked state is read again below, so the lock
    // is tested in between.
    _vault._ensureUnlockedSince(token);
    // Failures from here on are kept for the rebuild at the end. One from the creation of the
    // shared vault above goes straight to the caller instead.
    std::exception_ptr failure;
    try {
        // Every copy is made before anything is deleted, from the state that still shows the
        // folder: each folder's accounts, connector accounts and secure codes, then its
        // sub-folders the same way, into the shared vault's root.
        const auto steps = walkFolder(*_vault.unlockedState(), folderId);
        // Inner ids are kept here, unlike in moveFolder, because all the copies go to the one
        // shared vault. The entry for the folder itself is there from the start: its content goes
        // directly into the vault's root.
        std::map<QString, QString> copies{{folderId, QLatin1String(kRootFolderId)}};  // folder -> its copy's inner id
        for (const auto& step : steps) {
            // Nothing is deleted on the way out: the source tree is removed in one go after all
            // the copies.
            if (step.kind == FolderWalkStep::Kind::leave) continue;
            if (step.kind == FolderWalkStep::Kind::enter) {
                // The shared folder itself gets no copy, as the vault's root stands for it. For a
                // sub-folder G directly in it, the copy's parent is the root, and G's elements
                // then take the id of G's copy.
                if (step.folderId == folderId) continue;
                if (!step.element) throw std::out_of_range("the state has no folder with that id");
                // The folder alone: its content follows in the walk.
                auto copy = _createFolderInSharedFolder(
                    sharedVaultId, std::static_pointer_cast<const FolderState>(step.element), copies.at(step.parentId));
                // Noted before the walk reaches the sub-folder's content, which looks its parent
                // up in this map.
                copies[step.folderId] = co_await std::move(copy);
            } else {
                const QString folder = copies.at(step.folderId);
                // The lambda is called at once and is not a coroutine itself: it only picks the
                // function for the element's kind and returns its task. The task owns its
                // arguments, which are passed by value, so it does not depend on the captured
                // references.
                QCoro::Task<QString> copy = [&] {
                    switch (step.element->kind()) {
                        case CredentialKind::internetAccount:
                            return _createAccountInSharedFolder(
                                sharedVaultId, std::static_pointer_cast<const InternetAccountState>(step.element),
                                folder);
                        case CredentialKind::connectorAccount:
                            return _createConnectorAccountInSharedFolder(
                                sharedVaultId, std::static_pointer_cast<const ConnectorAccountState>(step.element),
                                folder);
                        case CredentialKind::secureCode:
                            return _createSecureCodeInSharedFolder(
                                sharedVaultId, std::static_pointer_cast<const SecureCodeState>(step.element), folder);
                        case CredentialKind::folder:
                            break;
                    }
                    // Folders come as enter and leave steps, so an element step of that kind
                    // breaks the walk's rule. The throw lands in the outer catch and ends the
                    // sharing before the source is deleted.
                    throw std::logic_error("a folder's walk gave a folder as an element");
                }();
                co_await std::move(copy);
            }
            // Tested after each copy, so that a lock during the walk stops it before the next
            // event is queued.
            _vault._ensureUnlockedSince(token);
        }
        // The shared vault stands where the folder stood.
        if (!ElementIDX::isShared(parentId))
            _vault.mutableRawContent().eventQueue.push_back(SharedVaultMoveToFolder{sharedVaultId, parentId});
        // The copies reach the server now or with the next synchronisation.
        try {
            auto sync = _vault.sharing().eventSource(sharedVaultId)->synchronizeSharedVault(nullptr);
            co_await std::move(sync);
        } catch (...) {
        }
        // Tested once more before the deletion, since the synchronisation above may have
        // suspended.
        _vault._ensureUnlockedSince(token);
        // The connector accounts live on as their copies: their partners are not asked.
        auto deletion = _deleteFolder(folderId, true, false, false);
        // Synchronises but leaves out the rebuild. The result is dropped: with the partners not
        // asked, no account can be refused and the list is empty.
        co_await std::move(deletion);
    } catch (...) {
        failure = std::current_exception();
    }
    // The device synchronisation that ends the deletion rebuilds the state; after a failure it
    // is rebuilt here, so that the screens show what was queued.
    _vault._endOperation(token, failure, failure != nullptr);
}

// --- what the stories share with pro vaults ---

QCoro::Task<void> PersoEventMethods::deleteFolder(QString id, bool withSync, bool withStateRebuild) {
    // The list of refused connector accounts is dropped here; use deleteFolderKeepingRefused where
    // it has to be shown.
    auto self = _vault.shared_from_this();
    auto deletion = deleteFolderKeepingRefused(std::move(id), withSync, withStateRebuild);
    co_await std::move(deletion);
}

// Not a coroutine: a missing name or a folder throws at the call, and otherwise the caller gets
// the task of the chosen setup.
QCoro::Task<void> PersoEventMethods::shareCredential(CredentialKind kind, QString id, QString parentId,
                                                     std::optional<QString> memberName) {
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
            break;
    }
    throw std::invalid_argument("a folder is not shared as a credential");
}

QCoro::Task<void> PersoEventMethods::shareFolder(QString folderId, QString folderName, QString parentId,
                                                 std::optional<QString> memberName) {
    if (!memberName) throw std::invalid_argument("a personal shared vault needs the member's name");
    // makeFolderShared takes the member's name before the parent id, the reverse of this function.
    // All are QString, so a swap would compile without a word.
    return makeFolderShared(std::move(folderId), std::move(folderName), *memberName, std::move(parentId));
}

std::vector<PasswordHistoryEntry> PersoEventMethods::getPasswordEditionHistory(const QString& id) const {
    return _vault.accountChecks().getPasswordEditionHistory(id);
}

// Throws while locked, so that an empty list means an unlocked vault without accounts. The shared
// pointers keep the accounts alive even when a new state replaces this one.
std::vector<std::shared_ptr<const InternetAccountState>> PersoEventMethods::shownInternetAccounts() const {
    const auto state = _vault.unlockedState();
    if (!state) throw VaultLockedException();
    return {state->internetAccounts.begin(), state->internetAccounts.end()};
}

// Goes through launchFullSynchro, whereas synchroniseThenRefresh below uses the device
// synchronisation that ends with a refresh of the state.
QCoro::Task<void> PersoEventMethods::synchroniseWithSharedVaults() {
    auto self = _vault.shared_from_this();
    auto sync = _vault.synchro().launchFullSynchro();
    co_await std::move(sync);
}

QCoro::Task<void> PersoEventMethods::synchroniseThenRefresh() {
    return _vault.synchro().launchDeviceSynchroThenRefreshState();
}

}  // namespace kelvaro
