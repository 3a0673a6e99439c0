#pragma once
// An internet account as the professional contents store it.

#include "business_logic/external_models/totp/totp_url_descriptor.h"

#include <boost/json/fwd.hpp>

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvaro {

struct InternetAccountDTO {
    QString id;
    QString parentID;  // "0_0" at the root
    QString name;
    QStringList urls;
    QString login;
    QString password;  // empty when the account has none
    std::optional<QString> note;
    std::optional<TotpUrlDescriptor> totpV2;

    bool hasPassword() const { return !password.isEmpty(); }

    // Throws JsonFormatError (or TotpFormatError from the descriptor).
    static InternetAccountDTO fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const InternetAccountDTO& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // without password, note or one-time-password secret
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::InternetAccountDTO> {
    std::size_t operator()(const kelvaro::InternetAccountDTO& r) const noexcept { return r.hash(); }
};
