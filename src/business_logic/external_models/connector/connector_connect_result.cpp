/*
 * Reads the token and the address from the partner's answer and gives a text form that hides both.
 */
#include "business_logic/external_models/connector/connector_connect_result.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

ConnectorConnectResult ConnectorConnectResult::fromMap(const boost::json::object& o) {
    // The braces fill the members in declaration order; both are QString, so swapping them in the
    // struct would compile and exchange the values.
    return ConnectorConnectResult{json::readString(o, "connectionToken"), json::readString(o, "redirectionUri")};
}

QString ConnectorConnectResult::toString() const {
    return records::TextForm(QStringLiteral("ConnectorConnectResult"))
        .secret("connectionToken")
        .secret("redirectionUri")
        .done();
}

}  // namespace kelvaro
