// Folding vault events into a professional vault's content.

#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/pro_vault/element_event_folder.h"
#include "business_logic/external_models/pro_vault/pro_content_lists.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"

namespace kelvaro {

using pro_content::editEach;
using pro_content::failsFor;
using pro_content::holdsId;
using pro_content::removeEach;

// With a table holding "4" to "12", the id "4" becomes "12" and "5" stays "5". An empty table
// leaves ids as they are, which is what foldQueue relies on.
QString RawProVaultContent::remappedId(const IdRemapTable& remap, const QString& id) {
    return remap.value(id, id);
}

// Sends the event to a handler by its type. The element folder works on the folder, code, account
// and history lists, the lambdas below handle IBANs, cards and the placing of shared vaults, and
// the other kinds fail or are ignored.
void RawProVaultContent::applyEvent(const KelvaroEvent& event, const IdRemapTable& remap) {
    // The element folder and the lambdas share this lookup, so an event that follows a renumbered
    // creation finds the element under its new id whichever of them handles it.
    const auto resolve = [&remap](const QString& id) { return remappedId(remap, id); };
    const pro_content::ElementEventFolder elements(
        {folderList, secureCodeList, internetAccountList, connectorAccountList, passwordHistory}, resolve);
    auto& ibans = ibanList;
    auto& cards = creditCardList;

    when(
        event, elements,
        // IBANs and credit cards have no parent.
        [&](const IbanCreationEvent& e) {
            const QString id = resolve(e.elId);
            // A creation whose id is already present is skipped, so folding a queue twice leaves
            // one IBAN and not two.
            if (!holdsId(ibans, id)) ibans.push_back(IbanDTO{id, e.ibanTitle, e.ibanNumber, e.bic, e.holderName});
        },
        [&](const IbanDeletionEvent& e) { removeEach(ibans, resolve(e.elId)); },
        [&](const IbanTitleEditionEvent& e) {
            // Writes the event's value outright instead of building on the old one, so a repeated
            // edition gives the same result. The other editions below work alike.
            editEach(ibans, resolve(e.elId), [&e](IbanDTO& iban) { iban.ibanTitle = e.ibanTitle; });
        },
        [&](const IbanNumberEditionEvent& e) {
            editEach(ibans, resolve(e.elId), [&e](IbanDTO& iban) { iban.ibanNumber = e.ibanNumber; });
        },
        [&](const IbanBicEditionEvent& e) {
            editEach(ibans, resolve(e.elId), [&e](IbanDTO& iban) { iban.bic = e.bic; });
        },
        [&](const IbanHolderNameEditionEvent& e) {
            editEach(ibans, resolve(e.elId), [&e](IbanDTO& iban) { iban.holderName = e.holderName; });
        },
        [&](const CreditCardCreationEvent& e) {
            const QString id = resolve(e.elId);
            // The card already present wins over a repeated creation, which would otherwise add a
            // second card under the same id.
            if (!holdsId(cards, id))
                cards.push_back(
                    CreditCardDTO{id, e.cardTitle, e.cardNumber, e.nameOnCard, e.expiryDate, e.postalCode, e.cvv});
        },
        [&](const CreditCardDeletionEvent& e) { removeEach(cards, resolve(e.elId)); },
        [&](const CreditCardTitleEditionEvent& e) {
            editEach(cards, resolve(e.elId), [&e](CreditCardDTO& card) { card.cardTitle = e.cardTitle; });
        },
        [&](const CreditCardNumberEditionEvent& e) {
            editEach(cards, resolve(e.elId), [&e](CreditCardDTO& card) { card.cardNumber = e.cardNumber; });
        },
        [&](const CreditCardNameOnCardEditionEvent& e) {
            editEach(cards, resolve(e.elId), [&e](CreditCardDTO& card) { card.nameOnCard = e.nameOnCard; });
        },
        [&](const CreditCardExpiryDateEditionEvent& e) {
            editEach(cards, resolve(e.elId), [&e](CreditCardDTO& card) { card.expiryDate = e.expiryDate; });
        },
        [&](const CreditCardCvvEditionEvent& e) {
            editEach(cards, resolve(e.elId), [&e](CreditCardDTO& card) { card.cvv = e.cvv; });
        },
        [&](const CreditCardPostalCodeEditionEvent& e) {
            editEach(cards, resolve(e.elId), [&e](CreditCardDTO& card) { card.postalCode = e.postalCode; });
        },
        // Neither id is an element id of this vault's counter, so neither is remapped.
        [this](const SharedVaultMoveToFolder& e) {
            // A document read without the map has none, so the first move has to create it before
            // set can be called.
            if (!sharedVaultParentMap) sharedVaultParentMap = SharedVaultParentMap();
            // The shared vault's id is the key, so a later move of the same vault replaces its
            // folder and the last move wins.
            sharedVaultParentMap->set(e.sharedVaultId, e.elId);
        },
        failsFor<PasswordBackupKeyGenerationEvent>("Cannot generate password backup key on a pro vault"),
        failsFor<DeviceAdditionEvent>("Cannot add a device on a pro vault"),
        failsFor<MasterPasswordUpdate>("Cannot update master password on a pro vault"),
        failsFor<DeviceRemovalEvent>("Cannot remove a device on a pro vault"),
        pro_content::Fails<pro_content::TrustedContactKinds>{"No trusted contact on a pro vault"},
        pro_content::Fails<pro_content::SharedVaultKinds>{"No shared vault event on a pro vault"},
        pro_content::Fails<pro_content::OwnershipKinds>{"No PERSO shared vault event on a PRO shared vault"},
        pro_content::Ignores<pro_content::IgnoredKinds>{});
}

// Passes no table, so each event keeps its own ids. An event that throws ends the loop: those
// before it stay folded and those after it are not tried.
void RawProVaultContent::foldQueue(const std::vector<KelvaroEvent>& queue) {
    for (const KelvaroEvent& event : queue) applyEvent(event);
}

// With the counter at 20, the queue "create 7, edit 7, create 8" is folded as "create 21, edit 21,
// create 22". Unlike foldQueue this must not be run twice on the same content, as the second run
// would draw new numbers and add the elements again.
void RawProVaultContent::foldQueueWithNewIds(const std::vector<KelvaroEvent>& queue) {
    // Filled as the loop goes and dropped at its end, so an id is only translated for its creation
    // and the events queued after it.
    IdRemapTable remap;
    for (const KelvaroEvent& event : queue) {
        // Only creations get an entry. An event about an element that this queue did not create
        // finds none and keeps its id.
        if (const auto creation = asCreationEvent(event)) {
            // The counter moves at once rather than after the loop, so that a failing event
            // further on leaves no folded creation above it.
            remap.insert(creation->elId, pro_content::advanceElementCounter(lastElementIndex));
        }
        // Has to follow the insertion above: folded first, the creation would keep its queued id,
        // and could be skipped as a duplicate of an element that already has it.
        applyEvent(event, remap);
    }
}

}  // namespace kelvaro
