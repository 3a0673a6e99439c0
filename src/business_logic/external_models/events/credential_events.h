#pragma once
// The events that create, change, move and delete vault elements: secure codes, internet
// accounts, connector accounts, folders, IBANs and credit cards. Fields are in declaration
// order, which is also the order of their JSON keys ("T" comes last).

#include "business_logic/external_models/events/event_schema.h"

namespace kelvaro {

// Secure codes.

struct SecureCodeCreationEvent {
    QString elId;
    QString name;
    QString code;
    QString parentID;
    std::optional<QString> note;
    KELVARO_EVENT_KIND("createSecureCode", creation);
    static constexpr auto fields() {
        using E = SecureCodeCreationEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::secretText("code", &E::code),
                          s::text("parentID", &E::parentID), s::optionalText("note", &E::note)};
    }
};

struct SecureCodeDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteSecureCode", noGroup);
    static constexpr auto fields() {
        using E = SecureCodeDeletionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId)};
    }
};

struct SecureCodeNameEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editSecureCodeName", edition);
    static constexpr auto fields() {
        using E = SecureCodeNameEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
    }
};

struct SecureCodeCodeEditionEvent {
    QString elId;
    QString code;
    DateTime date;
    KELVARO_EVENT_KIND("editSecureCodeCode", edition);
    static constexpr auto fields() {
        using E = SecureCodeCodeEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::secretText("code", &E::code), s::dateTime("date", &E::date)};
    }
};

struct SecureCodeNoteEditionEvent {
    QString elId;
    std::optional<QString> note;
    DateTime date;
    KELVARO_EVENT_KIND("editSecureCodeNote", edition);
    static constexpr auto fields() {
        using E = SecureCodeNoteEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::optionalText("note", &E::note), s::dateTime("date", &E::date)};
    }
};

struct SecureCodeMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveSecureCode", edition);
    static constexpr auto fields() {
        using E = SecureCodeMoveEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
    }
};

// Internet accounts.

struct InternetAccountCreationEvent {
    QString elId;
    QString name;
    QStringList urls;
    QString login;
    QString pwd;
    std::optional<QString> note;
    std::optional<TotpUrlDescriptor> totp;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("createInternetAccount", creationAndHistory);
    static constexpr auto fields() {
        using E = InternetAccountCreationEvent;
        namespace s = event_schema;
        return std::tuple{
            s::text("elId", &E::elId),         s::text("name", &E::name),         s::textList("urls", &E::urls),
            s::text("login", &E::login),       s::secretText("pwd", &E::pwd),     s::optionalText("note", &E::note),
            s::optionalTotp("totp", &E::totp), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
    }
};

struct InternetAccountDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteInternetAccount", noGroup);
    static constexpr auto fields() {
        using E = InternetAccountDeletionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId)};
    }
};

struct InternetAccountNameEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountName", edition);
    static constexpr auto fields() {
        using E = InternetAccountNameEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
    }
};

struct InternetAccountLoginEditionEvent {
    QString elId;
    QString login;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountLogin", edition);
    static constexpr auto fields() {
        using E = InternetAccountLoginEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("login", &E::login), s::dateTime("date", &E::date)};
    }
};

struct InternetAccountPasswordEditionEvent {
    QString elId;
    QString pwd;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountPassword", editionAndHistory);
    static constexpr auto fields() {
        using E = InternetAccountPasswordEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::secretText("pwd", &E::pwd), s::dateTime("date", &E::date)};
    }
};

struct InternetAccountUrlsEditionEvent {
    QString elId;
    QStringList urls;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountUrls", edition);
    static constexpr auto fields() {
        using E = InternetAccountUrlsEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::textList("urls", &E::urls), s::dateTime("date", &E::date)};
    }
};

struct InternetAccountNoteEditionEvent {
    QString elId;
    std::optional<QString> note;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountNote", edition);
    static constexpr auto fields() {
        using E = InternetAccountNoteEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::optionalText("note", &E::note), s::dateTime("date", &E::date)};
    }
};

