#pragma once
// The client of one company's pro server, one per pro vault. Every call is a POST of a JSON
// object to the vault's server URL + "/api2/" + the endpoint. The client holds the device
// session granted by the server, the search session of address lookups and, while the vault
// is open, the master password, used only to answer the server's password challenge when the
// session must be renewed.
//
// Calls that carry a device session renew it once after a 401 and repeat the request once;
// concurrent 401s share one renewal. Calls made before the device has a session prove the
// device by signing the challenge the server sends back, once. Nothing else is retried.
// Device proofs (a renewal, a signed resend, the first upload) run one at a time, so two of
// them never race for the challenges of one device.
//
// Held through a shared pointer (create): each call keeps the client alive until it ends.
//
// The endpoints are grouped by subject into families, one class each, that the client inherits:
// a call reads api->getVaultData() whatever family holds it.

#include "business_logic/external_models/pro_server/authentication_challenges.h"
#include "business_logic/external_models/server_records/install_type.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/platform_and_web_services/pro_api/browser_setup_preferences_api.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_authentication.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_authorized_devices.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_bank.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_device_authorization.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_password_reset.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_shared_vault_data.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_shared_vault_recipient.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api_vault_data.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/async.h"
#include "foundation/kelvaro_api_response.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class ErrorReporter;
class ProDeviceAuthenticationKeyPairPersistor;

struct KelvaroProApiDependencies {
    // The cached app version, read at each request.
    std::function<QString()> appVersion;
    // This device's authentication (signing) key pair for a vault index; none when not stored.
    std::function<QCoro::Task<std::optional<Base64KeyPair>>(std::int64_t vaultIndex)> deviceAuthenticationKeyPair;
    // "osFamily" of the device descriptions: the platform this program runs on.
    QString osFamily;
    // The device's reporter (required): what the client logs and the failures it swallows.
    std::shared_ptr<ErrorReporter> reporter;
};

// The key pairs read from the persistor; the OS family of this machine.
KelvaroProApiDependencies proApiDependencies(std::shared_ptr<ProDeviceAuthenticationKeyPairPersistor> keyPairs,
                                             std::function<QString()> appVersion,
                                             std::shared_ptr<ErrorReporter> reporter);

class KelvaroProApi final : public std::enable_shared_from_this<KelvaroProApi>,
                            public KelvaroProApiAuthentication,
                            public KelvaroProApiVaultData,
                            public KelvaroProApiSharedVaultData,
                            public KelvaroProApiSharedVaultRecipient,
                            public KelvaroProApiDeviceAuthorization,
                            public KelvaroProApiAuthorizedDevices,
                            public KelvaroProApiPasswordReset,
                            public KelvaroProApiBank,
                            public BrowserSetupPreferencesApi {
    struct Passkey {};

public:
    // std::invalid_argument without a reporter.
    static std::shared_ptr<KelvaroProApi> create(ProVaultPublicDescription description,
                                                 KelvaroProApiDependencies dependencies);
    KelvaroProApi(Passkey, ProVaultPublicDescription description, KelvaroProApiDependencies dependencies);
    KelvaroProApi(const KelvaroProApi&) = delete;
    KelvaroProApi& operator=(const KelvaroProApi&) = delete;

    const ProVaultPublicDescription& description() const { return _description; }
    const std::shared_ptr<ErrorReporter>& reporter() const { return _dependencies.reporter; }
    const std::optional<QString>& deviceSession() const { return _deviceSession; }
    const std::optional<QString>& searchSession() const { return _searchSession; }

    // The client that one of its families is part of.
    template <class Family>
    static KelvaroProApi& of(Family& family) {
        return static_cast<KelvaroProApi&>(family);
    }

    // The master password of the open vault, kept in guarded memory. Cleared (and wiped) by
    // disconnect, and when the server refuses it (WrongMasterPasswordException); any other
    // failure keeps it, since an empty password would count as a wrong one on the server.
    void setMasterPassword(const QString& password);
    bool hasMasterPassword() const { return _masterPassword.has_value(); }
    void clearMasterPassword() { _masterPassword.reset(); }

    // The server URL cleaned (spaces trimmed, one trailing "/" cut) + "/api2/" + the endpoint.
    static QUrl endpointUrl(const QString& serverUrl, const QString& endpoint);
    // Posts the body unchanged; any status below 500 is returned. The transport reports to the
    // given reporter (the device's).
    static QCoro::Task<KelvaroApiResponse> postRequest(QString serverUrl, QString endpoint, boost::json::object body,
                                                       std::shared_ptr<ErrorReporter> reporter);

    // A complete authentication that renews the device session with the held password.
    QCoro::Task<void> fullReauth();
    // A renewal after a 401 with neither a session nor a password (the vault locked while the
    // call was in flight) fails with VaultLockedException and sends nothing.
    // The empty text when no password is held.
    QCoro::Task<QString> getPasswordChallengeResponse(DeviceAndPasswordChallenge challenge);
    // Sessions and the held password stay.
    void setNewServerUrl(const QString& newServerUrl);

private:
    friend class KelvaroProApiAuthentication;
    friend class KelvaroProApiVaultData;
    friend class KelvaroProApiSharedVaultData;
    friend class KelvaroProApiSharedVaultRecipient;
    friend class KelvaroProApiDeviceAuthorization;
    friend class KelvaroProApiAuthorizedDevices;
    friend class KelvaroProApiPasswordReset;
    friend class KelvaroProApiBank;
    friend class BrowserSetupPreferencesApi;

    struct Renewal;

    QCoro::Task<KelvaroApiResponse> _post(QString endpoint, boost::json::object body);
    QCoro::Task<KelvaroApiResponse> _postWithReauth(QString endpoint, boost::json::object body);
    QCoro::Task<void> _renewSessionAfter401(std::optional<QString> sentSession);
    // fullReauth while the device-proof lock is held.
    QCoro::Task<void> _reauthenticate();
    QCoro::Task<void> _fullReauthSteps();
    // The base64 signed challenge; fails when no key pair is stored for the vault.
    QCoro::Task<QString> _signDeviceChallenge(QString deviceChallenge);
    // "userEmail", "deviceId".
    boost::json::object _deviceBody() const;
    // "userEmail", "deviceId", "deviceSession" (null when none), "appVersion".
    boost::json::object _identityBody() const;
    // The device body, then the description of this device sent when it asks for access or
    // updates its metadata: "deviceName" … "appVersion".
    boost::json::object _deviceMetadataBody(const QString& deviceName, const QString& deviceType,
                                            InstallType installType, const QString& osNameAndVersion) const;
    QString _appVersion() const;

    ProVaultPublicDescription _description;
    KelvaroProApiDependencies _dependencies;
    std::optional<QString> _deviceSession;
    std::optional<QString> _searchSession;
    std::optional<SecretBytes> _masterPassword;  // UTF-8
    std::shared_ptr<Renewal> _renewal;           // the renewal in flight, if any
    AsyncMutex _deviceProof;                     // held by each device-proving exchange
};

}  // namespace kelvaro
