// The partner check: asked of the personal server, on the version-less path.
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"

#include "business_logic/platform_and_web_services/perso_api/request_body.h"

namespace kelvaro {

QCoro::Task<bool> KelvaroApi::checkIsPartner(QString partnerUrl) const {
    const json::object request{{"dataReceiverUrl", perso_api::text(partnerUrl)},
                               {"baseVersion", perso_api::text(_appVersion)}};
    const auto response = co_await _post(QStringLiteral("checkPartner"), request, ApiVersion::v1);
    co_return response.statusCode == 204;
}

}  // namespace kelvaro
