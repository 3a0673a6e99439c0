/*
 * Supplies the bodies of the fields() functions that KELVARO_EVENT_KIND declares with a deduced
 * return type, so code that calls E::fields() must see this header first. A table holds no event
 * data: each entry pairs a key with a pointer to member, and operator== and hashValue unpack the
 * tuple with std::apply and reach the values through e.*(f.member). Tuple order is therefore the
 * order of comparison, of hash mixing and of the written keys, with "T" after them. The builder
 * fixes the rule and the member type at compile time, but nothing checks a key's spelling against
 * the member beside it.
 */
#pragma once
// The field table of every event kind: JSON key, member, read rule and secret flag, in
// the order of the keys. Only the generic code over the tables (reading, writing, equality,
// hashing, the text form, the vault writers) includes this header.

#include "business_logic/external_models/events/event_schema.h"
#include "business_logic/external_models/events/event_variant.h"

#include <tuple>

namespace kelvaro {

// Element events.

constexpr auto SecureCodeCreationEvent::fields() {
    using E = SecureCodeCreationEvent;
    namespace s = event_schema;
    // An empty note contributes 0 to the hash, while a present one goes through combineHash(1,
    // ...). Even a text whose own hash were 0 would then give 0x9e3779b97f4a7c54 with a 64-bit
    // size_t, which keeps none and present apart.
    return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::secretText("code", &E::code),
                      s::text("parentID", &E::parentID), s::optionalText("note", &E::note)};
}

constexpr auto SecureCodeDeletionEvent::fields() {
    using E = SecureCodeDeletionEvent;
    namespace s = event_schema;
    // With a single entry the fold in operator== is one comparison, so two deletions of the same
    // elId are equal. Other deletion kinds have the same one-key table; hashValue starts from
    // tagHash(E::kTag), so the kind still enters the hash.
    return std::tuple{s::text("elId", &E::elId)};
}

constexpr auto SecureCodeNameEditionEvent::fields() {
    using E = SecureCodeNameEditionEvent;
    namespace s = event_schema;
    // The date is a field like the others: two renames of one element to the same name at
    // different dates are different events, in equality as in the hash.
    return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
}

constexpr auto SecureCodeCodeEditionEvent::fields() {
    using E = SecureCodeCodeEditionEvent;
    namespace s = event_schema;
    // The builder carries the secret flag as a template argument, so it belongs to the entry's
    // type and generic code can test it at compile time. The flag has to be repeated in each table
    // where the code appears; it does not follow from the key.
    return std::tuple{s::text("elId", &E::elId), s::secretText("code", &E::code), s::dateTime("date", &E::date)};
}

constexpr auto SecureCodeNoteEditionEvent::fields() {
    using E = SecureCodeNoteEditionEvent;
    namespace s = event_schema;
    // A missing note and a null note both read as none and are written as null, so an object that
    // came without the key gains "note": null when it is written again.
    return std::tuple{s::text("elId", &E::elId), s::optionalText("note", &E::note), s::dateTime("date", &E::date)};
}

