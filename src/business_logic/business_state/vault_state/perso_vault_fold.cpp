#include "business_logic/business_state/vault_state/perso_vault_fold_impl.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/events/kelvaro_event.h"

#include <algorithm>

namespace kelvaro {

namespace {
const QString kRoot = QStringLiteral("0_0");

template <class E>
concept SharedVaultOnlyEvent = std::same_as<E, SharedVaultNameEditionEvent> ||
    std::same_as<E, SharedVaultRecipientAdditionEvent> || std::same_as<E, SharedVaultRecipientRemovalEvent>;

template <class E>
concept WithoutEffectInOwnLog =
    std::same_as<E, MasterPasswordUpdate> || std::same_as<E, PasswordBackupKeyGenerationEvent> ||
    std::same_as<E, SharedVaultUniqueElementSet> || std::same_as<E, GiveSharedVaultOwnershipEvent> ||
    std::same_as<E, RemoveSharedVaultOwnershipEvent> || std::same_as<E, UnknownEvent>;
}  // namespace

void PersoVaultFold::Impl::refuseInSharedLog(const QString& kindTag, std::optional<QString> message) {
    const QString key = shared->id + QLatin1Char('\n') + kindTag;
    if (reportedRefusals.contains(key)) return;
    reportedRefusals.insert(key);
    reportRefusedEvent(QStringLiteral("PersoVaultState.applyShareVaultEvents"),
                       RefusedEventError(kindTag, std::move(message)));
}

QString PersoVaultFold::Impl::placementOf(const QString& sharedVaultId) const {
    const QString* folder = sharedVaultParentMap.first(sharedVaultId);
    return folder ? *folder : kRoot;
}

std::vector<DeviceDTO> PersoVaultFold::Impl::devicesShown() const {
    std::vector<DeviceDTO> shown = devices.values();
    const std::vector<DeviceDTO> moved = movedFrom.values();
    std::erase_if(
        shown, [&](const DeviceDTO& device) { return std::find(moved.begin(), moved.end(), device) != moved.end(); });
    return shown;
}

void PersoVaultFold::Impl::createFolder(const QString& id, const QString& name, const QString& parentID) {
    // Folders are not replaced: a second creation with the same id adds a second folder.
    folders.append(id, FolderState::make(id, name, parentID, false));
}

namespace {

const auto withStateId = [](const auto& element, const QString& newId) { return element->copyWith({.id = newId}); };
const auto withRecordId = [](auto record, const QString& newId) {
    record.id = newId;
    return record;
};

}  // namespace

bool PersoVaultFold::Impl::madeByTwoDevices(const QString& id) const {
    const std::optional<std::int64_t> index = creatorDeviceIndex(id);
    if (!index) return false;
    const int* added = additions.first(*index);
    return added != nullptr && *added >= 2;
}

void PersoVaultFold::Impl::moveContent(ElementFamily family, const QString& id, const QString& newId) {
    if (family == ElementFamily::sharedVault) {
        // The id taken is new to sharedVaults; a dropped shared vault may have left a placement under it.
        sharedVaultParentMap.removeAll(newId);
        sharedVaultParentMap.rekeyAll(id, newId, [](const QString& folder) { return folder; });
        sharedVaultOrigins.rekeyAll(id, newId, [&](HeldSharedVault held) {
            held.id = newId;
            return held;
        });
        return;
    }
    if (family != ElementFamily::folder) return;
    const auto placedIn = [&](const auto& element) -> std::optional<std::decay_t<decltype(element)>> {
        if (element->parentID != id) return std::nullopt;
        return element->copyWith({.parentID = newId});
    };
    folders.updateEach(placedIn);
    secureCodes.updateEach(placedIn);
    internetAccounts.updateEach(placedIn);
    connectorAccounts.updateEach(placedIn);
    sharedVaultParentMap.updateEach(
        [&](const QString& folder) { return folder == id ? std::optional<QString>(newId) : std::nullopt; });
}

// Each device numbers the elements it creates from "<its device index>_0" on, so an id names one
// element as long as no two devices hold one index. Two devices that did (paired at the same
// moment, and one of them never moved to a free index) both made "<index>_0", and the log then
// holds two creations of that id that are two elements. A device that lets the later one replace
// the earlier loses the earlier element on every device, its events still in the log.
//
// The same goes for the personal shared vaults the vault holds, numbered alike: a second
// "createSharedVault" of one id would otherwise put the second shared vault in the first one's
// place, and the first, its name and its content would vanish.
//
// So a creation whose id a record of the list still has is the same element created again, and
// the list's own rule applies (accounts and codes replaced and moved to the end, a shared vault
// replaced in its place, the other kinds listed twice), when the same creation event made that
// record, or when the log has added only one device with the id's device index so far: one
// device made both. Otherwise it is another element: the records of that id take the id
// "<id>~<n>" where they stand (n counts the records of that id overtaken so far; a folder's
// content and a shared vault's placement go with it), and the id names the new element from
// then on, as it does on a device that lets the new one replace the old. Events
// that follow address the older element by its new id, and the creation of an element that took
// a new id, held again further on, is that element again under its new id. Everything here is
// read from the log in its order, so every device folds the same log alike.
template <class Event, class T, class WithId>
void PersoVaultFold::Impl::create(ElementFamily family, FoldList<QString, T>& list,
                                  FoldList<QString, Creation>& creations, const Event& event, T record, Again rule,
                                  WithId&& withId) {
    const QString& id = event.elId;
    const std::size_t made = hashValue(event);
    const Creation* last = creations.first(id);
    const auto place = [&](const QString& at, T made) {
        switch (rule) {
            case Again::listTwice:
                list.append(at, std::move(made));
                break;
            case Again::replace:
                list.replaceAll(at, std::move(made));
                break;
            case Again::replaceInPlace:
                list.assign(at, std::move(made));
                break;
        }
    };
    if (last) {
        const auto again = std::find_if(last->movedOn.begin(), last->movedOn.end(),
                                        [&](const auto& moved) { return moved.first == made; });
        if (again != last->movedOn.end()) {
            place(again->second, withId(record, again->second));
            return;
        }
    }
    Creation now{made, last ? last->overtaken : 0,
                 last ? last->movedOn : std::vector<std::pair<std::size_t, QString>>{}};
    if (last && last->event != made && list.contains(id) && madeByTwoDevices(id)) {
        QString newId;
        do {
            newId = id + QLatin1Char('~') + QString::number(++now.overtaken);
        } while (list.contains(newId));
        list.rekeyAll(id, newId, [&](const T& older) { return withId(older, newId); });
        moveContent(family, id, newId);
        overtaken.push_back({family, id, newId});
        now.movedOn.emplace_back(last->event, newId);
    }
    place(id, std::move(record));
    creations.assign(id, std::move(now));
}

PersoVaultFold::PersoVaultFold() : _impl(std::make_unique<Impl>()) {}
PersoVaultFold::~PersoVaultFold() = default;

void PersoVaultFold::applyEvent(const KelvaroEvent& event) {
    Impl& s = *_impl;
    auto editCard = [&s](const QString& id, auto&& change) {
        s.creditCards.updateAll(id, [&](CreditCardDTO card) {
            change(card);
            return card;
        });
    };
    auto editIban = [&s](const QString& id, auto&& change) {
        s.ibans.updateAll(id, [&](IbanDTO iban) {
            change(iban);
            return iban;
        });
    };
    auto editContact = [&s](const QString& id, auto&& change) {
        s.trustedContacts.updateAll(id, [&](TrustedContactDTO contact) {
            change(contact);
            return contact;
        });
    };

    when(
        event,
        // Secure codes: a creation replaces the codes with its id and goes to the end.
        [&](const SecureCodeCreationEvent& e) {
            s.create(ElementFamily::secureCode, s.secureCodes, s.codeCreations, e,
                     SecureCodeState::make(
                         {.id = e.elId, .name = e.name, .parentID = e.parentID, .code = e.code, .note = e.note}),
                     Impl::Again::replace, withStateId);
        },
        [&](const SecureCodeDeletionEvent& e) { s.secureCodes.removeAll(e.elId); },
        [&](const SecureCodeNameEditionEvent& e) {
            s.editSecureCode(e.elId, [&](const SecureCodeState& c) { return c.copyWith({.name = e.name}); });
        },
        [&](const SecureCodeCodeEditionEvent& e) {
            s.editSecureCode(e.elId, [&](const SecureCodeState& c) { return c.copyWith({.code = e.code}); });
        },
        [&](const SecureCodeNoteEditionEvent& e) {
            s.editSecureCode(e.elId, [&](const SecureCodeState& c) { return c.copyWith({.note = e.note}); });
        },
        [&](const SecureCodeMoveEvent& e) {
            s.editSecureCode(e.elId, [&](const SecureCodeState& c) { return c.copyWith({.parentID = e.parentID}); });
        },
        // Internet accounts: a creation replaces the accounts with its id and goes to the end.
        [&](const InternetAccountCreationEvent& e) {
            s.create(ElementFamily::internetAccount, s.internetAccounts, s.accountCreations, e,
                     InternetAccountState::make({.id = e.elId,
                                                 .name = e.name,
                                                 .parentID = e.parentID,
                                                 .urls = withoutUrlPlaceholders(e.urls),
                                                 .login = e.login,
                                                 .password = e.pwd,
                                                 .note = e.note,
                                                 .totp = e.totp}),
                     Impl::Again::replace, withStateId);
        },
        [&](const InternetAccountDeletionEvent& e) { s.internetAccounts.removeAll(e.elId); },
        [&](const InternetAccountNameEditionEvent& e) {
            s.editInternetAccount(e.elId, [&](const InternetAccountState& a) { return a.copyWith({.name = e.name}); });
        },
        [&](const InternetAccountLoginEditionEvent& e) {
            s.editInternetAccount(e.elId,
                                  [&](const InternetAccountState& a) { return a.copyWith({.login = e.login}); });
        },
        [&](const InternetAccountPasswordEditionEvent& e) {
            s.editInternetAccount(e.elId,
                                  [&](const InternetAccountState& a) { return a.copyWith({.password = e.pwd}); });
        },
        [&](const InternetAccountUrlsEditionEvent& e) {
            s.editInternetAccount(e.elId, [&](const InternetAccountState& a) {
                return a.copyWith({.urls = withoutUrlPlaceholders(e.urls)});
            });
        },
        [&](const InternetAccountNoteEditionEvent& e) {
            s.editInternetAccount(e.elId, [&](const InternetAccountState& a) { return a.copyWith({.note = e.note}); });
        },
        [&](const InternetAccountTotpEditionEvent& e) {
            s.editInternetAccount(e.elId, [&](const InternetAccountState& a) { return a.copyWith({.totp = e.totp}); });
        },
        [&](const InternetAccountMoveEvent& e) {
            s.editInternetAccount(e.elId,
                                  [&](const InternetAccountState& a) { return a.copyWith({.parentID = e.parentID}); });
        },
        // Connector accounts: a creation with a known id adds a second account.
        [&](const ConnectorAccountCreationEvent& e) {
            s.create(ElementFamily::connectorAccount, s.connectorAccounts, s.connectorCreations, e,
                     ConnectorAccountState::make({.id = e.elId,
                                                  .name = e.name,
                                                  .parentID = e.parentID,
                                                  .url = e.url,
                                                  .login = e.login,
                                                  .password = e.pwd,
                                                  .note = e.note,
                                                  .accountData = e.accountData}),
                     Impl::Again::listTwice, withStateId);
        },
        [&](const ConnectorAccountDeletionEvent& e) { s.connectorAccounts.removeAll(e.elId); },
        [&](const ConnectorAccountNameEditionEvent& e) {
            s.editConnectorAccount(e.elId,
                                   [&](const ConnectorAccountState& a) { return a.copyWith({.name = e.name}); });
        },
        [&](const ConnectorAccountNoteEditionEvent& e) {
            // No note in the event leaves the note as it was.
            s.editConnectorAccount(e.elId,
                                   [&](const ConnectorAccountState& a) { return a.copyWith({.note = e.note}); });
        },
        [&](const ConnectorAccountDataEditionEvent& e) {
            s.editConnectorAccount(
                e.elId, [&](const ConnectorAccountState& a) { return a.copyWith({.accountData = e.accountData}); });
        },
        [&](const ConnectorAccountMoveEvent& e) {
            s.editConnectorAccount(
                e.elId, [&](const ConnectorAccountState& a) { return a.copyWith({.parentID = e.parentID}); });
        },
        // Folders: deleting one leaves its content where it was.
        [&](const FolderCreationEvent& e) {
            s.create(ElementFamily::folder, s.folders, s.folderCreations, e,
                     FolderState::make(e.elId, e.name, e.parentID, false), Impl::Again::listTwice, withStateId);
        },
        [&](const FolderDeletionEvent& e) { s.folders.removeAll(e.elId); },
        [&](const FolderEditionEvent& e) {
            s.editFolder(e.elId, [&](const FolderState& f) { return f.copyWith({.name = e.name}); });
        },
        [&](const FolderMoveEvent& e) {
            s.editFolder(e.elId, [&](const FolderState& f) { return f.copyWith({.parentID = e.parentID}); });
        },
        // IBANs.
        [&](const IbanCreationEvent& e) {
            s.create(ElementFamily::iban, s.ibans, s.ibanCreations, e,
                     IbanDTO{.id = e.elId,
                             .ibanTitle = e.ibanTitle,
                             .ibanNumber = e.ibanNumber,
                             .bic = e.bic,
                             .holderName = e.holderName},
                     Impl::Again::listTwice, withRecordId);
        },
        [&](const IbanDeletionEvent& e) { s.ibans.removeAll(e.elId); },
        [&](const IbanTitleEditionEvent& e) { editIban(e.elId, [&](IbanDTO& i) { i.ibanTitle = e.ibanTitle; }); },
        [&](const IbanNumberEditionEvent& e) { editIban(e.elId, [&](IbanDTO& i) { i.ibanNumber = e.ibanNumber; }); },
        [&](const IbanBicEditionEvent& e) { editIban(e.elId, [&](IbanDTO& i) { i.bic = e.bic; }); },
        [&](const IbanHolderNameEditionEvent& e) {
            editIban(e.elId, [&](IbanDTO& i) { i.holderName = e.holderName; });
        },
        // Credit cards.
        [&](const CreditCardCreationEvent& e) {
            s.create(ElementFamily::creditCard, s.creditCards, s.cardCreations, e,
                     CreditCardDTO{.id = e.elId,
                                   .cardTitle = e.cardTitle,
                                   .cardNumber = e.cardNumber,
                                   .nameOnCard = e.nameOnCard,
                                   .expiryDate = e.expiryDate,
                                   .postalCode = e.postalCode,
                                   .cvv = e.cvv},
                     Impl::Again::listTwice, withRecordId);
        },
        [&](const CreditCardDeletionEvent& e) { s.creditCards.removeAll(e.elId); },
        [&](const CreditCardTitleEditionEvent& e) {
            editCard(e.elId, [&](CreditCardDTO& c) { c.cardTitle = e.cardTitle; });
        },
        [&](const CreditCardNumberEditionEvent& e) {
            editCard(e.elId, [&](CreditCardDTO& c) { c.cardNumber = e.cardNumber; });
        },
        [&](const CreditCardNameOnCardEditionEvent& e) {
            editCard(e.elId, [&](CreditCardDTO& c) { c.nameOnCard = e.nameOnCard; });
        },
        [&](const CreditCardExpiryDateEditionEvent& e) {
            editCard(e.elId, [&](CreditCardDTO& c) { c.expiryDate = e.expiryDate; });
        },
        [&](const CreditCardCvvEditionEvent& e) { editCard(e.elId, [&](CreditCardDTO& c) { c.cvv = e.cvv; }); },
        [&](const CreditCardPostalCodeEditionEvent& e) {
            editCard(e.elId, [&](CreditCardDTO& c) { c.postalCode = e.postalCode; });
        },
        // Devices: an index already listed is listed again; a removal takes every device of its index.
        [&](const DeviceAdditionEvent& e) {
            const int* added = s.additions.first(e.deviceIndex);
            s.additions.assign(e.deviceIndex, added ? *added + 1 : 1);
            // A device that finds its index held by another one adds itself again under a free
            // index, with the name, version and date of its first addition: it is listed once,
            // under the index it holds now. The other device keeps the index it left, and
            // revoking that one takes nothing from this one.
            for (const DeviceDTO& listed : s.devices.values())
                if (listed.index != e.deviceIndex && listed.name == e.name && listed.appVersion == e.appVersion &&
                    listed.creationDate == e.date)
                    s.movedFrom.append(listed.index, listed);
            s.devices.append(
                e.deviceIndex,
                DeviceDTO{.index = e.deviceIndex, .name = e.name, .appVersion = e.appVersion, .creationDate = e.date});
        },
        [&](const DeviceRemovalEvent& e) { s.devices.removeAll(e.index); },
        // Trusted contacts; the keys the events carry stay out of the state.
        [&](const TrustedContactAdditionEvent& e) {
            s.trustedContacts.append(e.contactRelationshipID, TrustedContactDTO{.id = e.contactRelationshipID,
                                                                                .name = e.name,
                                                                                .serverVaultID = std::nullopt,
                                                                                .invitationPending = true,
                                                                                .hasMyDataBackup = false,
                                                                                .iHaveHisDataBackup = false,
                                                                                .hasMyMasterPasswordBackup = false,
                                                                                .iHaveHisMasterPasswordBackup = false});
        },
        [&](const TrustedContactNameEditionEvent& e) {
            editContact(e.contactRelationshipID, [&](TrustedContactDTO& c) { c.name = e.name; });
        },
        [&](const TrustedContactConfirmationEvent& e) {
            editContact(e.contactRelationshipID, [&](TrustedContactDTO& c) {
                c.serverVaultID = e.serverId;
                c.invitationPending = false;
            });
        },
        [&](const TrustedContactDropEvent& e) { s.trustedContacts.removeAll(e.contactRelationshipID); },
        [&](const MyDataBackup& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.hasMyDataBackup = true; });
        },
        [&](const MyDataBackupCancellation& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.hasMyDataBackup = false; });
        },
        [&](const ContactDataBackup& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.iHaveHisDataBackup = true; });
        },
        [&](const ContactDataBackupCancellation& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.iHaveHisDataBackup = false; });
        },
        [&](const MyPasswordBackup& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.hasMyMasterPasswordBackup = true; });
        },
        [&](const MyPasswordBackupCancellation& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.hasMyMasterPasswordBackup = false; });
        },
        [&](const ContactPasswordBackup& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.iHaveHisMasterPasswordBackup = true; });
        },
        [&](const ContactPasswordBackupCancellation& e) {
            editContact(e.contactRelationshipID, [](TrustedContactDTO& c) { c.iHaveHisMasterPasswordBackup = false; });
        },
        // Personal shared vaults: their name and recipients come from their own logs.
        [&](const SharedVaultCreationEvent& e) {
            s.create(ElementFamily::sharedVault, s.sharedVaults, s.sharedVaultCreations, e,
                     std::make_shared<const SharedVaultDTO>(SharedVaultDTO{}), Impl::Again::replaceInPlace,
                     [](const auto& entry, const QString&) { return entry; });
            // Created again under an id it took, it is found under that id.
            const QString* id = s.sharedVaults.contains(e.elId) ? &e.elId : nullptr;
            for (const auto& [made, movedTo] : s.sharedVaultCreations.first(e.elId)->movedOn)
                if (made == hashValue(e) && s.sharedVaults.contains(movedTo)) id = &movedTo;
            if (id) s.sharedVaultOrigins.assign(*id, HeldSharedVault{*id, e.serverId, e.secretKey});
        },
        [&](const SharedVaultDropEvent& e) {
            s.sharedVaults.removeAll(e.elId);
            s.sharedVaultOrigins.removeAll(e.elId);
        },
        [&](const SharedVaultMoveToFolder& e) { s.sharedVaultParentMap.assign(e.sharedVaultId, e.elId); },
        [&]<SharedVaultOnlyEvent E>(const E& e) {
            throw RefusedEventError(tagOf(e), QStringLiteral("Cannot add a shared vault event to a regular vault"));
        },
        [&]<WithoutEffectInOwnLog E>(const E&) {});
}

