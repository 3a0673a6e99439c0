/*
 * Equality tests on texts; case and order count.
 */
#include "business_logic/services/helpers/string_compare.h"

namespace kelvaro {

bool sameLists(const QStringList& a, const QStringList& b) {
    return a == b;
}

bool areEqualOrBothEmptyOrNull(const QString& a, const std::optional<QString>& b) {
    // A null and an empty QString both pass.
    if (!b) return a.isEmpty();
    return a == *b;
}

}  // namespace kelvaro
