/*
 * Switches the HTTP host between holding requests and answering them, and reports what became of
 * the held ones. It works on the host itself, not on one fake server, so a pause affects every
 * route outside the hooks prefix. That exemption is what lets the resume request get through.
 */
#include "server_hooks.h"

#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <cstdio>

using kelvaro::testing::FakeRequest;
using kelvaro::testing::FakeResponse;
namespace json = kelvaro::json;

FakeResponse ServerHooks::handle(const FakeRequest& request) {
    if (request.method != QLatin1String("POST")) return FakeResponse::empty(405);
    const bool pause = request.endpoint == QLatin1String("pause");
    if (!pause && request.endpoint != QLatin1String("resume")) return FakeResponse::empty(404);
    QString from;
    bool handleAbandoned = false;
    // An empty or blank body stands for the defaults: pause at once, or resume without handling
    // abandoned requests.
    if (!request.body.trimmed().isEmpty()) {
        try {
            const auto body = request.jsonBody();
            from = json::readOptString(body, "from").value_or(QString());
            handleAbandoned = json::readOptBool(body, "handleAbandoned").value_or(false);
        } catch (const kelvaro::JsonFormatError&) {
            return FakeResponse::empty(400);
        }
    }
    if (pause) {
        // The added slash makes the name match a whole last path segment: "update-vault-data"
        // becomes "/update-vault-data". An empty string means no endpoint to wait for.
        _host.pause(kHooksPrefix, from.isEmpty() ? QString() : QStringLiteral("/") + from);
        std::printf("server paused: requests are held without an answer\n");
        std::fflush(stdout);
        return FakeResponse::empty(204);
    }
    const auto held = _host.resume(handleAbandoned);
    boost::json::array told;
    int handled = 0;
    int answered = 0;
    for (const auto& each : held) {
        // Each flag adds 0 or 1. The two are counted apart because a request whose client has left
        // can be handled without being answered.
        handled += each.handled;
        answered += each.answered;
        told.push_back(boost::json::object{{"method", each.method.toStdString()},
                                           {"target", each.target.toStdString()},
                                           {"handled", each.handled},
                                           {"answered", each.answered}});
    }
    std::printf("server resumed: %d requests were held, %d of them handled and %d answered\n", int(held.size()),
                handled, answered);
    std::fflush(stdout);
    return FakeResponse::json(200, boost::json::object{{"held", std::move(told)}});
}
