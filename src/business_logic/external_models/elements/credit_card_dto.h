#pragma once
// A credit card. It has no parent folder.

#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

namespace kelvaro {

struct CreditCardDTO {
    QString id;
    QString cardTitle;
    QString cardNumber;
    QString nameOnCard;
    DateTime expiryDate;
    QString postalCode;
    std::optional<QString> cvv;

    // Throws JsonFormatError, also when the expiry date is not an ISO 8601 text.
    static CreditCardDTO fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const CreditCardDTO& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // without card number or CVV
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::CreditCardDTO> {
    std::size_t operator()(const kelvaro::CreditCardDTO& r) const noexcept { return r.hash(); }
};
