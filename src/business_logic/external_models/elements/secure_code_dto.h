#pragma once
// A secure code as the professional contents store it.

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

namespace kelvaro {

struct SecureCodeDTO {
    QString id;
    QString parentID;
    QString name;
    QString code;
    std::optional<QString> note;

    // Throws JsonFormatError.
    static SecureCodeDTO fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const SecureCodeDTO& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // without code or note
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::SecureCodeDTO> {
    std::size_t operator()(const kelvaro::SecureCodeDTO& r) const noexcept { return r.hash(); }
};
