#include "zxcvbn/feedback.h"

#include "zxcvbn/text_rules.h"

namespace kelvaro::zxcvbn {

namespace {

// Per thread, like the user inputs: a screen's texts never reach a worker's estimate.
FeedbackTranslation& translations() {
    thread_local FeedbackTranslation current;
    return current;
}

QString FeedbackTranslation::*const fields[FeedbackTranslation::count] = {
    &FeedbackTranslation::useAFewWords,
    &FeedbackTranslation::noNeedForSymbols,
    &FeedbackTranslation::addAnotherWord,
    &FeedbackTranslation::shortKeyboardPatterns,
    &FeedbackTranslation::longerKeyboardPattern,
    &FeedbackTranslation::repeatsAreEasy,
    &FeedbackTranslation::sequencesAreEasy,
    &FeedbackTranslation::avoidDates,
    &FeedbackTranslation::veryCommonPassword,
    &FeedbackTranslation::similarToCommonPassword,
    &FeedbackTranslation::wordByItself,
    &FeedbackTranslation::namesAreEasy,
    &FeedbackTranslation::capitalization,
    &FeedbackTranslation::reversedWords,
    &FeedbackTranslation::predictableSubstitutions,
};

Feedback default_feedback(const FeedbackTranslation& texts, bool requireSpecialCharacters) {
    Feedback feedback;
    feedback.suggestions.append(texts.useAFewWords);
    if (!requireSpecialCharacters) feedback.suggestions.append(texts.noNeedForSymbols);
    return feedback;
}

// The match feedback below follows the suggestions already in `feedback`.
void get_dictionary_match_feedback(Feedback& feedback, const PasswordMatch& match, bool isSoleMatch,
                                   const FeedbackTranslation& texts) {
    const QString& name = match.dictionary_name;
    if (name == u"passwords") {
        if (isSoleMatch && !match.l33t && !match.reversed)
            feedback.warning = texts.veryCommonPassword;
        else if (match.guesses_log10.value_or(0) <= 4)
            feedback.warning = texts.similarToCommonPassword;
    } else if (name == u"english_wikipedia") {
        if (isSoleMatch) feedback.warning = texts.wordByItself;
    } else if (name == u"surnames" || name == u"male_names" || name == u"female_names") {
        feedback.warning = texts.namesAreEasy;
    }
    const QString& word = match.token;
    if (START_UPPER.matches(word) || (ALL_UPPER.matches(word) && word.toLower() != word))
        feedback.suggestions.append(texts.capitalization);
    if (match.reversed && word.size() >= 4) feedback.suggestions.append(texts.reversedWords);
    if (match.l33t) feedback.suggestions.append(texts.predictableSubstitutions);
}

void get_match_feedback(Feedback& feedback, const PasswordMatch& match, bool isSoleMatch,
                        const FeedbackTranslation& texts, bool requireSpecialCharacters) {
    const auto useDefault = [&] {
        feedback.suggestions.append(texts.useAFewWords);
        if (!requireSpecialCharacters) feedback.suggestions.append(texts.noNeedForSymbols);
    };
    switch (match.pattern) {
        case Pattern::dictionary:
            get_dictionary_match_feedback(feedback, match, isSoleMatch, texts);
            return;
        case Pattern::spatial:
            feedback.warning = texts.shortKeyboardPatterns;
            feedback.suggestions.append(texts.longerKeyboardPattern);
            return;
        case Pattern::repeat:
            feedback.warning = texts.repeatsAreEasy;
            return;
        case Pattern::sequence:
            feedback.warning = texts.sequencesAreEasy;
            return;
        case Pattern::regex:
            if (match.regex_name == u"recent_year")
                feedback.suggestions.append(texts.avoidDates);
            else
                useDefault();
            return;
        case Pattern::date:
            feedback.suggestions.append(texts.avoidDates);
            return;
        case Pattern::bruteforce:
            useDefault();
            return;
    }
    useDefault();
}

}  // namespace

FeedbackTranslation FeedbackTranslation::fromTexts(const QStringList& texts) {
    FeedbackTranslation translation;
    for (int k = 0; k < count && k < texts.size(); ++k) translation.*fields[k] = texts[k];
    return translation;
}

QStringList FeedbackTranslation::texts() const {
    QStringList all;
    for (auto field : fields) all.append(this->*field);
    return all;
}

Feedback get_feedback(double score, const std::vector<PasswordMatch>& sequence,
                      const std::optional<FeedbackTranslation>& feedbackTranslations, bool requireSpecialCharacters) {
    if (feedbackTranslations) translations() = *feedbackTranslations;
    const FeedbackTranslation& texts = translations();
    if (sequence.empty()) return default_feedback(texts, requireSpecialCharacters);
    if (score > 2) return {};
    const PasswordMatch* longest = &sequence.front();
    for (const PasswordMatch& match : sequence)
        if (match.token.size() > longest->token.size()) longest = &match;
    Feedback feedback;
    feedback.suggestions.reserve(4);
    feedback.suggestions.append(texts.addAnotherWord);
    get_match_feedback(feedback, *longest, sequence.size() == 1, texts, requireSpecialCharacters);
    return feedback;
}

}  // namespace kelvaro::zxcvbn
