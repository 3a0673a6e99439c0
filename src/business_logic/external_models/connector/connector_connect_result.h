#pragma once
// The partner's answer to "connect". No equality of its own.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct ConnectorConnectResult {
    QString connectionToken;
    QString redirectionUri;  // the address at which the browser continues

    // Both keys required strings.
    static ConnectorConnectResult fromMap(const boost::json::object& json);
    // The token, and the address that may carry it, are not shown.
    QString toString() const;
};

}  // namespace kelvaro
