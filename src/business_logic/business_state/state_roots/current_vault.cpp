/*
 * Hashes the same two fields that equality compares, so equal vaults hash alike, and spells the
 * flag out as text.
 */
#include "business_logic/business_state/state_roots/current_vault.h"

#include <functional>

namespace kelvaro {

std::size_t CurrentVault::hash() const {
    return std::hash<std::int64_t>{}(index)*31u + std::hash<bool>{}(isPro);
}

QString CurrentVault::toString() const {
    return QStringLiteral("CurrentVault(index: %1, isPro: %2)").arg(index).arg(isPro ? "true" : "false");
}

}  // namespace kelvaro