struct InternetAccountTotpEditionEvent {
    QString elId;
    std::optional<TotpUrlDescriptor> totp;
    DateTime date;
    KELVARO_EVENT_KIND("editInternetAccountTotp", edition);
    static constexpr auto fields() {
        using E = InternetAccountTotpEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::optionalTotp("totp", &E::totp), s::dateTime("date", &E::date)};
    }
};

struct InternetAccountMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveInternetAccount", edition);
    static constexpr auto fields() {
        using E = InternetAccountMoveEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
    }
};

// Connector accounts (accounts a partner site created through its own interface).

struct ConnectorAccountCreationEvent {
    QString elId;
    QString name;
    QString url;
    QString login;
    QString pwd;
    std::optional<QString> note;
    QString parentID;
    DateTime date;
    JsonObjectList accountData;
    KELVARO_EVENT_KIND("createConnectorAccount", creation);
    static constexpr auto fields() {
        using E = ConnectorAccountCreationEvent;
        namespace s = event_schema;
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
};

struct ConnectorAccountDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteConnectorAccount", noGroup);
    static constexpr auto fields() {
        using E = ConnectorAccountDeletionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId)};
    }
};

struct ConnectorAccountNameEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editConnectorAccountName", edition);
    static constexpr auto fields() {
        using E = ConnectorAccountNameEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
    }
};

struct ConnectorAccountNoteEditionEvent {
    QString elId;
    std::optional<QString> note;
    DateTime date;
    KELVARO_EVENT_KIND("editConnectorAccountNote", edition);
    static constexpr auto fields() {
        using E = ConnectorAccountNoteEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::optionalText("note", &E::note), s::dateTime("date", &E::date)};
    }
};

struct ConnectorAccountDataEditionEvent {
    QString elId;
    JsonObjectList accountData;
    DateTime date;
    KELVARO_EVENT_KIND("editConnectorAccountData", edition);
    static constexpr auto fields() {
        using E = ConnectorAccountDataEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::objectList("accountData", &E::accountData),
                          s::dateTime("date", &E::date)};
    }
};

struct ConnectorAccountMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveConnectorAccount", edition);
    static constexpr auto fields() {
        using E = ConnectorAccountMoveEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
    }
};

// Folders.

struct FolderCreationEvent {
    QString elId;
    QString name;
    QString parentID;
    KELVARO_EVENT_KIND("createFolder", creation);
    static constexpr auto fields() {
        using E = FolderCreationEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::text("parentID", &E::parentID)};
    }
};

struct FolderDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteFolder", noGroup);
    static constexpr auto fields() {
        using E = FolderDeletionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId)};
    }
};

struct FolderEditionEvent {
    QString elId;
    QString name;
    DateTime date;
    KELVARO_EVENT_KIND("editFolder", edition);
    static constexpr auto fields() {
        using E = FolderEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("name", &E::name), s::dateTime("date", &E::date)};
    }
};

struct FolderMoveEvent {
    QString elId;
    QString parentID;
    DateTime date;
    KELVARO_EVENT_KIND("moveFolder", edition);
    static constexpr auto fields() {
        using E = FolderMoveEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("parentID", &E::parentID), s::dateTime("date", &E::date)};
    }
};

// IBANs (no folder).

struct IbanCreationEvent {
    QString elId;
    QString ibanTitle;
    QString ibanNumber;
    QString bic;
    QString holderName;
    KELVARO_EVENT_KIND("createIban", creation);
    static constexpr auto fields() {
        using E = IbanCreationEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("ibanTitle", &E::ibanTitle),
                          s::text("ibanNumber", &E::ibanNumber), s::text("bic", &E::bic),
                          s::text("holderName", &E::holderName)};
    }
};

struct IbanDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteIban", noGroup);
    static constexpr auto fields() {
        using E = IbanDeletionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId)};
    }
};

struct IbanTitleEditionEvent {
    QString elId;
    QString ibanTitle;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanTitle", edition);
    static constexpr auto fields() {
        using E = IbanTitleEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("ibanTitle", &E::ibanTitle),
                          s::dateTime("date", &E::date)};
    }
};

