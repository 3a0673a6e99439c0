// The IBAN check and the master-password rules, on any text typed or imported.
#include "business_logic/services/password/iban_validator.h"
#include "business_logic/services/password/password_validator.h"
#include "fuzz/fuzz_target.h"

#include <cstring>
#include <vector>

using namespace kelvaro;

KELVARO_FUZZ_TARGET(iban_and_master_password) {
    // Raw UTF-16 as well as decoded UTF-8, so lone surrogates are tried too.
    const QString utf8 = fuzz::asQString(data, size);
    std::vector<char16_t> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const QString utf16 = QString::fromUtf16(units.data(), qsizetype(units.size()));
    for (const QString& text : {utf8, utf16}) {
        if (const auto error = checkIban(text)) (void)ibanErrorText(*error);
        (void)ibanLengthOfCountry(text.left(2));
        for (const bool special : {false, true})
            (void)masterPasswordValidator(text, MasterPasswordValidatorTexts::english(), special);
    }
    return 0;
}
