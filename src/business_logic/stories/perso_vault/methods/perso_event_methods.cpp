// Creations and editions of the personal vault's elements, and what every element operation
// shares: element ids, where an event goes, the lock test and the rebuild.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/services/helpers/string_extension.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <functional>
#include <stdexcept>

namespace kelvaro {

namespace {

using State = PersoVaultStateUnlocked;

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
    for (const auto& element : state.*List)
        if (idOf(element) == id) return std::invoke(Field, deref(element)) == value;
    return false;
}

}  // namespace

// --- common ---

std::uint64_t PersoVaultOrchestrator::_requireUnlocked() const {
    if (!_rawContent || !unlockedState()) throw VaultLockedException();
    return _lockCount;
}

void PersoVaultOrchestrator::_endOperation(std::uint64_t token, std::exception_ptr failure, bool rebuild) {
    const bool sameUnlockedPeriod = _rawContent && _lockCount == token;
    if (rebuild && sameUnlockedPeriod) _publisher->rebuildFullState();
    if (failure) std::rethrow_exception(failure);
    _ensureUnlockedSince(token);
}

std::shared_ptr<SharedVaultEventSource> PersoVaultSharing::eventSource(const QString& sharedVaultId) const {
    for (const auto& [id, orchestrator] : sharedVaultOrchestrators)
        if (id == sharedVaultId && orchestrator) return orchestrator;
    throw std::out_of_range("no personal shared vault is open under that id");
}

DateTime PersoVaultOrchestrator::_now() const {
    return _environment()->clock->now();
}

QString PersoVaultElements::nextElementID() {
    return nextPersonalElementId(_vault.mutableRawContent());
}

void PersoVaultElements::addEvent(KelvaroEvent event) {
    _vault.mutableRawContent().eventQueue.push_back(std::move(event));
}

QCoro::Task<void> PersoVaultSharing::_applySharedEvent(QString sharedVaultId, KelvaroEvent event, bool withSync) {
    auto self = _vault.shared_from_this();
    auto target = _vault.sharing().eventSource(sharedVaultId);
    target->addEvent(std::move(event));
    if (withSync) co_await target->synchronizeSharedVault(nullptr);
}

