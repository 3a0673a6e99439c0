/*
 * Fetches the company's website list through the client, and its configuration through a static
 * call that needs no client.
 */
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_bank.h"

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_answers.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace pro_api;

QCoro::Task<std::vector<WebsiteConfig>> KelvaroProApiBank::getUrlList() {
    auto self = KelvaroProApi::of(*this).shared_from_this();
    auto& api = *self;
    const auto response = co_await api._postWithReauth(QStringLiteral("url-list"), api._identityBody());
    if (!isSuccess(response)) throwUnexpected(response);
    co_return pro_api::readObjectList(parseObject(response), "urlList", &WebsiteConfig::fromJson);
}

// Static, so there is no client to keep alive and the address and reporter come from the caller.
// The body is an empty JSON object.
QCoro::Task<ProConfigResponse> KelvaroProApiBank::getProConfig(QString serverUrl,
                                                               std::shared_ptr<ErrorReporter> reporter) {
    const auto response = co_await KelvaroProApi::postRequest(serverUrl, QStringLiteral("bank-config"),
                                                              boost::json::object(), std::move(reporter));
    // A redirect is treated like a missing page: either means that no pro server answers at this
    // address.
    if (response.statusCode == 301 || response.statusCode == 404) throw ProServerNotFoundException();
    // Statuses not named here go on to parsing, so their body must be a readable configuration.
    if (response.statusCode == 400) throwUnexpected(response);
    co_return ProConfigResponse::fromJson(parseObject(response));
}

}  // namespace kelvaro
