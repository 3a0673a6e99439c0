#pragma once
// The strength estimator as a screen uses it while the user types: words it must treat as
// known, the feedback texts of the user's language and the special-character requirement.

#include "zxcvbn/zxcvbn.h"

#include <QString>
#include <QStringList>

namespace kelvaro {

class KelvaroZxcvbn {
public:
    explicit KelvaroZxcvbn(bool requireSpecialCharacters);

    // The estimate of a password; the password is not kept.
    zxcvbn::Result estimate(const QString& password) const;
    // Adds words after those already known.
    void addKnownWordList(const QStringList& words);
    // Replaces the 15 feedback texts.
    void setKelvaroZxcvbnTranslations(const zxcvbn::FeedbackTranslation& translations);

    // The texts the screens pass for an English or a French user interface.
    static const zxcvbn::FeedbackTranslation& englishTranslations();
    static const zxcvbn::FeedbackTranslation& frenchTranslations();

private:
    zxcvbn::Zxcvbn _zxcvbn;
    bool _requireSpecialCharacters;
    QStringList _knownWords;
    zxcvbn::FeedbackTranslation _translations;
};

}  // namespace kelvaro