void PersoVaultFold::beginSharedVault(const QString& sharedVaultId) {
    _impl->shared = Impl::SharedVaultWork{.id = sharedVaultId};
}

void PersoVaultFold::endSharedVault() {
    Impl& s = *_impl;
    if (!s.shared) return;
    Impl::SharedVaultWork work = std::move(*s.shared);
    s.shared.reset();
    if (!work.oneElement) {
        const QString rootId = work.id + QStringLiteral("/") + kRoot;
        s.folders.append(rootId, FolderState::make(rootId, work.name, s.placementOf(work.id), true));
    }
    // Only a shared vault that this vault's log holds gets its name and recipients.
    if (s.sharedVaults.contains(work.id)) {
        s.sharedVaults.assign(work.id, std::make_shared<const SharedVaultDTO>(SharedVaultDTO{
                                           .name = work.name, .recipients = std::move(work.recipients)}));
    }
}

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultFold::finish() {
    Impl& s = *_impl;
    return std::make_shared<const PersoVaultStateUnlocked>(PersoVaultStateUnlocked::Contents{
        .creditCards = s.creditCards.takeValues(),
        .ibans = s.ibans.takeValues(),
        .devices = s.devicesShown(),
        .folders = s.folders.takeValues(),
        .secureCodes = s.secureCodes.takeValues(),
        .internetAccounts = s.internetAccounts.takeValues(),
        .connectorAccounts = s.connectorAccounts.takeValues(),
        .trustedContacts = s.trustedContacts.takeValues(),
        .sharedVaults = OrderedMap<std::shared_ptr<const SharedVaultDTO>>(s.sharedVaults.entries()),
        .sharedVaultParentMap = OrderedMap<QString>(s.sharedVaultParentMap.entries()),
    });
}

