#pragma once
// A partner's description of its account form (the answer of "button-config").
// No equality of their own.

#include "business_logic/external_models/connector/requestable_field.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvaro {

struct ButtonFieldDeclaration {
    RequestableField type = RequestableField::firstname;
    QString key;  // the partner's own name for the field
    std::optional<bool> mandatory;

    static ButtonFieldDeclaration fromJson(const boost::json::object& json);
    boost::json::object toJson() const;  // {"type", "key", "mandatory" (null when none)}
    QString toString() const;
};

struct ButtonConfig {
    std::vector<ButtonFieldDeclaration> fields;
    QString generalConfigVersion;
    std::optional<bool> forceFormDisplay;
    std::optional<bool> disableAccountCreation;

    // The answer body; it must decode to an object.
    static ButtonConfig fromJson(std::string_view text);
    static ButtonConfig fromMap(const boost::json::object& json);
    QString toString() const;
};

}  // namespace kelvaro
