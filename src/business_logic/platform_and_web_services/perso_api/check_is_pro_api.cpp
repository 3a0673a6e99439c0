/*
 * Posts a URL and turns the answer into yes, no or an exception. The status is looked at first,
 * and the body is parsed only when the status has not settled the matter.
 */
#include "business_logic/platform_and_web_services/perso_api/check_is_pro_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

QCoro::Task<bool> CheckIsProAPI::checkIsPro(QString proUrl) const {
    const json::object request{{"proUrl", text(proUrl)}};
    const auto response =
        co_await KelvaroApi::of(*this)._post(QStringLiteral("checkIsPro"), request, KelvaroApi::ApiVersion::v1);
    // These statuses are handled before parsing, so their bodies need not be JSON.
    if (response.statusCode == 408) throw TimeOutAPIException();
    if (response.statusCode == 404) throw ProServerNotFoundException();
    if (response.statusCode == 204) co_return true;
    const auto body = parseBody(response);
    if (const auto it = body.find("error"); it != body.end()) {
        if (it->value().is_string() && it->value().get_string() == "unregistered_pro") co_return false;
        throw UnexpectedApiResult::fromResponse(response);
    }
    // An object without an "error" key also means no; 204 is the single answer that means yes.
    co_return false;
}

}  // namespace kelvaro