void PersoVaultFold::reserveFor(const IndexedEventList& events) {
    std::size_t folders = 0, codes = 0, accounts = 0, connectorAccounts = 0;
    for (const auto& [index, event] : events) {
        const KelvaroEvent::Variant& kind = event.variant();
        folders += std::holds_alternative<FolderCreationEvent>(kind);
        codes += std::holds_alternative<SecureCodeCreationEvent>(kind);
        accounts += std::holds_alternative<InternetAccountCreationEvent>(kind);
        connectorAccounts += std::holds_alternative<ConnectorAccountCreationEvent>(kind);
    }
    Impl& s = *_impl;
    s.folders.reserve(folders);
    s.secureCodes.reserve(codes);
    s.internetAccounts.reserve(accounts);
    s.connectorAccounts.reserve(connectorAccounts);
    // Each element's creation is kept beside it for as long as the vault is open: grown one
    // append at a time, these lists would keep up to twice the room they use.
    s.folderCreations.reserve(folders);
    s.codeCreations.reserve(codes);
    s.accountCreations.reserve(accounts);
    s.connectorCreations.reserve(connectorAccounts);
}

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultFold::snapshot() const {
    const Impl& s = *_impl;
    return std::make_shared<const PersoVaultStateUnlocked>(PersoVaultStateUnlocked::Contents{
        .creditCards = s.creditCards.values(),
        .ibans = s.ibans.values(),
        .devices = s.devicesShown(),
        .folders = s.folders.values(),
        .secureCodes = s.secureCodes.values(),
        .internetAccounts = s.internetAccounts.values(),
        .connectorAccounts = s.connectorAccounts.values(),
        .trustedContacts = s.trustedContacts.values(),
        .sharedVaults = OrderedMap<std::shared_ptr<const SharedVaultDTO>>(s.sharedVaults.entries()),
        .sharedVaultParentMap = OrderedMap<QString>(s.sharedVaultParentMap.entries()),
    });
}

