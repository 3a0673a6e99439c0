#pragma once
// Repair of repeated element ids in loaded professional contents: an exact copy of an
// element already seen is dropped; a different element that reuses an id gets a new one,
// the first id of the generator that the list does not hold yet.

#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/secure_code_dto.h"

#include <QString>

#include <functional>
#include <vector>

namespace kelvaro {

using ElementIdGenerator = std::function<QString()>;

// Copies compare name, login, password, note and the urls regardless of their order.
std::vector<InternetAccountDTO> fixSameIdInInternetAccountList(const std::vector<InternetAccountDTO>& accounts,
                                                               const ElementIdGenerator& newId);
// Copies compare name, code and note.
std::vector<SecureCodeDTO> fixSameIdInSecureCodeList(const std::vector<SecureCodeDTO>& codes,
                                                     const ElementIdGenerator& newId);

}  // namespace kelvaro