struct IbanNumberEditionEvent {
    QString elId;
    QString ibanNumber;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanNumber", edition);
    static constexpr auto fields() {
        using E = IbanNumberEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("ibanNumber", &E::ibanNumber),
                          s::dateTime("date", &E::date)};
    }
};

struct IbanBicEditionEvent {
    QString elId;
    QString bic;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanBic", edition);
    static constexpr auto fields() {
        using E = IbanBicEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("bic", &E::bic), s::dateTime("date", &E::date)};
    }
};

struct IbanHolderNameEditionEvent {
    QString elId;
    QString holderName;
    DateTime date;
    KELVARO_EVENT_KIND("editIbanHolderName", edition);
    static constexpr auto fields() {
        using E = IbanHolderNameEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("holderName", &E::holderName),
                          s::dateTime("date", &E::date)};
    }
};

// Credit cards (no folder).

struct CreditCardCreationEvent {
    QString elId;
    QString cardTitle;
    QString cardNumber;
    QString nameOnCard;
    DateTime expiryDate;
    QString postalCode;
    std::optional<QString> cvv;
    KELVARO_EVENT_KIND("createCreditCard", creation);
    static constexpr auto fields() {
        using E = CreditCardCreationEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId),
                          s::text("cardTitle", &E::cardTitle),
                          s::secretText("cardNumber", &E::cardNumber),
                          s::text("nameOnCard", &E::nameOnCard),
                          s::dateTime("expiryDate", &E::expiryDate),
                          s::text("postalCode", &E::postalCode),
                          s::secretOptionalText("cvv", &E::cvv)};
    }
};

struct CreditCardDeletionEvent {
    QString elId;
    KELVARO_EVENT_KIND("deleteCreditCard", noGroup);
    static constexpr auto fields() {
        using E = CreditCardDeletionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId)};
    }
};

struct CreditCardTitleEditionEvent {
    QString elId;
    QString cardTitle;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardTitle", edition);
    static constexpr auto fields() {
        using E = CreditCardTitleEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("cardTitle", &E::cardTitle),
                          s::dateTime("date", &E::date)};
    }
};

struct CreditCardNumberEditionEvent {
    QString elId;
    QString cardNumber;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardNumber", edition);
    static constexpr auto fields() {
        using E = CreditCardNumberEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::secretText("cardNumber", &E::cardNumber),
                          s::dateTime("date", &E::date)};
    }
};

struct CreditCardNameOnCardEditionEvent {
    QString elId;
    QString nameOnCard;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardNameOnCard", edition);
    static constexpr auto fields() {
        using E = CreditCardNameOnCardEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("nameOnCard", &E::nameOnCard),
                          s::dateTime("date", &E::date)};
    }
};

struct CreditCardExpiryDateEditionEvent {
    QString elId;
    DateTime expiryDate;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardExpiryDate", edition);
    static constexpr auto fields() {
        using E = CreditCardExpiryDateEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::dateTime("expiryDate", &E::expiryDate),
                          s::dateTime("date", &E::date)};
    }
};

struct CreditCardCvvEditionEvent {
    QString elId;
    DateTime date;
    std::optional<QString> cvv;
    KELVARO_EVENT_KIND("editCreditCardCvv", edition);
    static constexpr auto fields() {
        using E = CreditCardCvvEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::dateTime("date", &E::date),
                          s::secretOptionalText("cvv", &E::cvv)};
    }
};

struct CreditCardPostalCodeEditionEvent {
    QString elId;
    QString postalCode;
    DateTime date;
    KELVARO_EVENT_KIND("editCreditCardPostalCode", edition);
    static constexpr auto fields() {
        using E = CreditCardPostalCodeEditionEvent;
        namespace s = event_schema;
        return std::tuple{s::text("elId", &E::elId), s::text("postalCode", &E::postalCode),
                          s::dateTime("date", &E::date)};
    }
};

}  // namespace kelvaro
