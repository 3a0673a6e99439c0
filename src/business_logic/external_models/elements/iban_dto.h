#pragma once
// An IBAN. It has no parent folder.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct IbanDTO {
    QString id;
    QString ibanTitle;
    QString ibanNumber;
    QString bic;
    QString holderName;

    // Throws JsonFormatError.
    static IbanDTO fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const IbanDTO& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // without the IBAN number
};

// The text form of an IBAN's fields under a type's name; the number is never given.
QString ibanTextForm(const char* typeName, const QString& id, const QString& ibanTitle, const QString& bic,
                     const QString& holderName);

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::IbanDTO> {
    std::size_t operator()(const kelvaro::IbanDTO& r) const noexcept { return r.hash(); }
};
