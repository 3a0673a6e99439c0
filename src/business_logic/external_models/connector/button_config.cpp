/*
 * Decodes a partner's form description. The text is parsed to an object, which fromMap reads,
 * building one declaration for each entry of "fields" in the order received. Optional flags stay
 * unset when the partner gives none, and a declaration can also be written back to JSON.
 */
#include "business_logic/external_models/connector/button_config.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

ButtonFieldDeclaration ButtonFieldDeclaration::fromJson(const boost::json::object& o) {
    ButtonFieldDeclaration d;
    // A name outside the known fields throws here, and nothing up to ButtonConfig::fromJson
    // catches it, so one unknown type fails the whole configuration.
    d.type = fieldFromString(json::readString(o, "type"));
    d.key = json::readString(o, "key");
    d.mandatory = json::readOptBool(o, "mandatory");
    return d;
}

boost::json::object ButtonFieldDeclaration::toJson() const {
    json::object o;
    o["type"] = json::stringValue(toName(type));
    o["key"] = json::stringValue(key);
    // The key is written even when unset; the null reads back as none.
    o["mandatory"] = mandatory ? json::value(*mandatory) : json::value(nullptr);
    return o;
}

QString ButtonFieldDeclaration::toString() const {
    // The qualification is needed: inside this member a plain toString would find the member, not
    // the free function for the enum.
    return records::TextForm(QStringLiteral("ButtonFieldDeclaration"))
        .raw("type", kelvaro::toString(type))
        .field("key", key)
        .field("mandatory", mandatory)
        .done();
}

ButtonConfig ButtonConfig::fromJson(std::string_view text) {
    return fromMap(json::asObject(json::parse(text)));
}

ButtonConfig ButtonConfig::fromMap(const boost::json::object& o) {
    ButtonConfig c;
    for (const auto& e : json::readArray(o, "fields"))
        c.fields.push_back(ButtonFieldDeclaration::fromJson(json::asObject(e, "fields")));
    c.generalConfigVersion = json::readString(o, "generalConfigVersion");
    c.forceFormDisplay = json::readOptBool(o, "forceFormDisplay");
    c.disableAccountCreation = json::readOptBool(o, "disableAccountCreation");
    return c;
}

QString ButtonConfig::toString() const {
    QStringList shown;
    for (const auto& f : fields) shown << f.toString();
    return records::TextForm(QStringLiteral("ButtonConfig"))
        .raw("fields", QStringLiteral("[") + shown.join(QStringLiteral(", ")) + QStringLiteral("]"))
        .field("generalConfigVersion", generalConfigVersion)
        .field("forceFormDisplay", forceFormDisplay)
        .field("disableAccountCreation", disableAccountCreation)
        .done();
}

}  // namespace kelvaro