void PersoVaultFold::openJournal() {
    _impl->forEachList([](auto& list) { list.openJournal(); });
    _impl->overtakenBeforeJournal = _impl->overtaken.size();
}

void PersoVaultFold::rollBack() {
    _impl->forEachList([](auto& list) { list.rollBack(); });
    _impl->shared.reset();
    auto& overtaken = _impl->overtaken;
    overtaken.erase(overtaken.begin() + std::ptrdiff_t(_impl->overtakenBeforeJournal), overtaken.end());
}

const std::vector<OvertakenElement>& PersoVaultFold::overtakenElements() const {
    return _impl->overtaken;
}

std::vector<HeldSharedVault> PersoVaultFold::heldSharedVaults() const {
    std::vector<HeldSharedVault> held;
    for (const auto& [id, origin] : _impl->sharedVaultOrigins.entries()) held.push_back(origin);
    return held;
}

std::optional<HeldSharedVault> PersoVaultFold::heldSharedVault(const QString& id) const {
    const HeldSharedVault* held = _impl->sharedVaultOrigins.first(id);
    return held ? std::optional<HeldSharedVault>(*held) : std::nullopt;
}

PersoVaultLogFold::PersoVaultLogFold() = default;
PersoVaultLogFold::~PersoVaultLogFold() = default;
PersoVaultLogFold::PersoVaultLogFold(PersoVaultLogFold&&) noexcept = default;
PersoVaultLogFold& PersoVaultLogFold::operator=(PersoVaultLogFold&&) noexcept = default;

void PersoVaultLogFold::_followList(const IndexedEventList& list) {
    // A list with the same history holds what was folded of it, followed by new events only.
    _wholeList = !_fold || list.historyStamp() != _listStamp || list.size() < _listFolded;
    if (_wholeList) {
        _fold = std::make_unique<PersoVaultFold>();
        _fold->reserveFor(list);
        _listFolded = 0;
    } else {
        _fold->rollBack();
    }
    for (auto next = _listFolded == 0 ? list.begin() : list.upper_bound(_lastIndexFolded); next != list.end(); ++next) {
        _fold->applyEvent(next->second);
        _lastIndexFolded = next->first;
        ++_listFolded;
    }
    _listStamp = list.historyStamp();
    _fold->openJournal();
}

}  // namespace kelvaro
