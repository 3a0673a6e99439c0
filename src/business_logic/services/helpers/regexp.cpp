/*
 * Defines one accessor per pattern through a macro; each builds its expression in a function-local
 * static on the first call and returns that same object afterwards, so callers may keep the
 * reference. The patterns are raw strings read as UTF-8: backslashes reach the expression
 * unchanged, and a pattern must not contain a closing parenthesis directly followed by a double
 * quote, which would end the literal.
 */
#include "business_logic/services/helpers/regexp.h"

namespace kelvaro {

// The pattern texts are byte for byte those the other clients of the vaults use.
#define KELVARO_REGEXP(name, pattern)                                           \
    const QRegularExpression& name() {                                          \
        static const QRegularExpression expression(QString::fromUtf8(pattern)); \
        return expression;                                                      \
    }

// Matches a single character, whereas expiryDateRegExp below is anchored: "07/27" passes there,
// "7/27" and "13/27" do not.
KELVARO_REGEXP(expiryDatePattern, R"([0-9/])")
KELVARO_REGEXP(expiryDateRegExp, R"(^(0[1-9]|1[0-2])\/([0-9]{2})$)")
KELVARO_REGEXP(cardNumberRegExp, R"(^\d{12,19}$)")
KELVARO_REGEXP(cvvRegExp, R"(\d{3}\d?\d?)")
KELVARO_REGEXP(bicRegExp, R"(([a-zA-Z]{4} ?[a-zA-Z]{2}[a-zA-Z0-9]{2} ?([a-zA-Z0-9]{3})?))")
KELVARO_REGEXP(ibanCharacterSetRegExp, R"([A-Z]{2}[0-9 ]+)")
KELVARO_REGEXP(
    emailRegExp,
    R"([a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)")
KELVARO_REGEXP(
    unallowedCharactersRegExp,
    R"([^a-zA-Z0-9 @&(§!)\-#°_\\$*€%£=+:/;.,?"~•{¡}—≠÷…∞[\]|µ^¨≤≥¿¥‰±àâªæáäãåāéèêëęėēÿûùüúūîïìíįīôœºöòóõøōçćčñńÀÂÆÁÄÃÅĀÉÈÊËĘĖĒŸÛÙÜÚŪÎÏÌÍĮĪÔŒÖÒÓÕØŌÑŃÇĆČ])")
KELVARO_REGEXP(
    strongPasswordRegExp,
    R"(^(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[ @&(§!)\-#°_\\$*€%£=+:/;.,?"~•{¡}—≠÷…∞[\]|µ^¨≤≥¿¥‰±àâªæáäãåāéèêëęėēÿûùüúūîïìíįīôœºöòóõøōçćčñńÀÂÆÁÄÃÅĀÉÈÊËĘĖĒŸÛÙÜÚŪÎÏÌÍĮĪÔŒÖÒÓÕØŌÑŃÇĆČ])(?=.{12,}))")

#undef KELVARO_REGEXP

}  // namespace kelvaro
