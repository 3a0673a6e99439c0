#pragma once
// The strength of a stored password: its level by itself and an aggregate level that also
// weighs how often it is reused.

#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/vault_stats.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;

// Weakest first: screens map the position to colours.
enum class AggStrength { red, orange, green, unknown };
enum class EntropicStrength { weak, medium, strong, unknown };

QString toName(AggStrength strength);
QString toName(EntropicStrength strength);

struct DetailedStrength {
    AggStrength aggStrength = AggStrength::unknown;
    int duplicateCount = 0;
    EntropicStrength entropicStrength = EntropicStrength::unknown;

    // The failure value.
    static DetailedStrength unknown() { return {}; }

    bool operator==(const DetailedStrength& other) const = default;
    std::size_t hash() const;
    QString toString() const;
};

// What the strength reads of an internet account.
struct AccountPasswordFields {
    QString password;
    QStringList urls;
    QString login;
    QString name;
};

// The rounded log10 of the guesses: below 8 weak, below 13 medium, else strong. Throws
// std::range_error for a value that is not finite.
EntropicStrength entropicStrengthOfGuessesLog10(double guessesLog10);
// red: reused more than twice or weak; orange: reused or medium; else green.
AggStrength aggregateStrength(EntropicStrength entropic, std::optional<int> duplicateCount);

// The level of the password by itself. Throws where getAccountPasswordStrength reports, and
// reports nothing itself, so it can run on a worker thread (the estimator keeps its working
// state per thread).
EntropicStrength estimateEntropicStrength(const AccountPasswordFields& account);

// duplicateCount: how many other accounts use the same password (none: not weighed). Never
// throws: a failure is reported to the reporter (the device's) with the tag
// "_getAccountPasswordStrength" and gives DetailedStrength::unknown(). Passwords of 50
// characters or more, and the empty one, are strong without an estimate.
DetailedStrength getAccountPasswordStrength(const AccountPasswordFields& account, ErrorReporter& reporter,
                                            std::optional<int> duplicateCount = std::nullopt);

DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account, ErrorReporter& reporter,
                                               std::optional<int> duplicateCount = std::nullopt);

// The same for an internet account's screen state (any record with the fields password,
// urls, login and name; the state type belongs to a layer above this one).
template <class InternetAccountState>
DetailedStrength getAccountStatePasswordStrength(const InternetAccountState& state, ErrorReporter& reporter,
                                                 std::optional<int> duplicateCount = std::nullopt) {
    return getAccountPasswordStrength({state.password, state.urls, state.login, state.name}, reporter, duplicateCount);
}

// The levels the vault statistics count, failures reported to the reporter (required:
// std::invalid_argument without one).
AccountStrengthFunction accountStrengthLevels(std::shared_ptr<ErrorReporter> reporter);

}  // namespace kelvaro
