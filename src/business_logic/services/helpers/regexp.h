#pragma once
// The program's regular expressions, compiled at first use. All are case-sensitive and
// not multi-line; a pattern without anchors is found anywhere in the text.

#include <QRegularExpression>

namespace kelvaro {

// Input filter of the card expiry-date field: digits and "/".
const QRegularExpression& expiryDatePattern();
// A valid expiry date: month 01 to 12, "/", two digits.
const QRegularExpression& expiryDateRegExp();
// A valid card number, once every non-digit is removed: 12 to 19 digits.
const QRegularExpression& cardNumberRegExp();
// A valid CVV: three to five digits in a row somewhere in the text.
const QRegularExpression& cvvRegExp();
// A valid BIC somewhere in the trimmed text.
const QRegularExpression& bicRegExp();
// The character test of the IBAN validator, on the IBAN without white space.
const QRegularExpression& ibanCharacterSetRegExp();
// An e-mail address somewhere in the text (lower-case classes only).
const QRegularExpression& emailRegExp();
// Any one character that a master password may not contain.
const QRegularExpression& unallowedCharactersRegExp();
// A strong master password: a lower-case and an upper-case ASCII letter, a digit, a special
// character of the allowed set, and at least 12 characters.
const QRegularExpression& strongPasswordRegExp();

}  // namespace kelvaro