constexpr auto SecureCodeMoveEvent::fields() {
    using E = SecureCodeMoveEvent;
    namespace s = event_schema;
    // Both ids are QString members, so swapping the two member pointers would compile and exchange
    // the element with its parent. Keep each key next to its own member.
    return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountCreationEvent::fields() {
    using E = InternetAccountCreationEvent;
    namespace s = event_schema;
    // Entries other than note and totp are required. Adding another required entry would make
    // objects stored without that key fail in fromJson, and fromJsonSafe would turn them into an
    // UnknownEvent; an entry with an optional rule accepts them as none.
    return std::tuple{
        s::text("elId", &E::elId),         s::text("name", &E::name),         s::textList("urls", &E::urls),
        s::text("login", &E::login),       s::secretText("pwd", &E::pwd),     s::optionalText("note", &E::note),
        s::optionalTotp("totp", &E::totp), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountDeletionEvent::fields() {
    using E = InternetAccountDeletionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId)};
}

constexpr auto InternetAccountNameEditionEvent::fields() {
    using E = InternetAccountNameEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountLoginEditionEvent::fields() {
    using E = InternetAccountLoginEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("login", &E::login), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountPasswordEditionEvent::fields() {
    using E = InternetAccountPasswordEditionEvent;
    namespace s = event_schema;
    // secretText and text give the same rule and take the same member type, so replacing one by
    // the other compiles without a warning, and the text form would then show the password.
    return std::tuple{s::text("elId", &E::elId), s::secretText("pwd", &E::pwd), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountUrlsEditionEvent::fields() {
    using E = InternetAccountUrlsEditionEvent;
    namespace s = event_schema;
    // The list's hash folds its strings in order from a non-zero start, so the sequence of the
    // URLs counts and an empty list still mixes a value into the event's hash.
    return std::tuple{s::text("elId", &E::elId), s::textList("urls", &E::urls), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountNoteEditionEvent::fields() {
    using E = InternetAccountNoteEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::optionalText("note", &E::note), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountTotpEditionEvent::fields() {
    using E = InternetAccountTotpEditionEvent;
    namespace s = event_schema;
    // A null descriptor is how this edition says that the account has no TOTP any more: it reads
    // as none, takes part in equality as none and is written back as null.
    return std::tuple{s::text("elId", &E::elId), s::optionalTotp("totp", &E::totp), s::dateTime("date", &E::date)};
}

constexpr auto InternetAccountMoveEvent::fields() {
    using E = InternetAccountMoveEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
}

constexpr auto ConnectorAccountCreationEvent::fields() {
    using E = ConnectorAccountCreationEvent;
    namespace s = event_schema;
    // Here the account has one "url" string, where the internet account has a "urls" list; the
    // keys and rules are not interchangeable. accountData comes after date in this table, so it is
    // the last key written before "T".
    return std::tuple{s::text("elId", &E::elId),
                      s::text("name", &E::name),
                      s::text("url", &E::url),
                      s::text("login", &E::login),
                      s::secretText("pwd", &E::pwd),
                      s::optionalText("note", &E::note),
                      s::text("parentID", &E::parentID),
                      s::dateTime("date", &E::date),
                      s::objectList("accountData", &E::accountData)};
}

constexpr auto ConnectorAccountDeletionEvent::fields() {
    using E = ConnectorAccountDeletionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId)};
}

constexpr auto ConnectorAccountNameEditionEvent::fields() {
    using E = ConnectorAccountNameEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
}

constexpr auto ConnectorAccountNoteEditionEvent::fields() {
    using E = ConnectorAccountNoteEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::optionalText("note", &E::note), s::dateTime("date", &E::date)};
}

constexpr auto ConnectorAccountDataEditionEvent::fields() {
    using E = ConnectorAccountDataEditionEvent;
    namespace s = event_schema;
    // accountData stands before date here, the reverse of the creation table. The order is part of
    // the written form and of the hash, so the two tables should not be aligned for looks.
    return std::tuple{s::text("elId", &E::elId), s::objectList("accountData", &E::accountData),
                      s::dateTime("date", &E::date)};
}

constexpr auto ConnectorAccountMoveEvent::fields() {
    using E = ConnectorAccountMoveEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
}

constexpr auto FolderCreationEvent::fields() {
    using E = FolderCreationEvent;
    namespace s = event_schema;
    // Unlike the two account creations, this table has no date, so two creations with the same id,
    // name and parent are equal whenever they happened.
    return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::text("parentID", &E::parentID)};
}

constexpr auto FolderDeletionEvent::fields() {
    using E = FolderDeletionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId)};
}

constexpr auto FolderEditionEvent::fields() {
    using E = FolderEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
}

constexpr auto FolderMoveEvent::fields() {
    using E = FolderMoveEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
}

constexpr auto IbanCreationEvent::fields() {
    using E = IbanCreationEvent;
    namespace s = event_schema;
    // All five entries are required strings: a missing or null "bic" makes the whole event fail to
    // read, not just that field.
    return std::tuple{s::text("elId", &E::elId), s::text("ibanTitle", &E::ibanTitle),
                      s::text("ibanNumber", &E::ibanNumber), s::text("bic", &E::bic),
                      s::text("holderName", &E::holderName)};
}

constexpr auto IbanDeletionEvent::fields() {
    using E = IbanDeletionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId)};
}

constexpr auto IbanTitleEditionEvent::fields() {
    using E = IbanTitleEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("ibanTitle", &E::ibanTitle), s::dateTime("date", &E::date)};
}

constexpr auto IbanNumberEditionEvent::fields() {
    using E = IbanNumberEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("ibanNumber", &E::ibanNumber), s::dateTime("date", &E::date)};
}

