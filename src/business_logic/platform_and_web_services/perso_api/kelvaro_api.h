#pragma once
// The client of the personal server. It holds no login state: every call carries in its body
// what identifies the caller. Each endpoint posts a JSON object whose first key is "appVersion"
// and reads the answer by its rule (api_answer_rules.h); the transport's failures reach the
// caller unchanged, and nothing is retried, cached or logged here.
//
// The endpoints are grouped by subject into families, one class each, that the client inherits:
// a call reads api->getPersoVaultEvents(...) whatever family holds it.

#include "business_logic/platform_and_web_services/connector_api/check_is_partner_api.h"
#include "business_logic/platform_and_web_services/perso_api/check_is_pro_api.h"
#include "business_logic/platform_and_web_services/perso_api/fetch_app_version_informations_api.h"
#include "business_logic/platform_and_web_services/perso_api/get_emergency_message_api.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/platform_and_web_services/perso_api/perso_shared_vault_api.h"
#include "business_logic/platform_and_web_services/perso_api/perso_vault_sync_api.h"
#include "business_logic/platform_and_web_services/perso_api/physical_data_transfer.h"
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_data_backup_api.h"
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_invitation_api.h"
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_relationship_api.h"
#include "business_logic/platform_and_web_services/perso_api/trusted_contact_sync_api.h"
#include "foundation/kelvaro_api_response.h"

#include <qcoro/qcorotask.h>
#include <boost/json/fwd.hpp>

#include <QString>

#include <memory>

namespace kelvaro {

class ErrorReporter;

class KelvaroApi final : public PersoVaultSyncAPI,
                         public PhysicalDataTransfer,
                         public CheckIsProAPI,
                         public FetchAppVersionInformationsAPI,
                         public GetEmergencyMessageAPI,
                         public PersoSharedVaultAPI,
                         public TrustedContactInvitationAPI,
                         public TrustedContactRelationshipAPI,
                         public TrustedContactSyncAPI,
                         public TrustedContactDataBackupAPI,
                         public CheckIsPartnerAPI {
public:
    // The path version: v2 posts under "api2/", v1 under "api/". (The name the server's other
    // clients give it begins with an underscore and a capital, which C++ reserves.)
    enum class ApiVersion { v1, v2 };

    // The base URL is the server's origin followed by "/api". The reporter is the device's
    // (required: std::invalid_argument without one): the transport's breadcrumbs, local log
    // lines and reports.
    KelvaroApi(QString appVersion, std::shared_ptr<ErrorReporter> reporter, QString baseUrl = persoServerBaseUrl());
    KelvaroApi(const KelvaroApi&) = delete;
    KelvaroApi& operator=(const KelvaroApi&) = delete;

    const QString& appVersion() const { return _appVersion; }
    const QString& baseUrl() const { return _baseUrl; }
    const std::shared_ptr<ErrorReporter>& reporter() const { return _reporter; }

    // The client that one of its families is part of.
    template <class Family>
    static const KelvaroApi& of(const Family& family) {
        return static_cast<const KelvaroApi&>(family);
    }

private:
    friend class PersoVaultSyncAPI;
    friend class PhysicalDataTransfer;
    friend class CheckIsProAPI;
    friend class FetchAppVersionInformationsAPI;
    friend class GetEmergencyMessageAPI;
    friend class PersoSharedVaultAPI;
    friend class TrustedContactInvitationAPI;
    friend class TrustedContactRelationshipAPI;
    friend class TrustedContactSyncAPI;
    friend class TrustedContactDataBackupAPI;
    friend class CheckIsPartnerAPI;

    // Builds the URL and the body at once (nothing of the client is read after the call), then
    // hands them to the transport, whose answer is returned unchanged.
    QCoro::Task<KelvaroApiResponse> _post(const QString& endpoint, const boost::json::object& body,
                                          ApiVersion version) const;

    QString _appVersion;
    std::shared_ptr<ErrorReporter> _reporter;
    QString _baseUrl;
};

// "_ApiVersion.v1", "_ApiVersion.v2".
QString toString(KelvaroApi::ApiVersion version);

}  // namespace kelvaro
