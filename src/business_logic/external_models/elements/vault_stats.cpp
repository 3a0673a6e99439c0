/*
 * Counts a vault's accounts by password strength and reuse, and gives the counters as JSON, hash
 * or text. knownOccurrences turns a password count function into a table; computeVaultStats then
 * walks the accounts with such a table and a strength function, which may be unset or may throw.
 * No state is kept between calls.
 */
#include "business_logic/external_models/elements/vault_stats.h"

#include "business_logic/external_models/elements/element_record_support.h"

#include <boost/json/object.hpp>

namespace kelvaro {

boost::json::object VaultStats::toMap() const {
    boost::json::object o;
    o["nbAccounts"] = nbAccounts;
    o["nbCodes"] = nbCodes;
    o["nbAccountsStrong"] = nbAccountsStrong;
    o["nbAccountsMedium"] = nbAccountsMedium;
    o["nbAccountsWeak"] = nbAccountsWeak;
    o["nbAccountsWithDuplicatedPassword"] = nbAccountsWithDuplicatedPassword;
    o["nbAccountsWithNoPassword"] = nbAccountsWithNoPassword;
    o["nbAccountsRed"] = nbAccountsRed;
    o["nbAccountsOrange"] = nbAccountsOrange;
    o["nbAccountsGreen"] = nbAccountsGreen;
    return o;
}

std::size_t VaultStats::hash() const {
    return element_records::hashFields("VaultStats", nbAccounts, nbCodes, nbAccountsStrong, nbAccountsMedium,
                                       nbAccountsWeak, nbAccountsWithDuplicatedPassword, nbAccountsWithNoPassword,
                                       nbAccountsRed, nbAccountsOrange, nbAccountsGreen);
}

QString VaultStats::toString() const {
    // Each arg fills the lowest-numbered marker left, so the calls must follow the order of the
    // numbers; %10 is read as one two-digit marker, not as %1 and a zero.
    return QStringLiteral(
               "VaultStats(nbAccounts: %1, nbCodes: %2, nbAccountsStrong: %3, nbAccountsMedium: %4, "
               "nbAccountsWeak: %5, nbAccountsWithDuplicatedPassword: %6, nbAccountsWithNoPassword: %7, "
               "nbAccountsRed: %8, nbAccountsOrange: %9, nbAccountsGreen: %10)")
        .arg(nbAccounts)
        .arg(nbCodes)
        .arg(nbAccountsStrong)
        .arg(nbAccountsMedium)
        .arg(nbAccountsWeak)
        .arg(nbAccountsWithDuplicatedPassword)
        .arg(nbAccountsWithNoPassword)
        .arg(nbAccountsRed)
        .arg(nbAccountsOrange)
        .arg(nbAccountsGreen);
}

namespace {

// An unset strength function or one that throws gives unknown levels, so one failing account
// doesn't lose the statistics of the others.
AccountStrengthLevels levelsOrUnknown(const AccountStrengthFunction& strength, const InternetAccountDTO& account,
                                      std::optional<int> duplicateCount) {
    if (!strength) return {};
    try {
        return strength(account, duplicateCount);
    } catch (...) {
        return {};
    }
}

}  // namespace

QHash<QString, int> knownOccurrences(const std::vector<InternetAccountDTO>& accounts, const PasswordCount& count) {
    QHash<QString, int> occurrences;
    if (!count) return occurrences;
    for (const auto& account : accounts) {
        if (account.password.isEmpty() || occurrences.contains(account.password)) continue;
        // A count of 0 isn't stored: it would replace the default of 1 in computeVaultStats and
        // give a duplicate count of -1.
        if (const int n = count(account.password); n > 0) occurrences.insert(account.password, n);
    }
    return occurrences;
}

VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t numberOfCodes,
                             const QHash<QString, int>& occurrences, const AccountStrengthFunction& strength) {
    using Entropic = AccountStrengthLevels::Entropic;
    using Aggregate = AccountStrengthLevels::Aggregate;

    VaultStats stats;
    stats.nbAccounts = static_cast<std::int64_t>(accounts.size());
    stats.nbCodes = numberOfCodes;
    for (const auto& account : accounts) {
        if (!account.hasPassword()) {
            ++stats.nbAccountsWithNoPassword;
            continue;
        }
        // Example: a password with 3 in the table gives a duplicate count of 2, the other accounts
        // that use it, and this account adds 1 to nbAccountsWithDuplicatedPassword. A password
        // missing from the table gives 1, so a duplicate count of 0.
        const int occurrenceCount = occurrences.value(account.password, 1);
        // Two calls, because the entropic level is asked for without a duplicate count and the
        // aggregate level with one.
        const Entropic entropic = levelsOrUnknown(strength, account, std::nullopt).entropic;
        const Aggregate aggregate = levelsOrUnknown(strength, account, occurrenceCount - 1).aggregate;

        switch (entropic) {
            case Entropic::strong:
                ++stats.nbAccountsStrong;
                break;
            case Entropic::medium:
                ++stats.nbAccountsMedium;
                break;
            case Entropic::weak:
                ++stats.nbAccountsWeak;
                break;
            // Counted with the accounts that have no password, so strong, medium, weak and
            // no-password add up to nbAccounts.
            case Entropic::unknown:
                ++stats.nbAccountsWithNoPassword;
                break;
        }
        if (occurrenceCount > 1) ++stats.nbAccountsWithDuplicatedPassword;
        switch (aggregate) {
            case Aggregate::red:
                ++stats.nbAccountsRed;
                break;
            case Aggregate::orange:
                ++stats.nbAccountsOrange;
                break;
            case Aggregate::green:
                ++stats.nbAccountsGreen;
                break;
            // No counter takes this one, so red, orange and green can add up to less than
            // nbAccounts.
            case Aggregate::unknown:
                break;
        }
    }
    return stats;
}

}  // namespace kelvaro