constexpr auto IbanBicEditionEvent::fields() {
    using E = IbanBicEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("bic", &E::bic), s::dateTime("date", &E::date)};
}

constexpr auto IbanHolderNameEditionEvent::fields() {
    using E = IbanHolderNameEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("holderName", &E::holderName), s::dateTime("date", &E::date)};
}

constexpr auto CreditCardCreationEvent::fields() {
    using E = CreditCardCreationEvent;
    namespace s = event_schema;
    // The expiry date uses the dateTime rule, so it must arrive as an ISO 8601 string; a bad one
    // makes fromJson throw. The cvv alone may be missing or null, and its builder joins the
    // optional rule with the secret flag.
    return std::tuple{s::text("elId", &E::elId),
                      s::text("cardTitle", &E::cardTitle),
                      s::secretText("cardNumber", &E::cardNumber),
                      s::text("nameOnCard", &E::nameOnCard),
                      s::dateTime("expiryDate", &E::expiryDate),
                      s::text("postalCode", &E::postalCode),
                      s::secretOptionalText("cvv", &E::cvv)};
}

constexpr auto CreditCardDeletionEvent::fields() {
    using E = CreditCardDeletionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId)};
}

constexpr auto CreditCardTitleEditionEvent::fields() {
    using E = CreditCardTitleEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("cardTitle", &E::cardTitle), s::dateTime("date", &E::date)};
}

constexpr auto CreditCardNumberEditionEvent::fields() {
    using E = CreditCardNumberEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::secretText("cardNumber", &E::cardNumber),
                      s::dateTime("date", &E::date)};
}

constexpr auto CreditCardNameOnCardEditionEvent::fields() {
    using E = CreditCardNameOnCardEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("nameOnCard", &E::nameOnCard), s::dateTime("date", &E::date)};
}

constexpr auto CreditCardExpiryDateEditionEvent::fields() {
    using E = CreditCardExpiryDateEditionEvent;
    namespace s = event_schema;
    // Both entries are DateTime members, so the compiler cannot catch a swap: expiryDate is the
    // card's new value, date belongs to the edition itself.
    return std::tuple{s::text("elId", &E::elId), s::dateTime("expiryDate", &E::expiryDate),
                      s::dateTime("date", &E::date)};
}

constexpr auto CreditCardCvvEditionEvent::fields() {
    using E = CreditCardCvvEditionEvent;
    namespace s = event_schema;
    // The date comes before the edited value here, unlike in the other card editions, so the keys
    // are written as elId, date, cvv, T.
    return std::tuple{s::text("elId", &E::elId), s::dateTime("date", &E::date), s::secretOptionalText("cvv", &E::cvv)};
}

constexpr auto CreditCardPostalCodeEditionEvent::fields() {
    using E = CreditCardPostalCodeEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("postalCode", &E::postalCode), s::dateTime("date", &E::date)};
}

// Devices, contacts, backups and shared vaults.

constexpr auto PasswordBackupKeyGenerationEvent::fields() {
    using E = PasswordBackupKeyGenerationEvent;
    namespace s = event_schema;
    return std::tuple{s::secretText("passwordBackupKey", &E::passwordBackupKey)};
}

constexpr auto DeviceAdditionEvent::fields() {
    using E = DeviceAdditionEvent;
    namespace s = event_schema;
    return std::tuple{s::integer("deviceIndex", &E::deviceIndex), s::text("name", &E::name),
                      s::text("appVersion", &E::appVersion), s::dateTime("date", &E::date)};
}

constexpr auto MasterPasswordUpdate::fields() {
    using E = MasterPasswordUpdate;
    namespace s = event_schema;
    // The index accepts any JSON number and is truncated toward zero into an int64: 2.9 reads as 2
    // and -2.9 as -2.
    return std::tuple{s::integer("deviceIndex", &E::deviceIndex), s::secretText("masterPwd", &E::masterPwd),
                      s::dateTime("date", &E::date)};
}

constexpr auto DeviceRemovalEvent::fields() {
    using E = DeviceRemovalEvent;
    namespace s = event_schema;
    // The key is "index" here but "deviceIndex" in the addition and the master password update.
    // Making them uniform would stop stored removals from being read.
    return std::tuple{s::integer("index", &E::index)};
}

constexpr auto TrustedContactAdditionEvent::fields() {
    using E = TrustedContactAdditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID), s::text("name", &E::name),
                      s::secretText("secretKey", &E::secretKey)};
}

