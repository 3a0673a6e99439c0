#pragma once
// How the personal server client reads answers: the shared reading rules and the mapping of
// an "error" value to the program's exceptions. Malformed answers (a body that is not a JSON
// object where one is read, a missing or mistyped key) fail with JsonFormatError.

#include "foundation/exceptions/exceptions.h"
#include "foundation/kelvaro_api_response.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string_view>

namespace kelvaro::perso_api {

// One "error" value of an endpoint and the raising of its exception.
struct ErrorMapping {
    std::string_view value;
    void (*raise)();
};
using ErrorMappings = std::initializer_list<ErrorMapping>;

template <class Exception>
void raise() {
    throw Exception();
}

// The values that steer the trusted-contact flows.
inline const ErrorMapping kRevoked{"revoked", &raise<RevokedContactException>};
inline const ErrorMapping kPending{"pending_invitation", &raise<PendingInvitationException>};

// The body as a JSON object, whatever the status.
boost::json::object parseBody(const KelvaroApiResponse& response);

// Compares the value with "deprecated_app", "device_revoked", then the endpoint's own values in
// their order, and raises the first match's exception. Anything else, a value that is not a text
// included, raises UnexpectedApiResult made from the response.
[[noreturn]] void raiseApiError(const boost::json::value& error, const KelvaroApiResponse& response, ErrorMappings own);

// Rule "always": the body is parsed whatever the status; an "error" key is mapped, otherwise the
// object is returned for the result keys to be read.
boost::json::object readAlways(const KelvaroApiResponse& response, ErrorMappings own = {});
// Rule "non-2xx": 200 to 299 succeed unread; otherwise the body is parsed and an "error" key mapped.
void checkNon2xx(const KelvaroApiResponse& response, ErrorMappings own = {});
// Rule "non-empty": an empty body succeeds; otherwise it is parsed and an "error" key mapped.
void checkNonEmpty(const KelvaroApiResponse& response, ErrorMappings own = {});

// The object of a map whose keys are decimal integers and whose values are JSON integers.
std::map<std::int64_t, std::int64_t> readIntegerKeyedMap(const boost::json::object& json, std::string_view key);

}  // namespace kelvaro::perso_api
