/*
 * Maps an internet account to and from JSON, with the one-time-password descriptor handed to
 * TotpDescriptorConverter in both directions. The note and the descriptor are the optional parts.
 * In toString, secret gets the names of the password and note but not their values.
 */
#include "business_logic/external_models/elements/internet_account_dto.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "business_logic/external_models/totp/totp_descriptor_converter.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

InternetAccountDTO InternetAccountDTO::fromJson(const boost::json::object& json) {
    InternetAccountDTO r;
    r.id = json::readString(json, "id");
    r.parentID = json::readString(json, "parentID");
    r.name = json::readString(json, "name");
    r.urls = readStringList(json, "urls");
    r.login = json::readString(json, "login");
    r.password = json::readString(json, "password");
    r.note = json::readOptString(json, "note");
    // A null pointer here means no descriptor, and totpV2 stays empty. An error the converter
    // throws on a damaged descriptor isn't caught, so the whole account fails to load.
    if (const auto* totp = json::readOptObject(json, "totpV2")) r.totpV2 = TotpDescriptorConverter::fromJson(*totp);
    return r;
}

boost::json::object InternetAccountDTO::toJson() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["parentID"] = json::stringValue(parentID);
    o["name"] = json::stringValue(name);
    o["urls"] = writeStringList(urls);
    o["login"] = json::stringValue(login);
    o["password"] = json::stringValue(password);
    o["note"] = optionalString(note);
    // The key is written in both cases, as null when there is no descriptor, so the object has the
    // same eight keys for every account.
    if (totpV2)
        o["totpV2"] = TotpDescriptorConverter::toJson(*totpV2);
    else
        o["totpV2"] = nullptr;
    return o;
}

std::size_t InternetAccountDTO::hash() const {
    return hashFields("InternetAccountDTO", id, parentID, name, urls, login, password, note, totpV2);
}

QString InternetAccountDTO::toString() const {
    return TextForm("InternetAccountDTO")
        .field("id", id)
        .field("parentID", parentID)
        .field("name", name)
        .field("urls", urls)
        .field("login", login)
        .secret("password")
        .secret("note")
        .field("totpV2", totpV2 ? totpV2->toString() : QStringLiteral("null"))
        .done();
}

}  // namespace kelvaro
