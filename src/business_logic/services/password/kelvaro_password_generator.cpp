/*
 * Each public function picks an alphabet and a length, and draw builds the text one character at a
 * time from the caller's uniform source or, when that is empty, from libsodium. The two password
 * functions draw whole texts in a loop until the character-class checks accept one; the digicode
 * and the random string are returned as first drawn. Nothing is kept between calls but the
 * constant alphabets and the one-time libsodium start-up.
 */
#include "business_logic/services/password/kelvaro_password_generator.h"

#include <sodium.h>

#include <stdexcept>

namespace kelvaro {

namespace {

const QString digits = QStringLiteral("1234567890");
const QString alphanumeric = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZ1234567890");
// Must stay below alphanumeric, which it reads: globals of one source file are initialised in the
// order they are written.
const QString full = alphanumeric + QStringLiteral("~!@#$%^&*,=?._+-(){}[]|:;<>/\\");

bool hasLower(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}
bool hasUpper(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}
bool hasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
// "[~^!@#$£€%^&°*;,=?:._+\-(){}[\]|:;/\\]": "<" and ">" are not special here.
bool hasSpecial(const QString& text) {
    // Holds every symbol of full but "<" and ">", so a text with no other symbols than those two
    // is redrawn.
    static const QString special = QStringLiteral("~^!@#$£€%&°*;,=?:._+-(){}[]|/\\");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); });
}

std::uint32_t sodiumUniform(std::uint32_t bound) {
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    return randombytes_uniform(bound);
}

// The source gets the alphabet's size as its bound and must answer below it, since the answer is
// the index: with digits, 0 gives "1" and 9 gives "0".
QString draw(const QString& alphabet, int length, const KelvaroPasswordGenerator::UniformDraw& uniform) {
    if (length < 0) throw std::invalid_argument("negative length of a generated text");
    QString text;
    text.reserve(length);
    const auto size = std::uint32_t(alphabet.size());
    for (int k = 0; k < length; ++k) text.append(alphabet[qsizetype(uniform ? uniform(size) : sodiumUniform(size))]);
    return text;
}

}  // namespace

QString KelvaroPasswordGenerator::generateRandomDigicode(const UniformDraw& uniform) {
    return draw(digits, 6, uniform);
}

QString KelvaroPasswordGenerator::generateRandomPassword(int length, const UniformDraw& uniform) {
    if (length < 4) throw std::invalid_argument("a generated password needs at least 4 characters");
    // A text that misses a class is dropped whole: patching in the missing character would make
    // some texts likelier than others. A test's source must vary, as one that answers 0 forever
    // yields "aaaa" and never leaves the loop.
    while (true) {
        QString text = draw(full, length, uniform);
        if (hasLower(text) && hasUpper(text) && hasDigit(text) && hasSpecial(text)) return text;
    }
}

QString KelvaroPasswordGenerator::generateRandomPasswordWithoutSpecialCharacters(int length,
                                                                                 const UniformDraw& uniform) {
    if (length < 3) throw std::invalid_argument("a generated password needs at least 3 characters");
    while (true) {
        QString text = draw(alphanumeric, length, uniform);
        if (hasLower(text) && hasUpper(text) && hasDigit(text)) return text;
    }
}

QString KelvaroPasswordGenerator::generateSecureRandomString(int length, const UniformDraw& uniform) {
    return draw(alphanumeric, length, uniform);
}

}  // namespace kelvaro
