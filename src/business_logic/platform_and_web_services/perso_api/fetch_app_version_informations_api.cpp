/*
 * Asks the personal server which program versions exist, through a v2 POST that adds no fields of
 * its own, so the body holds just the "appVersion" that _post puts in. The parsed answer is
 * converted to the DTO.
 */
#include "business_logic/platform_and_web_services/perso_api/fetch_app_version_informations_api.h"

#include "business_logic/platform_and_web_services/perso_api/api_answer_rules.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

using namespace perso_api;

QCoro::Task<AppVersionInformationsDto> FetchAppVersionInformationsAPI::fetchAppVersionInformations() const {
    const auto response =
        co_await KelvaroApi::of(*this)._post(QStringLiteral("get-app-versions"), {}, KelvaroApi::ApiVersion::v2);
    co_return AppVersionInformationsDto::fromJson(parseBody(response));
}

}  // namespace kelvaro
