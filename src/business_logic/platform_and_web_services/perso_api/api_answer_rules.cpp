/*
 * Turns server answers into a JSON object or an exception. The three reading rules differ in when
 * they parse the body, but all pass the value of an "error" key to raiseApiError, which always
 * throws. An object without that key raises nothing here, whatever the status.
 */
#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"

#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <charconv>

namespace kelvaro::perso_api {

namespace {

// Tried before the endpoint's own values, so an endpoint that lists one of these again does not
// change its exception.
const ErrorMapping kCommonErrors[] = {
    {"deprecated_app", &raise<DeprecatedAppException>},
    {"device_revoked", &raise<PersoDeviceRevokedException>},
};

void raiseIfError(const json::object& body, const KelvaroApiResponse& response, ErrorMappings own) {
    // A present key counts, null included: such a value matches nothing.
    if (const auto it = body.find("error"); it != body.end()) raiseApiError(it->value(), response, own);
}

}  // namespace

boost::json::object parseBody(const KelvaroApiResponse& response) {
    const QByteArray utf8 = response.body.toUtf8();
    // A server that refuses who is asking may say so in plain text: the user is told of the
    // refusal, not of a malformed answer.
    if (response.statusCode == 401 || response.statusCode == 403) {
        std::exception_ptr unreadable;
        boost::json::object body;
        try {
            body = json::asObject(json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
        } catch (const JsonFormatError&) {
            unreadable = std::current_exception();
        }
        // Reached only when the body is not a JSON object. A refusal that is one is returned
        // below, so its "error" key can still be mapped to a specific exception.
        if (unreadable) throw UnexpectedApiResult::fromResponse(response);
        return body;
    }
    return json::asObject(json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

void raiseApiError(const boost::json::value& error, const KelvaroApiResponse& response, ErrorMappings own) {
    if (error.is_string()) {
        const std::string_view value(error.get_string().data(), error.get_string().size());
        // The raise functions used here throw, so the first match ends the search.
        for (const auto& mapping : kCommonErrors)
            if (mapping.value == value) mapping.raise();
        for (const auto& mapping : own)
            if (mapping.value == value) mapping.raise();
    }
    throw UnexpectedApiResult::fromResponse(response);
}

boost::json::object readAlways(const KelvaroApiResponse& response, ErrorMappings own) {
    auto body = parseBody(response);
    raiseIfError(body, response, own);
    return body;
}

void checkNon2xx(const KelvaroApiResponse& response, ErrorMappings own) {
    // A 204 returns here, for example, while a 302 or a 404 has its body parsed.
    if (response.statusCode >= 200 && response.statusCode <= 299) return;
    raiseIfError(parseBody(response), response, own);
}

void checkNonEmpty(const KelvaroApiResponse& response, ErrorMappings own) {
    if (response.body.isEmpty()) return;
    raiseIfError(parseBody(response), response, own);
}

std::map<std::int64_t, std::int64_t> readIntegerKeyedMap(const boost::json::object& json, std::string_view key) {
    std::map<std::int64_t, std::int64_t> out;
    for (const auto& entry : json::readObject(json, key)) {
        std::string_view text(entry.key().data(), entry.key().size());
        std::int64_t parsed = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole key must be consumed: "12" and "-3" pass, while "12a" stops early, "+5" has no
        // valid start and a number beyond 64 bits reports a range error.
        if (text.empty() || status != std::errc() || end != text.data() + text.size())
            throw JsonFormatError(std::string(key), "an object with decimal integer keys");
        // Keys are compared as numbers, so "7" and "07" share one slot and the later entry wins.
        out[parsed] = json::asStrictInt(entry.value(), key);
    }
    return out;
}

}  // namespace kelvaro::perso_api
