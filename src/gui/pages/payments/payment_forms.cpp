/*
 * Turns stored cards and IBANs into the texts of their forms, checks those texts, and turns them
 * back into values for the stories. A page fills its fields from creditCardFormTexts or
 * ibanFormTexts, validates on submit, and reads the values once no error is left. The value
 * functions do not check again, so validation has to come first. Nothing here keeps state; today's
 * date is passed in.
 */
#include "gui/pages/payments/payment_forms.h"

#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/services/helpers/regexp.h"
#include "business_logic/services/password/iban_validator.h"
#include "gui/l10n/localization.h"

namespace kelvaro {

namespace {

std::optional<QString> requiredText(const QString& text) {
    if (text.isEmpty()) return qtTrId("dialog_field_required");
    return std::nullopt;
}

// Keeps the last two digits and pads with a zero: 2031 gives "31", 2005 gives "05" and month 7
// gives "07".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
}

QString withoutWhiteSpace(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace()) out.append(c);
    return out;
}

}  // namespace

QString digitsOnly(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    return out;
}

CreditCardFormTexts creditCardFormTexts(const CreditCardState* card) {
    if (!card) return {};
    CreditCardFormTexts texts;
    texts.cardTitle = card->cardTitle;
    // The stored digits; the first edit of the field groups them.
    texts.cardNumber = card->cardNumber;
    texts.nameOnCard = card->nameOnCard;
    texts.expiryDate = twoDigits(card->expiryDate.month()) + QLatin1Char('/') + twoDigits(card->expiryDate.year());
    texts.cvv = card->cvv.value_or(QString());
    texts.postalCode = card->postalCode;
    return texts;
}

// An empty required field gets the "required" message, and its format is tested only when it has
// text. The CVV may be empty, and the postal code is not checked.
CreditCardFormErrors validateCreditCardForm(const CreditCardFormTexts& texts) {
    CreditCardFormErrors errors;
    errors.cardTitle = requiredText(texts.cardTitle);
    errors.cardNumber = requiredText(texts.cardNumber);
    // Matched on the digits alone, so the separators that group the number do not count towards
    // its length.
    if (!errors.cardNumber && !cardNumberRegExp().match(digitsOnly(texts.cardNumber)).hasMatch())
        errors.cardNumber = qtTrId("payment_card_number_length");
    errors.nameOnCard = requiredText(texts.nameOnCard);
    errors.expiryDate = requiredText(texts.expiryDate);
    if (!errors.expiryDate && !expiryDateRegExp().match(texts.expiryDate).hasMatch())
        errors.expiryDate = qtTrId("payment_invalid_format");
    if (!texts.cvv.isEmpty() && !cvvRegExp().match(texts.cvv).hasMatch()) errors.cvv = qtTrId("payment_invalid_format");
    return errors;
}

std::optional<DateTime> readExpiryDate(const QString& text, const DateTime& today) {
    const auto match = expiryDateRegExp().match(text);
    if (!match.hasMatch()) return std::nullopt;
    const int month = match.captured(1).toInt();
    const int twoDigitYear = match.captured(2).toInt();
    // Years are compared, not dates: the latest year with these two digits that is at most 20
    // years after this one, which is never more than 80 years before it. Any day of 2026 reads
    // 46 as 2046 and 47 as 1947.
    const int latest = today.year() + 20;
    // Steps back from the latest year to the nearest one with these digits. With latest 2046 and
    // "30", 2016 % 100 is 16, and 2046 - 16 gives 2030. Adding 100 before the second remainder
    // keeps the step from 0 to 99 even if the difference were negative.
    const int year = latest - ((latest - twoDigitYear) % 100 + 100) % 100;
    return DateTime::local(year, month, 1);
}

CreditCardValues creditCardValues(const CreditCardFormTexts& texts, const DateTime& today) {
    CreditCardValues values;
    values.cardTitle = texts.cardTitle;
    values.cardNumber = texts.cardNumber;
    values.nameOnCard = texts.nameOnCard;
    // The fallback is not reached for a validated form, since validation matches the same
    // expression as readExpiryDate.
    values.expiryDate = readExpiryDate(texts.expiryDate, today).value_or(DateTime());
    values.cvv = texts.cvv;
    values.postalCode = texts.postalCode;
    return values;
}

IbanFormTexts ibanFormTexts(const IbanState* iban) {
    if (!iban) return {};
    return {iban->ibanTitle, iban->ibanNumber, iban->bic, iban->holderName};
}

IbanFormErrors validateIbanForm(const IbanFormTexts& texts) {
    IbanFormErrors errors;
    errors.ibanTitle = requiredText(texts.ibanTitle);
    errors.ibanNumber = requiredText(texts.ibanNumber);
    // checkIban runs only on a text that is there, so an empty field keeps its "required" message.
    if (!errors.ibanNumber) {
        if (const auto error = checkIban(texts.ibanNumber)) {
            const IbanErrorText message = ibanErrorText(*error);
            errors.ibanNumber = isFrench() ? message.french : message.english;
        }
    }
    // The BIC is optional, and one made of spaces counts as empty. Spaces at the ends are ignored
    // here, and ibanValues drops them from the value.
    const QString bic = texts.bic.trimmed();
    if (!bic.isEmpty() && !bicRegExp().match(bic).hasMatch()) errors.bic = qtTrId("payment_invalid_bic");
    return errors;
}

IbanValues ibanValues(const IbanFormTexts& texts) {
    IbanValues values;
    values.ibanTitle = texts.ibanTitle;
    values.ibanNumber = withoutWhiteSpace(texts.ibanNumber);
    values.bic = withoutWhiteSpace(texts.bic);
    values.holderName = texts.holderName;
    return values;
}

}  // namespace kelvaro