QCoro::Task<void> PersoVaultElements::_routeElementEvent(KelvaroEvent event, QString elementId, bool withSync) {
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

QCoro::Task<void> PersoVaultElements::_synchronizeContainerOf(QString id) {
    auto self = _vault.shared_from_this();
    if (ElementIDX::isShared(id)) {
        auto target = _vault.sharing().eventSource(ElementIDX::parentSharedVaultID(id));
        co_await target->synchronizeSharedVault(nullptr);
    } else {
        co_await _vault.synchro().launchDeviceSynchro(nullptr);
    }
}

// --- creations ---

QCoro::Task<void> PersoVaultElements::_createElement(KelvaroEvent event, QString parentId, bool personalOnly,
                                                     SyncFailureHandler onSyncFailure) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    std::exception_ptr failure;
    if (!personalOnly && ElementIDX::isShared(parentId)) {
        // A missing shared vault fails here, before anything is queued or rebuilt.
        const QString sharedVaultId = ElementIDX::parentSharedVaultID(parentId);
        auto target = _vault.sharing().eventSource(sharedVaultId);
        withIds(event, target->nextSharedElementID(), ElementIDX::elementIDInSharedVault(parentId));
        target->addEvent(std::move(event));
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
QCoro::Task<void> PersoVaultElements::createInternetAccount(QString name, QString login, QString password,
                                                            std::optional<QString> note, QStringList urls,
                                                            std::optional<TotpUrlDescriptor> totp, QString parentId,
                                                            SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = InternetAccountCreationEvent{{}, name, urls, login, password, note, totp, {}, _vault._now()};
    return _createElement(std::move(event), parentId, false, std::move(onSyncFailure));
}

QCoro::Task<void> PersoVaultElements::createSecureCode(QString name, QString code, std::optional<QString> note,
                                                       QString parentId, SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = SecureCodeCreationEvent{{}, name, code, {}, note};
    return _createElement(std::move(event), parentId, false, std::move(onSyncFailure));
}

QCoro::Task<void> PersoVaultElements::createConnectorAccount(QString name, QString partnerUrl, QString partnerUserId,
                                                             QString password, JsonObjectList accountData) {
    const QString root = QStringLiteral("0_0");
    KelvaroEvent event = ConnectorAccountCreationEvent{{},           name, partnerUrl,    partnerUserId, password,
                                                       std::nullopt, root, _vault._now(), accountData};
    return _createElement(std::move(event), root, true, {});
}

QCoro::Task<void> PersoVaultElements::createCreditCard(QString title, QString number, QString nameOnCard,
                                                       DateTime expiryDate, QString postalCode,
                                                       std::optional<QString> cvv, SyncFailureHandler onSyncFailure) {
    KelvaroEvent event =
        CreditCardCreationEvent{{}, title, removeNonNumericCharacters(number), nameOnCard, expiryDate, postalCode, cvv};
    return _createElement(std::move(event), QString(), true, std::move(onSyncFailure));
}

QCoro::Task<void> PersoVaultElements::createIban(QString title, QString number, QString bic, QString holderName,
                                                 SyncFailureHandler onSyncFailure) {
    KelvaroEvent event = IbanCreationEvent{{}, title, number, bic, holderName};
    return _createElement(std::move(event), QString(), true, std::move(onSyncFailure));
}

// --- editions ---

QCoro::Task<void> PersoVaultElements::_edit(KelvaroEvent event, QString elementId, bool unchanged, bool personalOnly,
                                            bool withSync) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    if (unchanged) co_return;
    std::exception_ptr failure;
    try {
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
    _vault._endOperation(token, nullptr, withSync);
}

// Each edition: its event, and where the element's current value is read. The value test
// reads the state before the lock test, which _edit then makes.
namespace {
bool unchangedIn(const std::shared_ptr<const State>& state, const std::function<bool(const State&)>& test) {
    return state && test(*state);
}
}  // namespace

#define KELVARO_UNCHANGED(List, Field, value) \
    unchangedIn(_vault.unlockedState(), [&](const State& s) { return holds<&State::List, Field>(s, id, value); })

QCoro::Task<void> PersoVaultElements::editInternetAccountName(QString id, QString name) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::name, name);
    return _edit(InternetAccountNameEditionEvent{id, name, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editInternetAccountLogin(QString id, QString login, bool withSync) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::login, login);
    return _edit(InternetAccountLoginEditionEvent{id, login, _vault._now()}, id, same, false, withSync);
}
QCoro::Task<void> PersoVaultElements::editInternetAccountPassword(QString id, QString password, bool withSync) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::password, password);
    return _edit(InternetAccountPasswordEditionEvent{id, password, _vault._now()}, id, same, false, withSync);
}
QCoro::Task<void> PersoVaultElements::editInternetAccountUrls(QString id, QStringList urls, bool withSync) {
    const QStringList kept = withoutUrlPlaceholders(urls);
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::urls, kept);
    return _edit(InternetAccountUrlsEditionEvent{id, kept, _vault._now()}, id, same, false, withSync);
}
QCoro::Task<void> PersoVaultElements::editInternetAccountNote(QString id, std::optional<QString> note) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::note, note);
    return _edit(InternetAccountNoteEditionEvent{id, note, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editInternetAccountTotp(QString id, std::optional<TotpUrlDescriptor> totp) {
    const bool same = KELVARO_UNCHANGED(internetAccounts, &InternetAccountState::totp, totp);
    return _edit(InternetAccountTotpEditionEvent{id, totp, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editSecureCodeName(QString id, QString name) {
    const bool same = KELVARO_UNCHANGED(secureCodes, &SecureCodeState::name, name);
    return _edit(SecureCodeNameEditionEvent{id, name, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editSecureCodeCode(QString id, QString code) {
    const bool same = KELVARO_UNCHANGED(secureCodes, &SecureCodeState::code, code);
    return _edit(SecureCodeCodeEditionEvent{id, code, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editSecureCodeNote(QString id, std::optional<QString> note) {
    const bool same = KELVARO_UNCHANGED(secureCodes, &SecureCodeState::note, note);
    return _edit(SecureCodeNoteEditionEvent{id, note, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editConnectorAccountName(QString id, QString name) {
    const bool same = KELVARO_UNCHANGED(connectorAccounts, &ConnectorAccountState::name, name);
    return _edit(ConnectorAccountNameEditionEvent{id, name, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editConnectorAccountNote(QString id, std::optional<QString> note) {
    const bool same = KELVARO_UNCHANGED(connectorAccounts, &ConnectorAccountState::note, note);
    return _edit(ConnectorAccountNoteEditionEvent{id, note, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editConnectorAccountData(QString id, JsonObjectList accountData) {
    const bool same = KELVARO_UNCHANGED(connectorAccounts, &ConnectorAccountState::accountData, accountData);
    return _edit(ConnectorAccountDataEditionEvent{id, accountData, _vault._now()}, id, same, false, false);
}
QCoro::Task<void> PersoVaultElements::editCreditCardTitle(QString id, QString title) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::cardTitle, title);
    return _edit(CreditCardTitleEditionEvent{id, title, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editCreditCardNumber(QString id, QString number) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::cardNumber, number);
    return _edit(CreditCardNumberEditionEvent{id, number, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editCreditCardNameOnCard(QString id, QString nameOnCard) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::nameOnCard, nameOnCard);
    return _edit(CreditCardNameOnCardEditionEvent{id, nameOnCard, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editCreditCardExpiryDate(QString id, DateTime expiryDate) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::expiryDate, expiryDate);
    return _edit(CreditCardExpiryDateEditionEvent{id, expiryDate, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editCreditCardCVV(QString id, std::optional<QString> cvv) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::cvv, cvv);
    return _edit(CreditCardCvvEditionEvent{id, _vault._now(), cvv}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editCreditCardPostalCode(QString id, QString postalCode) {
    const bool same = KELVARO_UNCHANGED(creditCards, &CreditCardDTO::postalCode, postalCode);
    return _edit(CreditCardPostalCodeEditionEvent{id, postalCode, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editIbanTitle(QString id, QString title) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::ibanTitle, title);
    return _edit(IbanTitleEditionEvent{id, title, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editIbanNumber(QString id, QString number) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::ibanNumber, number);
    return _edit(IbanNumberEditionEvent{id, number, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editIbanHolderName(QString id, QString holderName) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::holderName, holderName);
    return _edit(IbanHolderNameEditionEvent{id, holderName, _vault._now()}, id, same, true, false);
}
QCoro::Task<void> PersoVaultElements::editIbanBic(QString id, QString bic) {
    const bool same = KELVARO_UNCHANGED(ibans, &IbanDTO::bic, bic);
    return _edit(IbanBicEditionEvent{id, bic, _vault._now()}, id, same, true, false);
}

#undef KELVARO_UNCHANGED

QCoro::Task<void> PersoVaultElements::addInternetAccountUrl(QString id, QString url) {
    auto self = _vault.shared_from_this();
    if (url.isEmpty()) co_return;
    _vault._requireUnlocked();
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
    auto step = editInternetAccountUrls(id, urls, true);
    co_await std::move(step);
}

}  // namespace kelvaro
