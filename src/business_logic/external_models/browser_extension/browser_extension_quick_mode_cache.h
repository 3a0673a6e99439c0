#pragma once
// What lets extensions set up in quick mode reconnect after a restart: the port the socket
// server last listened on and the sessions authorised in quick mode.

#include "business_logic/external_models/browser_extension/browser_app.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>
#include <vector>

namespace kelvaro {

struct AuthorizedSessions {
    QString sessionId;
    QString secretKeyBase64;  // the session's secret key
    BrowserApp browser = BrowserApp::unknown;

    // {"sessionId", "secretKeyBase64", "browser"}.
    boost::json::object toMap() const;
    // The three texts are required; a browser name of no known kind reads as unknown.
    // Throws JsonFormatError.
    static AuthorizedSessions fromMap(const boost::json::object& json);

    bool operator==(const AuthorizedSessions& other) const = default;
    QString toString() const;  // without the key
};

struct BrowserExtensionQuickModeCache {
    std::int64_t port = 0;
    std::vector<AuthorizedSessions> authorizedSessions{};

    // {"port", "authorizedSessions"}.
    boost::json::object toJson() const;
    // "port" must be a JSON integer and "authorizedSessions" an array of objects. Throws
    // JsonFormatError.
    static BrowserExtensionQuickModeCache fromJson(const boost::json::object& json);

    bool operator==(const BrowserExtensionQuickModeCache& other) const = default;
    QString toString() const;  // without the keys
};

}  // namespace kelvaro
