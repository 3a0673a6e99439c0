#pragma once
// The partner's answer to "export-account". No equality of its own.

#include "business_logic/external_models/connector/shared_field_structure.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <string_view>
#include <vector>

namespace kelvaro {

struct ImportedAccountData {
    QString userId;  // the user's id at the partner
    std::vector<SharedFieldStructure> userData;

    // The answer body; it must decode to an object.
    static ImportedAccountData fromJson(std::string_view text);
    // "userId" required; "userData" missing or null reads as an empty list.
    static ImportedAccountData fromMap(const boost::json::object& json);
    QString toString() const;
};

}  // namespace kelvaro
