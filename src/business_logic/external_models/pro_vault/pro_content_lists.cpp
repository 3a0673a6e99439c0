#include "business_logic/external_models/pro_vault/pro_content_lists.h"

#include "business_logic/external_models/elements/fix_same_id.h"

#include <QHash>

#include <algorithm>

namespace kelvaro::pro_content {

std::vector<SecureCodeDTO> repairSecureCodeIds(const std::vector<SecureCodeDTO>& codes,
                                               const ElementIdGenerator& newId) {
    return fixSameIdInSecureCodeList(codes, newId);
}

std::vector<InternetAccountDTO> repairInternetAccountIds(const std::vector<InternetAccountDTO>& accounts,
                                                         const ElementIdGenerator& newId) {
    return fixSameIdInInternetAccountList(accounts, newId);
}

}  // namespace kelvaro::pro_content
