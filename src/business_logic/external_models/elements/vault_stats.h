#pragma once
// The statistics a professional vault sends with every upload of its content.

#include "business_logic/external_models/elements/internet_account_dto.h"

#include <boost/json/fwd.hpp>

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

struct VaultStats {
    std::int64_t nbAccounts = 0;
    std::int64_t nbCodes = 0;
    std::int64_t nbAccountsStrong = 0;
    std::int64_t nbAccountsMedium = 0;
    std::int64_t nbAccountsWeak = 0;
    std::int64_t nbAccountsWithDuplicatedPassword = 0;
    std::int64_t nbAccountsWithNoPassword = 0;
    std::int64_t nbAccountsRed = 0;
    std::int64_t nbAccountsOrange = 0;
    std::int64_t nbAccountsGreen = 0;

    // The ten counters under their names, in this order.
    boost::json::object toMap() const;

    bool operator==(const VaultStats& other) const = default;
    std::size_t hash() const;
    QString toString() const;
};

// What the statistics read of an account's password strength: the entropic level and the
// aggregate level (which also weighs the reuse of the password). The password tools give
// these; this layer only counts them.
struct AccountStrengthLevels {
    enum class Entropic { weak, medium, strong, unknown };
    enum class Aggregate { red, orange, green, unknown };
    Entropic entropic = Entropic::unknown;
    Aggregate aggregate = Aggregate::unknown;
};

// The strength of an account's password, given how many other accounts use the same one
// (none: not weighed). Expected to give unknown levels rather than throw.
using AccountStrengthFunction =
    std::function<AccountStrengthLevels(const InternetAccountDTO& account, std::optional<int> duplicateCount)>;

// occurrences: for a password, how many internet accounts use it (an absent password
// counts as used once). Never throws: a failing strength function counts as unknown.
VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t numberOfCodes,
                             const QHash<QString, int>& occurrences, const AccountStrengthFunction& strength);

// How often a password is used, as a vault counts it (0 for a password it does not know).
using PasswordCount = std::function<int(const QString& password)>;
// The counts of the accounts' passwords that count knows, for computeVaultStats: a password it
// does not know yet counts as used once there.
QHash<QString, int> knownOccurrences(const std::vector<InternetAccountDTO>& accounts, const PasswordCount& count);

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::VaultStats> {
    std::size_t operator()(const kelvaro::VaultStats& s) const noexcept { return s.hash(); }
};
