/*
 * Turns the summary of a shared vault into JSON and hashes it. The outer toMap calls that of each
 * account and code and keeps their order, while the hashes cover the same members as the defaulted
 * equality, so equal summaries hash alike.
 */
#include "business_logic/external_models/pro_vault/shared_vault_content_details.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using element_records::hashFields;

boost::json::object SharedAccountPublicDetails::toMap() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["urls"] = element_records::writeStringList(urls);
    o["name"] = json::stringValue(name);
    // The key is kept without a login too, so every account has the same four keys.
    o["login"] = element_records::optionalString(login);
    return o;
}

std::size_t SharedAccountPublicDetails::hash() const {
    return hashFields("SharedAccountPublicDetails", id, urls, name, login);
}

boost::json::object SharedCodePublicDetails::toMap() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["name"] = json::stringValue(name);
    return o;
}

std::size_t SharedCodePublicDetails::hash() const {
    return hashFields("SharedCodePublicDetails", id, name);
}

boost::json::object SharedVaultContentDetails::toMap() const {
    // With no accounts the array stays empty, so the key is written as [] and not left out.
    boost::json::array accountArray;
    for (const auto& account : accounts) accountArray.emplace_back(account.toMap());
    boost::json::array codeArray;
    for (const auto& code : codes) codeArray.emplace_back(code.toMap());
    boost::json::object o;
    o["accounts"] = std::move(accountArray);
    o["codes"] = std::move(codeArray);
    return o;
}

std::size_t SharedVaultContentDetails::hash() const {
    return hashFields("SharedVaultContentDetails", accounts, codes);
}

}  // namespace kelvaro
