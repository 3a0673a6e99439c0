/*
 * Asks the personal server whether an address belongs to a partner, sending the app version along,
 * and reads the answer from the status alone. The body is not looked at, and even a 200 means no.
 */
#include "business_logic/platform_and_web_services/connector_api/check_is_partner_api.h"

#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/perso_api/request_body.h"

namespace kelvaro {

QCoro::Task<bool> CheckIsPartnerAPI::checkIsPartner(QString partnerUrl) const {
    const json::object request{{"dataReceiverUrl", perso_api::text(partnerUrl)},
                               {"baseVersion", perso_api::text(KelvaroApi::of(*this)._appVersion)}};
    const auto response =
        co_await KelvaroApi::of(*this)._post(QStringLiteral("checkPartner"), request, KelvaroApi::ApiVersion::v1);
    co_return response.statusCode == 204;
}

}  // namespace kelvaro
