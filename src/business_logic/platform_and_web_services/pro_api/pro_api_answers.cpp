/*
 * Turns server responses into JSON objects, picks texts and errors out of them, and builds values
 * for request bodies. The endpoint methods call parseObject first and pass its result to errorOf
 * or textOf; throwUnexpected ends the paths they cannot interpret.
 */
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"

#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

namespace kelvaro::pro_api {

boost::json::object parseObject(const KelvaroApiResponse& response) {
    // Needs a name of its own: the string_view below points into these bytes while they are
    // parsed.
    const QByteArray bytes = response.body.toUtf8();
    return json::asObject(json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

std::optional<QString> errorOf(const boost::json::object& answer) {
    const auto* value = json::find(answer, "error");
    if (!value) return std::nullopt;
    if (value->is_string()) return json::toQString(value->get_string());
    // For example, {"error": 5} gives the text "5".
    return json::writeQString(*value);
}

std::optional<QString> textOf(const boost::json::object& answer, std::string_view key) {
    const auto* value = json::find(answer, key);
    if (!value || !value->is_string()) return std::nullopt;
    return json::toQString(value->get_string());
}

bool isSuccess(const KelvaroApiResponse& response) {
    // Redirects count too: 302 passes, 400 does not.
    return response.statusCode < 400;
}

void throwUnexpected(const KelvaroApiResponse& response, std::optional<QString> context) {
    throw UnexpectedApiResult::fromResponse(response, std::move(context));
}

boost::json::value optionalText(const std::optional<QString>& text) {
    return text ? json::stringValue(*text) : boost::json::value(nullptr);
}

boost::json::array idList(const std::vector<std::int64_t>& ids) {
    // Ids 3 and 8 give [3,8]; an empty vector gives [], not null.
    boost::json::array list;
    for (const auto id : ids) list.emplace_back(id);
    return list;
}

}  // namespace kelvaro::pro_api
