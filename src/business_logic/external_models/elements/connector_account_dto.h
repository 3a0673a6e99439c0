#pragma once
// An account that a partner site created through the connector interface.

#include "business_logic/external_models/events/immutable_json_object.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace kelvaro {

struct ConnectorAccountDTO {
    QString id;
    QString parentID;
    QString name;
    QString url;
    QString login;
    QString password;
    std::optional<QString> note;
    // The partner's own data fields: kept as read and written back unchanged.
    std::vector<ImmutableJsonObject> accountData;

    // Throws JsonFormatError.
    static ConnectorAccountDTO fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const ConnectorAccountDTO& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // without password, note or data values
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::ConnectorAccountDTO> {
    std::size_t operator()(const kelvaro::ConnectorAccountDTO& r) const noexcept { return r.hash(); }
};
