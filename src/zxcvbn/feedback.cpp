/*
 * Chooses the warning and suggestions shown for an estimated password. get_feedback takes the
 * longest match of the sequence, get_match_feedback selects texts by its pattern, and dictionary
 * matches get a closer look at the word list and the form of the token. The texts come from a
 * translation held per thread; one passed to get_feedback replaces it and stays in force for later
 * calls on that thread.
 */
#include "zxcvbn/feedback.h"

#include "zxcvbn/text_rules.h"

namespace kelvaro::zxcvbn {

namespace {

// Per thread, like the user inputs: a screen's texts never reach a worker's estimate.
FeedbackTranslation& translations() {
    thread_local FeedbackTranslation current;
    return current;
}

// This order defines the positions in the text lists for both fromTexts and texts(), so moving an
// entry changes what existing lists mean. A new field needs an entry here and a larger count.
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

Feedback default_feedback(bool requireSpecialCharacters) {
    const FeedbackTranslation& texts = translations();
    Feedback feedback;
    feedback.suggestions.append(texts.useAFewWords);
    // Left out when special characters are required, since the hint would contradict that rule.
    if (!requireSpecialCharacters) feedback.suggestions.append(texts.noNeedForSymbols);
    return feedback;
}

Feedback get_dictionary_match_feedback(const PasswordMatch& match, bool isSoleMatch) {
    const FeedbackTranslation& texts = translations();
    Feedback feedback;
    const QString& name = match.dictionary_name;
    if (name == u"passwords") {
        // The strongest warning needs the plain word as the whole password. Other hits are called
        // similar up to a log10 of 4, which is 10,000 guesses; a missing estimate counts as 0 and
        // so gets the warning too.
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
    // The comparison with the lower-case form keeps tokens without capitals, such as "123", from
    // getting the capitalization hint through ALL_UPPER.
    if (START_UPPER.matches(word) || (ALL_UPPER.matches(word) && word.toLower() != word))
        feedback.suggestions.append(texts.capitalization);
    // Shorter reversed words get no hint: "drow" does, "cba" doesn't.
    if (match.reversed && word.size() >= 4) feedback.suggestions.append(texts.reversedWords);
    if (match.l33t) feedback.suggestions.append(texts.predictableSubstitutions);
    return feedback;
}

Feedback get_match_feedback(const PasswordMatch& match, bool isSoleMatch, bool requireSpecialCharacters) {
    const FeedbackTranslation& texts = translations();
    switch (match.pattern) {
        case Pattern::dictionary:
            return get_dictionary_match_feedback(match, isSoleMatch);
        case Pattern::spatial:
            return {texts.shortKeyboardPatterns, {texts.longerKeyboardPattern}};
        case Pattern::repeat:
            return {texts.repeatsAreEasy, {}};
        case Pattern::sequence:
            return {texts.sequencesAreEasy, {}};
        case Pattern::regex:
            // Other regex matches leave the switch and get the default feedback, as bruteforce
            // does.
            if (match.regex_name == u"recent_year") return {QString(), {texts.avoidDates}};
            break;
        case Pattern::date:
            return {QString(), {texts.avoidDates}};
        case Pattern::bruteforce:
            break;
    }
    return default_feedback(requireSpecialCharacters);
}

}  // namespace

FeedbackTranslation FeedbackTranslation::fromTexts(const QStringList& texts) {
    FeedbackTranslation translation;
    // Surplus texts are ignored, and fields beyond a short list keep their initial values.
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
    // Must come before any text is read, so that even the default feedback uses the new
    // translation.
    if (feedbackTranslations) translations() = *feedbackTranslations;
    // Tested before the score, so an empty sequence gets the default suggestions at any score; it
    // also makes front() below valid.
    if (sequence.empty()) return default_feedback(requireSpecialCharacters);
    // A score of 2 still gets feedback, while anything above gets an empty one.
    if (score > 2) return {};
    const PasswordMatch* longest = &sequence.front();
    // The strict comparison keeps the earliest of equally long matches: with lengths 4, 6, 6 the
    // second wins.
    for (const PasswordMatch& match : sequence)
        if (match.token.size() > longest->token.size()) longest = &match;
    Feedback feedback = get_match_feedback(*longest, sequence.size() == 1, requireSpecialCharacters);
    // Put in front, so it leads the suggestions whatever the match added.
    feedback.suggestions.prepend(translations().addAnotherWord);
    return feedback;
}

}  // namespace kelvaro::zxcvbn
