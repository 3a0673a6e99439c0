#pragma once
// The rules for following a pro server that says it moved, and the form of its address that a
// pro vault stores.

#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace kelvaro {

// A server's answer sends the vault more than this many times to a new address: refused.
inline constexpr int kMaxProServerRedirects = 5;

// A move of a pro server that is not followed: too many hops, a new address that is neither
// https nor on this machine, or one that is not a registered pro server. The text names the
// reason, never the address.
class ProServerMoveRefused final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Equal as parsed URIs (spaces around and one trailing "/" ignored; no path is bank id "/1").
bool sameProServerUrl(const QString& a, const QString& b);
// The address with the path "/1" when it has none (or "/"): the form a pro vault stores.
// std::invalid_argument "Not a valid server url" when it does not parse.
QUrl serverUriWithDefaultBankId(const QString& serverUrl);
// https, or any scheme on a loopback address (the dev server).
bool isAcceptableProServerUrl(const QString& url);

}  // namespace kelvaro
