/*
 * Converts a partner-created account between its record and JSON, and supplies its hash and a text
 * form. The partner's own data objects are carried through without being interpreted; only their
 * nesting depth is checked, on reading and on writing alike.
 */
#include "business_logic/external_models/elements/connector_account_dto.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

ConnectorAccountDTO ConnectorAccountDTO::fromJson(const boost::json::object& json) {
    ConnectorAccountDTO r;
    r.id = json::readString(json, "id");
    r.parentID = json::readString(json, "parentID");
    r.name = json::readString(json, "name");
    r.url = json::readString(json, "url");
    r.login = json::readString(json, "login");
    r.password = json::readString(json, "password");
    r.note = json::readOptString(json, "note");
    // The array is required, unlike the note, though it may be empty.
    const auto& data = json::readArray(json, "accountData");
    // The partner's data is read on its own too: it must fit in the contents that carry it.
    json::checkDepth(data, json::kMaxPartDepth, "accountData");
    r.accountData.reserve(data.size());
    // Each entry must be a JSON object; one of another kind fails the whole account.
    for (const auto& entry : data) r.accountData.emplace_back(json::asObject(entry, "accountData"));
    return r;
}

boost::json::object ConnectorAccountDTO::toJson() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["parentID"] = json::stringValue(parentID);
    o["name"] = json::stringValue(name);
    o["url"] = json::stringValue(url);
    o["login"] = json::stringValue(login);
    o["password"] = json::stringValue(password);
    // A missing note is written as null, so the key is present in either case.
    o["note"] = optionalString(note);
    boost::json::array data;
    data.reserve(accountData.size());
    // Copies each object into the new array, leaving the record unchanged.
    for (const auto& entry : accountData) data.emplace_back(*entry);
    // The same limit as in fromJson, so an account too deep to be read back is not written. The
    // check must come before the move below, which gives the array away.
    json::checkDepth(data, json::kMaxPartDepth, "accountData");
    o["accountData"] = std::move(data);
    return o;
}

std::size_t ConnectorAccountDTO::hash() const {
    // Covers the same members as the defaulted equality, so equal accounts hash alike; a member
    // added to the struct should be added here as well.
    return hashFields("ConnectorAccountDTO", id, parentID, name, url, login, password, note, accountData);
}

QString ConnectorAccountDTO::toString() const {
    return TextForm("ConnectorAccountDTO")
        .field("id", id)
        .field("parentID", parentID)
        .field("name", name)
        .field("url", url)
        .field("login", login)
        .secret("password")
        .secret("note")
        .field("accountData", QStringLiteral("[%1 objects]").arg(accountData.size()))
        .done();
}

}  // namespace kelvaro
