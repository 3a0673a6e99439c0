/*
 * Rates a stored password in two steps: zxcvbn's guess count gives a level for the password alone,
 * then the number of other accounts sharing it can worsen the red, orange or green aggregate. The
 * estimate may throw; getAccountPasswordStrength catches, reports and answers unknown instead, and
 * the DTO and statistics entry points go through it. No state is kept here between calls.
 */
#include "business_logic/services/password/password_strength.h"

#include "business_logic/services/helpers/safe_uri.h"
#include "foundation/report_to.h"
#include "zxcvbn/zxcvbn.h"

#include <QHash>

#include <cmath>
#include <stdexcept>

namespace kelvaro {

namespace {

// Counted in UTF-16 units, so a character outside the 16-bit range counts as two. It bounds the
// work of the estimator, which grows with the length.
constexpr qsizetype longestEstimatedPassword = 49;

// Words tied to the account, which make a password built from them count as easier to guess. A
// last-resort URL gives an empty entry, so each URL has one. A login keeps what precedes its first
// "@", or all of it when there is none.
QStringList userInputsOf(const AccountPasswordFields& account) {
    QStringList inputs;
    for (const QString& url : account.urls) {
        const SafeUri uri = parseUnsafeUri(url);
        inputs.append(uri.isLastResort() ? QString() : uri.host());
    }
    inputs.append(account.name);
    if (!account.login.isEmpty()) inputs.append(account.login.section(u'@', 0, 0));
    return inputs;
}

}  // namespace

QString toName(AggStrength strength) {
    switch (strength) {
        case AggStrength::red:
            return QStringLiteral("red");
        case AggStrength::orange:
            return QStringLiteral("orange");
        case AggStrength::green:
            return QStringLiteral("green");
        case AggStrength::unknown:
            return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler can
    // warn about a new level left without a name.
    return {};
}

QString toName(EntropicStrength strength) {
    switch (strength) {
        case EntropicStrength::weak:
            return QStringLiteral("weak");
        case EntropicStrength::medium:
            return QStringLiteral("medium");
        case EntropicStrength::strong:
            return QStringLiteral("strong");
        case EntropicStrength::unknown:
            return QStringLiteral("unknown");
    }
    return {};
}

std::size_t DetailedStrength::hash() const {
    return qHashMulti(0, int(aggStrength), duplicateCount, int(entropicStrength));
}

QString DetailedStrength::toString() const {
    return QStringLiteral("DetailedStrength(%1, %2, %3)")
        .arg(toName(aggStrength))
        .arg(duplicateCount)
        .arg(toName(entropicStrength));
}

EntropicStrength entropicStrengthOfGuessesLog10(double guessesLog10) {
    // NaN fails every comparison below and would come out as strong, so it has to be stopped
    // first.
    if (!std::isfinite(guessesLog10)) throw std::range_error("the strength estimate is not a finite number");
    // Rounding before the comparisons shifts the limits by half: 7.4 becomes 7 and is weak, 7.5
    // becomes 8 and is medium, 12.5 becomes 13 and is strong.
    const double value = std::round(guessesLog10);
    if (value < 8) return EntropicStrength::weak;
    if (value < 13) return EntropicStrength::medium;
    return EntropicStrength::strong;
}

AggStrength aggregateStrength(EntropicStrength entropic, std::optional<int> duplicateCount) {
    // The worst case goes first because the tests overlap: a medium password with 3 duplicates is
    // red, and would be orange if the next line ran before this one. A strong password is green
    // with 0 duplicates, orange with 1 or 2 and red with 3. Without a count the level alone
    // decides.
    if ((duplicateCount && *duplicateCount > 2) || entropic == EntropicStrength::weak) return AggStrength::red;
    if ((duplicateCount && *duplicateCount > 0) || entropic == EntropicStrength::medium) return AggStrength::orange;
    return AggStrength::green;
}

EntropicStrength estimateEntropicStrength(const AccountPasswordFields& account) {
    // This skips the estimate, not the aggregate: a 60-character password with 3 duplicates still
    // comes out red.
    if (account.password.isEmpty() || account.password.size() > longestEstimatedPassword)
        return EntropicStrength::strong;
    const zxcvbn::Result result = zxcvbn::Zxcvbn().evaluate(account.password, userInputsOf(account));
    return entropicStrengthOfGuessesLog10(result.guesses_log10);
}

DetailedStrength getAccountPasswordStrength(const AccountPasswordFields& account, ErrorReporter& reporter,
                                            std::optional<int> duplicateCount) {
    try {
        const EntropicStrength entropic = estimateEntropicStrength(account);
        // The stored count is 0 both for no duplicates and for a count that was not given.
        return {aggregateStrength(entropic, duplicateCount), duplicateCount.value_or(0), entropic};
    } catch (...) {
        // The exception has to be taken inside the handler, while it is still the current one. The
        // duplicate count is dropped, as unknown() holds 0.
        reportTo(reporter, QStringLiteral("_getAccountPasswordStrength"), std::current_exception());
        return DetailedStrength::unknown();
    }
}

DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account, ErrorReporter& reporter,
                                               std::optional<int> duplicateCount) {
    // Filled by position: login and name have the same type, so swapping them would compile and
    // quietly change the words the estimator gets.
    return getAccountPasswordStrength({account.password, account.urls, account.login, account.name}, reporter,
                                      duplicateCount);
}

namespace {

// Translates name by name and not by casting positions, so the two sets of enumerations may differ
// in order. The duplicate count is not carried over.
AccountStrengthLevels levelsOf(const DetailedStrength& strength) {
    AccountStrengthLevels levels;
    switch (strength.entropicStrength) {
        case EntropicStrength::weak:
            levels.entropic = AccountStrengthLevels::Entropic::weak;
            break;
        case EntropicStrength::medium:
            levels.entropic = AccountStrengthLevels::Entropic::medium;
            break;
        case EntropicStrength::strong:
            levels.entropic = AccountStrengthLevels::Entropic::strong;
            break;
        case EntropicStrength::unknown:
            levels.entropic = AccountStrengthLevels::Entropic::unknown;
            break;
    }
    switch (strength.aggStrength) {
        case AggStrength::red:
            levels.aggregate = AccountStrengthLevels::Aggregate::red;
            break;
        case AggStrength::orange:
            levels.aggregate = AccountStrengthLevels::Aggregate::orange;
            break;
        case AggStrength::green:
            levels.aggregate = AccountStrengthLevels::Aggregate::green;
            break;
        case AggStrength::unknown:
            levels.aggregate = AccountStrengthLevels::Aggregate::unknown;
            break;
    }
    return levels;
}

}  // namespace

AccountStrengthFunction accountStrengthLevels(std::shared_ptr<ErrorReporter> reporter) {
    // Refused here, when the function is made, because the lambda dereferences the reporter on
    // each call.
    if (!reporter) throw std::invalid_argument("accountStrengthLevels: no reporter");
    // The lambda owns a share of the reporter, which therefore lives at least as long as any copy
    // of the function.
    return [reporter = std::move(reporter)](const InternetAccountDTO& account, std::optional<int> duplicateCount) {
        return levelsOf(getAccountDTOPasswordStrength(account, *reporter, duplicateCount));
    };
}

}  // namespace kelvaro
