/*
 * Hands out decimal element ids from a counter the caller owns, and passes secure codes and
 * internet accounts to the repair of repeated ids, which draws its fresh ids from the given
 * generator.
 */
#include "business_logic/external_models/pro_vault/pro_content_lists.h"

#include "business_logic/external_models/elements/fix_same_id.h"
#include "business_logic/external_models/pro_vault/content_fold_error.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace kelvaro::pro_content {

QString advanceElementCounter(std::int64_t& counter) {
    // Checked before the step, so a throw leaves the counter as it was; 41 becomes 42 and gives
    // "42".
    if (counter == std::numeric_limits<std::int64_t>::max()) throw ContentFoldError("No element id left");
    ++counter;
    return QString::number(counter);
}

std::vector<SecureCodeDTO> repairSecureCodeIds(const std::vector<SecureCodeDTO>& codes,
                                               const ElementIdGenerator& newId) {
    return fixSameIdInSecureCodeList(codes, newId);
}

std::vector<InternetAccountDTO> repairInternetAccountIds(const std::vector<InternetAccountDTO>& accounts,
                                                         const ElementIdGenerator& newId) {
    return fixSameIdInInternetAccountList(accounts, newId);
}

}  // namespace kelvaro::pro_content
