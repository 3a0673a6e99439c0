/*
 * Data-only records of single changes: elId names the element, the other fields hold the values
 * the change sets, and KELVARO_EVENT_KIND ties each struct to its kind name and group. An edition
 * or a move carries the new value and a date, not the old value. Many neighbouring fields share a
 * type, so code that fills a struct by position still compiles when two of them are swapped.
 */
#pragma once
// The events that create, change, move and delete vault elements: secure codes, internet
// accounts, connector accounts, folders, IBANs and credit cards. Fields are in declaration
// order, which is also the order of their JSON keys ("T" comes last); their field tables
// are in event_fields.h.

#include "business_logic/external_models/events/event_kind.h"
#include "business_logic/external_models/events/out_of_line_optional.h"
#include "business_logic/external_models/events/read_only_list.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "foundation/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvaro {

// Secure codes.

struct SecureCodeCreationEvent {
    // This creation has no date, unlike that of an internet or connector account; folders, IBANs
    // and credit cards are created without one too.
    QString elId;
    QString name;
    QString code;
    QString parentID;
    OutOfLineOptional<QString> note;
    KELVARO_EVENT_KIND("createSecureCode", creation);
};

// A deletion holds the id and nothing else, not even a date, and is marked noGroup; the other
// deletions below have the same form.
struct SecureCodeDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteSecureCode", noGroup);
};

struct SecureCodeNameEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editSecureCodeName", edition);
};

struct SecureCodeCodeEditionEvent {
    QString elId;
    QString code;
    DateTime date;
    KELVARO_EVENT_KIND("editSecureCodeCode", edition);
};

// The note is optional here as in the creation, so the event can also stand for a code left with
// no note.
struct SecureCodeNoteEditionEvent {
    QString elId;
    OutOfLineOptional<QString> note;
    DateTime date;
    KELVARO_EVENT_KIND("editSecureCodeNote", edition);
};

// A move is in the edition group, like the changes of name, code and note; parentID is the folder
// the element goes to.
struct SecureCodeMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveSecureCode", edition);
};

// Internet accounts.

struct InternetAccountCreationEvent {
    QString elId;
    QString name;
    ReadOnlyList<QString> urls;
    QString login;
    // PasswordHistoryEntry::fromEvent reads elId, pwd and date by these names, so renaming one of
    // them here breaks that template.
    QString pwd;
    OutOfLineOptional<QString> note;
    OutOfLineOptional<TotpUrlDescriptor> totp;  // out of line: few accounts have one
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("createInternetAccount", creationAndHistory);
};

struct InternetAccountDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteInternetAccount", noGroup);
};

struct InternetAccountNameEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountName", edition);
};

struct InternetAccountLoginEditionEvent {
    QString elId;
    QString login;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountLogin", edition);
};

// The other history event besides the creation: pwd holds the new password, and date becomes the
// date of the history entry.
struct InternetAccountPasswordEditionEvent {
    QString elId;
    QString pwd;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountPassword", editionAndHistory);
};

struct InternetAccountUrlsEditionEvent {
    QString elId;
    ReadOnlyList<QString> urls;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountUrls", edition);
};

struct InternetAccountNoteEditionEvent {
    QString elId;
    OutOfLineOptional<QString> note;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountNote", edition);
};

// The field is named totp here but totpV2 in InternetAccountDTO, just as pwd is password there, so
// code that copies between the two can't match fields by name.
struct InternetAccountTotpEditionEvent {
    QString elId;
    OutOfLineOptional<TotpUrlDescriptor> totp;  // out of line: few accounts have one
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountTotp", edition);
};

struct InternetAccountMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveInternetAccount", edition);
};

// Connector accounts (accounts a partner site created through its own interface).

struct ConnectorAccountCreationEvent {
    QString elId;
    QString name;
    // One url, where an internet account has a list. No event below edits the url, login or
    // password of a connector account.
    QString url;
    QString login;
    QString pwd;
    OutOfLineOptional<QString> note;
    QString parentID;
    DateTime date;
    OutOfLineList<ImmutableJsonObject> accountData;  // out of line: few events hold one
    // The event carries a password but is in the creation group alone, not in the history one like
    // createInternetAccount.
    KELVARO_EVENT_KIND("createConnectorAccount", creation);
};

struct ConnectorAccountDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteConnectorAccount", noGroup);
};

struct ConnectorAccountNameEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editConnectorAccountName", edition);
};

struct ConnectorAccountNoteEditionEvent {
    QString elId;
    OutOfLineOptional<QString> note;
    DateTime date;
    KELVARO_EVENT_KIND("editConnectorAccountNote", edition);
};

struct ConnectorAccountDataEditionEvent {
    QString elId;
    OutOfLineList<ImmutableJsonObject> accountData;  // out of line: few events hold one
    DateTime date;
    KELVARO_EVENT_KIND("editConnectorAccountData", edition);
};

struct ConnectorAccountMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveConnectorAccount", edition);
};

// Folders.

struct FolderCreationEvent {
    // The isSharedVault flag of FolderDTO has no counterpart in the folder events.
    QString elId;
    QString name;
    QString parentID;
    KELVARO_EVENT_KIND("createFolder", creation);
};

struct FolderDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteFolder", noGroup);
};

// The name is the one property this changes; a new parent takes a FolderMoveEvent.
struct FolderEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editFolder", edition);
};

struct FolderMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveFolder", edition);
};

// IBANs (no folder).

struct IbanCreationEvent {
    // An IBAN has no parentID, so there is no move event for it, nor for a credit card.
    QString elId;
    QString ibanTitle;
    QString ibanNumber;
    QString bic;
    QString holderName;
    KELVARO_EVENT_KIND("createIban", creation);
};

struct IbanDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteIban", noGroup);
};

struct IbanTitleEditionEvent {
    QString elId;
    QString ibanTitle;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanTitle", edition);
};

struct IbanNumberEditionEvent {
    QString elId;
    QString ibanNumber;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanNumber", edition);
};

struct IbanBicEditionEvent {
    QString elId;
    QString bic;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanBic", edition);
};

struct IbanHolderNameEditionEvent {
    QString elId;
    QString holderName;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanHolderName", edition);
};

// Credit cards (no folder).

struct CreditCardCreationEvent {
    QString elId;
    QString cardTitle;
    QString cardNumber;
    QString nameOnCard;
    DateTime expiryDate;
    QString postalCode;
    OutOfLineOptional<QString> cvv;
    KELVARO_EVENT_KIND("createCreditCard", creation);
};

struct CreditCardDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteCreditCard", noGroup);
};

struct CreditCardTitleEditionEvent {
    QString elId;
    QString cardTitle;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardTitle", edition);
};

struct CreditCardNumberEditionEvent {
    QString elId;
    QString cardNumber;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardNumber", edition);
};

struct CreditCardNameOnCardEditionEvent {
    QString elId;
    QString nameOnCard;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardNameOnCard", edition);
};

// Two dates of the same type stand side by side: expiryDate is the card's new value, date belongs
// to the event.
struct CreditCardExpiryDateEditionEvent {
    QString elId;
    DateTime expiryDate;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardExpiryDate", edition);
};

// Here date comes before cvv, while the other editions have it last. The JSON keys follow this
// order, so moving the field to match the others would change the written form.
struct CreditCardCvvEditionEvent {
    QString elId;
    DateTime date;
    OutOfLineOptional<QString> cvv;
    KELVARO_EVENT_KIND("editCreditCardCvv", edition);
};

struct CreditCardPostalCodeEditionEvent {
    QString elId;
    QString postalCode;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardPostalCode", edition);
};

}  // namespace kelvaro
