/*
 * Writes the quick mode port and sessions to JSON and reads them back, the outer type handing each
 * session to the session's own conversion. The JSON carries the secret keys, while the toString
 * texts leave them out.
 */
#include "business_logic/external_models/browser_extension/browser_extension_quick_mode_cache.h"

#include "foundation/json_io.h"

#include <QStringList>

namespace kelvaro {

boost::json::object AuthorizedSessions::toMap() const {
    boost::json::object o;
    o["sessionId"] = json::stringValue(sessionId);
    o["secretKeyBase64"] = json::stringValue(secretKeyBase64);
    o["browser"] = json::stringValue(toName(browser));
    return o;
}

AuthorizedSessions AuthorizedSessions::fromMap(const boost::json::object& json) {
    AuthorizedSessions session;
    session.sessionId = json::readString(json, "sessionId");
    session.secretKeyBase64 = json::readString(json, "secretKeyBase64");
    // A name outside the table, such as "netscape", becomes unknown rather than failing, and is
    // then written back as "unknown".
    session.browser = fromName<BrowserApp>(json::readString(json, "browser"));
    return session;
}

QString AuthorizedSessions::toString() const {
    // The two-argument arg fills both places in one pass, so a "%2" inside the session id stays as
    // it is.
    return QStringLiteral("AuthorizedSessions(sessionId: %1, secretKeyBase64: <hidden>, browser: %2)")
        .arg(sessionId, toName(browser));
}

boost::json::object BrowserExtensionQuickModeCache::toJson() const {
    boost::json::array sessions;
    for (const auto& session : authorizedSessions) sessions.push_back(session.toMap());
    boost::json::object o;
    o["port"] = port;
    o["authorizedSessions"] = std::move(sessions);
    return o;
}

BrowserExtensionQuickModeCache BrowserExtensionQuickModeCache::fromJson(const boost::json::object& json) {
    BrowserExtensionQuickModeCache cache;
    cache.port = json::readStrictInt(json, "port");
    // One entry that is not an object, or lacks a required text, throws, and the entries already
    // read are lost with it.
    for (const auto& session : json::readArray(json, "authorizedSessions"))
        cache.authorizedSessions.push_back(AuthorizedSessions::fromMap(json::asObject(session, "authorizedSessions")));
    return cache;
}

QString BrowserExtensionQuickModeCache::toString() const {
    QStringList sessions;
    for (const auto& session : authorizedSessions) sessions.append(session.toString());
    // With port 5000 and no sessions this ends in "(port: 5000, authorizedSessions: [])".
    return QStringLiteral("BrowserExtensionQuickModeCache(port: %1, authorizedSessions: [%2])")
        .arg(QString::number(port), sessions.join(QStringLiteral(", ")));
}

}  // namespace kelvaro
