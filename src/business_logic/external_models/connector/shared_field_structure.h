#pragma once
// One personal field shared with a partner. No equality of its own.

#include "business_logic/external_models/connector/requestable_field.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QString>

namespace kelvaro {

struct SharedFieldStructure {
    RequestableField type = RequestableField::firstname;
    QString key;  // the partner's name for it
    // Any JSON value: {"address": ...} for an e-mail field, the entered value otherwise.
    boost::json::value value;

    static SharedFieldStructure fromMap(const boost::json::object& json);
    boost::json::object toMap() const;  // {"type", "key", "value"}
    // The value is personal data and is not shown.
    QString toString() const;
};

}  // namespace kelvaro
