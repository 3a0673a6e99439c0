/*
 * Turns an endpoint name, a path version and a set of fields into one POST to the personal server.
 * The endpoint families reach _post through KelvaroApi::of and apply their own reading rule to the
 * answer.
 */
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"

#include "business_logic/platform_and_web_services/perso_api/request_body.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"

#include <stdexcept>

namespace kelvaro {

using namespace perso_api;

KelvaroApi::KelvaroApi(QString appVersion, std::shared_ptr<ErrorReporter> reporter, QString baseUrl)
    : _appVersion(std::move(appVersion)), _reporter(std::move(reporter)), _baseUrl(std::move(baseUrl)) {
    // Tests the member, since the parameter has already been moved from.
    if (!_reporter) throw std::invalid_argument("KelvaroApi: no reporter");
}

QString toString(KelvaroApi::ApiVersion version) {
    return version == KelvaroApi::ApiVersion::v1 ? QStringLiteral("_ApiVersion.v1") : QStringLiteral("_ApiVersion.v2");
}

QCoro::Task<KelvaroApiResponse> KelvaroApi::_post(const QString& endpoint, const json::object& body,
                                                  ApiVersion version) const {
    const QUrl url(_baseUrl + (version == ApiVersion::v2 ? QStringLiteral("2") : QString()) + QLatin1Char('/') +
                   endpoint);
    json::object full;
    full.reserve(body.size() + 1);
    full["appVersion"] = text(_appVersion);
    // A field also named "appVersion" would replace the client's value.
    for (const auto& entry : body) full[entry.key()] = entry.value();
    return ProxiedRequest::postForJSON(url, std::move(full), _reporter);
}

}  // namespace kelvaro
