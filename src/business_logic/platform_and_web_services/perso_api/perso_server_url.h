#pragma once
// Where the personal server lives. Builds talk to the publisher's server; a development run
// points the program at a local server through the environment variable KELVARO_SERVER_URL
// (the server's origin, such as "http://127.0.0.1:8765/"), which scripts/run-dev sets.

#include <QString>

namespace kelvaro {

inline constexpr const char* kPersoServerOrigin = "https://api.kelvaro.com";
inline constexpr const char* kPersoServerUrlVariable = "KELVARO_SERVER_URL";

// The client's base URL for an origin: the origin without its trailing "/", then "/api".
// Throws std::invalid_argument when the origin is not an http or https address with a host.
QString persoServerBaseUrlFor(const QString& origin);

// The base URL of this run: from KELVARO_SERVER_URL when it is set and not empty, else from
// the publisher's origin. A variable that is not an http(s) address fails as above, so a
// mistyped development setting never sends requests somewhere unexpected.
QString persoServerBaseUrl();

}  // namespace kelvaro
