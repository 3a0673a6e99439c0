/*
 * Turns HTTP requests into calls that prepare the fake personal server to misbehave or to announce
 * something. The endpoint name picks the hook, and the JSON body supplies its arguments. Nothing
 * is kept here: the effect lives in the shared server object, which also answers the program's own
 * requests, so a hook has to be posted before the request it should affect.
 */
#include "fault_hooks.h"

#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <set>

using kelvaro::testing::FakeRequest;
using kelvaro::testing::FakeResponse;
namespace json = kelvaro::json;

FakeResponse PersonalServerFaultHooks::handle(const FakeRequest& request) {
    if (request.method != QLatin1String("POST")) return FakeResponse::empty(405);
    try {
        const auto body = request.jsonBody();
        const QString& hook = request.endpoint;
        if (hook == QLatin1String("shorten-inserted-ids-map")) {
            const auto count = json::readStrictInt(body, "count");
            // Checked on the value as read, before the narrowing to int: 1000 is accepted, 1001
            // and -1 are refused and leave the server as it was.
            if (count < 0 || count > 1000) return FakeResponse::empty(400);
            _server->shortenNextInsertedEventIdsMap(int(count));
        } else if (hook == QLatin1String("damage-event-in-next-fetch")) {
            _server->damageInNextFetch(json::readStrictInt(body, "eventIndex"),
                                       json::readString(body, "encryptedData"));
        } else if (hook == QLatin1String("drop-from-next-fetch")) {
            std::set<std::int64_t> indexes;
            // The whole array is read before the server is told, so one entry that is not an
            // integer means that nothing is dropped. Repeated indexes collapse in the set.
            for (const auto& index : json::readArray(body, "eventIndexes"))
                indexes.insert(json::asStrictInt(index, "eventIndexes"));
            _server->dropFromNextFetch(std::move(indexes));
        } else if (hook == QLatin1String("drop-next-answer")) {
            _server->dropNextAnswer(json::readString(body, "endpoint"));
        } else if (hook == QLatin1String("set-app-versions")) {
            _server->setMinimumAllowedAppVersion(json::readString(body, "minimumAllowedAppVersion"));
            for (const auto& [platform, version] : json::readObject(body, "mostRecentVersionByPlatform")) {
                const QString name = QString::fromUtf8(platform.data(), qsizetype(platform.size()));
                // A JSON null passes on as no version for that platform, which is distinct from an
                // empty string.
                _server->setMostRecentVersion(name, version.is_null() ? std::nullopt
                                                                      : std::optional<QString>(json::asString(version, "version")));
            }
            _server->setAppVersionCheckInterval(json::readReal(body, "appVersionCheckIntervalInMinutes"));
        } else if (hook == QLatin1String("set-emergency-message")) {
            const auto* message = json::readOptObject(body, "emergencyMessage");
            _server->setEmergencyMessage(message ? std::optional<boost::json::object>(*message) : std::nullopt,
                                         json::readStrictInt(body, "checkFrequencyMinutes"));
        } else {
            // The body is parsed before the name is looked at, so an unknown hook with an
            // unreadable body gets 400, not 404.
            return FakeResponse::empty(404);
        }
    } catch (const kelvaro::JsonFormatError&) {
        return FakeResponse::empty(400);
    }
    return FakeResponse::empty(204);
}
