/*
 * Keeps the known words, the feedback texts and the special-character flag between calls and hands
 * them all to the zxcvbn estimator with each password. A change of words or texts affects only
 * later estimates, so a screen sets them before it asks for one. The two language tables are built
 * on first use and shared by reference for the rest of the program.
 */
#include "business_logic/services/password/kelvaro_zxcvbn.h"

namespace kelvaro {

KelvaroZxcvbn::KelvaroZxcvbn(bool requireSpecialCharacters)
    : _requireSpecialCharacters(requireSpecialCharacters), _translations(englishTranslations()) {}

zxcvbn::Result KelvaroZxcvbn::estimate(const QString& password) const {
    return _zxcvbn.evaluate(password, _knownWords, _translations, _requireSpecialCharacters);
}

// Words add up over calls and are not compared with those already held, so a word given twice is
// listed twice. No method takes one out again.
void KelvaroZxcvbn::addKnownWordList(const QStringList& words) {
    _knownWords = _knownWords + words;
}

void KelvaroZxcvbn::setKelvaroZxcvbnTranslations(const zxcvbn::FeedbackTranslation& translations) {
    _translations = translations;
}

// The default-constructed table serves as the English one, and a new estimator starts with a copy
// of it.
const zxcvbn::FeedbackTranslation& KelvaroZxcvbn::englishTranslations() {
    static const zxcvbn::FeedbackTranslation texts;
    return texts;
}

const zxcvbn::FeedbackTranslation& KelvaroZxcvbn::frenchTranslations() {
    // The texts carry no keys and are told apart by position alone: swapping two lines would
    // compile and show the wrong advice.
    static const zxcvbn::FeedbackTranslation texts = zxcvbn::FeedbackTranslation::fromTexts({
        QStringLiteral("Utilisez quelques mots, évitez les phrases classiques."),
        QStringLiteral("Pas besoin de symboles, nombres ou majuscules."),
        QStringLiteral("Ajoutez un mot ou deux. De préférence peu communs."),
        QStringLiteral("Les motifs de clavier sont faciles à deviner."),
        QStringLiteral("Utilisez un motif de clavier plus long avec plus de tours."),
        QStringLiteral("Les répétitions comme \"aaa\" ou \"abcabcabc\" sont faciles à deviner."),
        QStringLiteral("Les séquences comme abc ou 6543 sont faciles à deviner."),
        QStringLiteral("Évitez les dates et années, surtout lorsqu'elles vous sont associées."),
        QStringLiteral("Ceci est un mot de passe très classique."),
        QStringLiteral("Ceci est proche d'un mot de passe très classique."),
        QStringLiteral("Un mot seul est facile à deviner."),
        QStringLiteral("Les noms et prénoms classiques sont faciles à deviner."),
        QStringLiteral("Tout mettre en majuscule n'aide pas beaucoup."),
        QStringLiteral("Les mots écrits à l'envers ne sont pas beaucoup plus difficiles à deviner."),
        QStringLiteral("Les substitutions prévisibles telles que '@' au lieu de 'a' n'aident pas beaucoup."),
    });
    return texts;
}

}  // namespace kelvaro
