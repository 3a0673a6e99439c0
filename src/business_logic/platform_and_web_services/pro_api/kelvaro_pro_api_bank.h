#pragma once
// The company's configuration and its list of websites.

#include "business_logic/external_models/pro_server/pro_config_response.h"
#include "business_logic/external_models/server_records/website_config.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <vector>

namespace kelvaro {

class ErrorReporter;
// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiBank {
public:
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList();
    // Asked before any client exists; the transport reports to the given reporter (the device's).
    static QCoro::Task<ProConfigResponse> getProConfig(QString serverUrl, std::shared_ptr<ErrorReporter> reporter);

protected:
    KelvaroProApiBank() = default;
    ~KelvaroProApiBank() = default;
};

}  // namespace kelvaro
