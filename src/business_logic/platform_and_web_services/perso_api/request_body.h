#pragma once
// Values of the personal server's request bodies.

#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "foundation/json_io.h"

#include <optional>
#include <vector>

namespace kelvaro::perso_api {

inline json::value text(const QString& s) {
    return json::stringValue(s);
}
// An absent value travels as null.
inline json::value text(const std::optional<QString>& s) {
    return s ? json::stringValue(*s) : json::value(nullptr);
}

inline json::array integers(const std::vector<std::int64_t>& values) {
    json::array out;
    out.reserve(values.size());
    for (const auto v : values) out.emplace_back(v);
    return out;
}

// The body of the calls that name a trusted-contact relationship before the caller.
inline json::object relationshipBody(const QString& contactRelationshipId, const QString& vaultId,
                                     const QString& vaultAuthCode, std::int64_t deviceIndex) {
    return {{"contactRelationshipId", text(contactRelationshipId)},
            {"vaultId", text(vaultId)},
            {"vaultAuthCode", text(vaultAuthCode)},
            {"deviceIndex", deviceIndex}};
}

template <class Record>
json::array records(const std::vector<Record>& values) {
    json::array out;
    out.reserve(values.size());
    for (const auto& v : values) out.emplace_back(v.toJson());
    return out;
}

}  // namespace kelvaro::perso_api
