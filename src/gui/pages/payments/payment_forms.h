#pragma once
// The checks and readings of the credit-card and IBAN forms, without widgets: the texts as the
// fields hold them in, the message under each field or the values the stories take out.

#include "business_logic/stories/elements/element_stories.h"
#include "foundation/date_time.h"

#include <QString>

#include <optional>

namespace kelvaro {

class CreditCardState;
class IbanState;

// --- credit card ---

struct CreditCardFormTexts {
    QString cardTitle;
    QString cardNumber;
    QString nameOnCard;
    QString expiryDate;  // "MM/yy"
    QString cvv;
    QString postalCode;
    bool operator==(const CreditCardFormTexts&) const = default;
};

// The message under each field; none where the field is valid.
struct CreditCardFormErrors {
    std::optional<QString> cardTitle;
    std::optional<QString> cardNumber;
    std::optional<QString> nameOnCard;
    std::optional<QString> expiryDate;
    std::optional<QString> cvv;
    bool any() const { return cardTitle || cardNumber || nameOnCard || expiryDate || cvv; }
    bool operator==(const CreditCardFormErrors&) const = default;
};

// The fields of a card as the edition page opens them (empty texts without a card).
CreditCardFormTexts creditCardFormTexts(const CreditCardState* card);
CreditCardFormErrors validateCreditCardForm(const CreditCardFormTexts& texts);

// "MM/yy" read as the first day of that month, local midnight; the two-digit year falls in the
// window from 80 years before today's year to 20 years after it (the later year where both
// ends share its digits). None for a text of another form.
std::optional<DateTime> readExpiryDate(const QString& text, const DateTime& today);

// The values of a valid form: the number as shown (the stories keep its digits), an empty CVV
// stays empty.
CreditCardValues creditCardValues(const CreditCardFormTexts& texts, const DateTime& today);

// Only the ASCII digits of a text.
QString digitsOnly(const QString& text);

// --- IBAN ---

struct IbanFormTexts {
    QString ibanTitle;
    QString ibanNumber;
    QString bic;
    QString holderName;
    bool operator==(const IbanFormTexts&) const = default;
};

struct IbanFormErrors {
    std::optional<QString> ibanTitle;
    std::optional<QString> ibanNumber;
    std::optional<QString> bic;
    bool any() const { return ibanTitle || ibanNumber || bic; }
    bool operator==(const IbanFormErrors&) const = default;
};

IbanFormTexts ibanFormTexts(const IbanState* iban);
IbanFormErrors validateIbanForm(const IbanFormTexts& texts);
// The values of a valid form: the IBAN and the BIC without any white space.
IbanValues ibanValues(const IbanFormTexts& texts);

}  // namespace kelvaro
