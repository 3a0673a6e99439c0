/*
 * Converts one password of an account's history to and from JSON, the date going as an ISO string,
 * and gives its hash and a text without the password.
 */
#include "business_logic/external_models/elements/password_history_entry.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

PasswordHistoryEntry PasswordHistoryEntry::fromJson(const boost::json::object& json) {
    PasswordHistoryEntry r;
    r.elementID = json::readString(json, "elementID");
    r.password = json::readString(json, "password");
    // The date passes through text in both directions: parse must accept what toIsoString writes
    // in toJson, or stored histories no longer load.
    r.date = DateTime::parse(json::readString(json, "date").toStdString(), "date");
    return r;
}

boost::json::object PasswordHistoryEntry::toJson() const {
    boost::json::object o;
    o["elementID"] = json::stringValue(elementID);
    o["password"] = json::stringValue(password);
    o["date"] = date.toIsoString();
    return o;
}

std::size_t PasswordHistoryEntry::hash() const {
    return hashFields("PasswordHistoryEntry", elementID, password, date);
}

QString PasswordHistoryEntry::toString() const {
    return TextForm("PasswordHistoryEntry").field("elementID", elementID).secret("password").field("date", date).done();
}

}  // namespace kelvaro