constexpr auto TrustedContactNameEditionEvent::fields() {
    using E = TrustedContactNameEditionEvent;
    namespace s = event_schema;
    // Contact renames carry no date, so two renames of one contact to the same name are equal
    // events.
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID), s::text("name", &E::name)};
}

constexpr auto TrustedContactConfirmationEvent::fields() {
    using E = TrustedContactConfirmationEvent;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID), s::text("serverId", &E::serverId)};
}

constexpr auto TrustedContactDropEvent::fields() {
    using E = TrustedContactDropEvent;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto MyDataBackup::fields() {
    using E = MyDataBackup;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto MyDataBackupCancellation::fields() {
    using E = MyDataBackupCancellation;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto ContactDataBackup::fields() {
    using E = ContactDataBackup;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto ContactDataBackupCancellation::fields() {
    using E = ContactDataBackupCancellation;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto MyPasswordBackup::fields() {
    using E = MyPasswordBackup;
    namespace s = event_schema;
    // Several backup and cancellation kinds have this same single key. Their JSON differs by "T"
    // alone, and KelvaroEvent's equality compares the kind before the fields matter.
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto MyPasswordBackupCancellation::fields() {
    using E = MyPasswordBackupCancellation;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto ContactPasswordBackup::fields() {
    using E = ContactPasswordBackup;
    namespace s = event_schema;
    // The key travels with the contact's id here, while the cancellation names the contact only.
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID),
                      s::secretText("passwordBackupKey", &E::passwordBackupKey)};
}

constexpr auto ContactPasswordBackupCancellation::fields() {
    using E = ContactPasswordBackupCancellation;
    namespace s = event_schema;
    return std::tuple{s::text("contactRelationshipID", &E::contactRelationshipID)};
}

constexpr auto SharedVaultCreationEvent::fields() {
    using E = SharedVaultCreationEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId), s::text("serverId", &E::serverId),
                      s::secretText("secretKey", &E::secretKey)};
}

constexpr auto SharedVaultUniqueElementSet::fields() {
    // With no entries the && fold is true, so two events of this kind are equal, and the hash is
    // just tagHash(kTag). The written object holds only "T".
    return std::tuple<>{};
}

constexpr auto SharedVaultNameEditionEvent::fields() {
    using E = SharedVaultNameEditionEvent;
    namespace s = event_schema;
    return std::tuple{s::text("name", &E::name)};
}

constexpr auto SharedVaultRecipientAdditionEvent::fields() {
    using E = SharedVaultRecipientAdditionEvent;
    namespace s = event_schema;
    return std::tuple{s::integer("idx", &E::idx), s::text("serverId", &E::serverId), s::text("name", &E::name)};
}

constexpr auto SharedVaultRecipientRemovalEvent::fields() {
    using E = SharedVaultRecipientRemovalEvent;
    namespace s = event_schema;
    // "idx" alone is also the whole table of the two ownership kinds, so an object read under the
    // wrong tag would pass the field checks.
    return std::tuple{s::integer("idx", &E::idx)};
}

constexpr auto SharedVaultDropEvent::fields() {
    using E = SharedVaultDropEvent;
    namespace s = event_schema;
    return std::tuple{s::text("elId", &E::elId)};
}

constexpr auto GiveSharedVaultOwnershipEvent::fields() {
    using E = GiveSharedVaultOwnershipEvent;
    namespace s = event_schema;
    return std::tuple{s::integer("idx", &E::idx)};
}

constexpr auto RemoveSharedVaultOwnershipEvent::fields() {
    using E = RemoveSharedVaultOwnershipEvent;
    namespace s = event_schema;
    return std::tuple{s::integer("idx", &E::idx)};
}

constexpr auto SharedVaultMoveToFolder::fields() {
    using E = SharedVaultMoveToFolder;
    namespace s = event_schema;
    // Both ids are plain QString members; the vault's comes first, in the JSON as in the hash.
    return std::tuple{s::text("sharedVaultId", &E::sharedVaultId), s::text("elId", &E::elId)};
}

constexpr auto UnknownEvent::fields() {
    using E = UnknownEvent;
    namespace s = event_schema;
    // The kept tag takes no part in equality, but the original "T" lies inside content and does:
    // {"T":"a"} and {"T":"b"} held as unknown events have different contents.
    return std::tuple{s::object("content", &E::content)};
}

}  // namespace kelvaro
