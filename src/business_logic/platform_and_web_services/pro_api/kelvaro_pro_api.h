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

#include "business_logic/external_models/crypto/base64_key_pair.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/elements/vault_stats.h"
#include "business_logic/external_models/pro_server/authentication_challenges.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/external_models/pro_server/pro_config_response.h"
#include "business_logic/external_models/pro_server/pro_data_response.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"
#include "business_logic/external_models/pro_vault/pro_password_backup.h"
#include "business_logic/external_models/pro_vault/shared_vault_content_details.h"
#include "business_logic/external_models/server_records/install_type.h"
#include "business_logic/external_models/server_records/server_answer_enums.h"
#include "business_logic/external_models/server_records/website_config.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_results.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/async.h"
#include "foundation/kelvaro_api_response.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>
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

class KelvaroProApi : public std::enable_shared_from_this<KelvaroProApi> {
    struct Passkey {};

public:
    inline static const QString kDisconnectTag = QStringLiteral("KelvaroProApiAuthentication.disconnect");
    inline static const QString kGetVaultDataTag = QStringLiteral("KelvaroProApiAuthentication.getVaultData");
    inline static const QString kUpdateDeviceMetadataTag =
        QStringLiteral("KelvaroProApiAuthentication.updateDeviceMetadata");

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

    // Authentication.
    QCoro::Task<AuthenticationChallenges> getAuthenticationChallenges();
    QCoro::Task<void> authenticate(QString deviceChallengeResponse, QString passwordChallengeResponse);
    // Never fails for want of the server: a failure is reported. Clears both sessions and the
    // held password in every case.
    QCoro::Task<void> disconnect();

    // Vault data.
    QCoro::Task<ProDataResponse> getVaultData();
    // The new "lastUpdatedAt".
    QCoro::Task<QString> updateVaultData(QString lastUpdatedAt, QString newEncryptedData, VaultStats vaultStats);
    // The first upload; an "expired" challenge is replaced by a fresh one, once.
    QCoro::Task<AddProVaultDataResult> addProVaultData(QString deviceChallengeResponse, QString newEncryptedData,
                                                       QString sharingPublicKey);

    // Shared vault data.
    QCoro::Task<ProSharedVaultRemoteData> getSharedVaultData(std::int64_t sharedVaultId);
    QCoro::Task<QString> updateSharedVaultData(SharedVaultContentDetails contentDetails, QString lastUpdatedAt,
                                               QString newEncryptedData, std::int64_t sharedVaultId,
                                               VaultStats vaultStats);
    // (shared vault id, lastUpdatedAt)
    QCoro::Task<std::pair<std::int64_t, QString>> createProSharedVault(QString encryptedData,
                                                                       QString encryptedSharedVaultKey, QString name);
    QCoro::Task<void> deleteSharedVaultData(std::int64_t sharedVaultId);
    QCoro::Task<void> renameSharedVaultData(QString newName, std::int64_t sharedVaultId);

    // Shared vault recipients.
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(std::int64_t sharedVaultId);
    QCoro::Task<QStringList> getMatchingEmailAddressesForSharing(QString emailAddressSearch);
    QCoro::Task<ProSharedVaultRecipientWithPublicKey> getRecipientPublicKey(QString emailAddress);
    // A recipient always starts blind: "accessLevel" is sent as "blind" whatever is given.
    QCoro::Task<void> addRecipientToSharedVault(AccessLevel accessLevel, QString encryptedSharedVaultKey,
                                                std::int64_t recipientId, std::int64_t sharedVaultId);
    QCoro::Task<void> updateRecipientsRightsOnSharedVault(std::vector<std::int64_t> recipientIds,
                                                          std::int64_t sharedVaultId, AccessLevel accessLevel);
    QCoro::Task<void> removeRecipientsFromSharedVault(std::vector<std::int64_t> recipientIds,
                                                      std::int64_t sharedVaultId);

    // Device authorisation.
    QCoro::Task<DeviceAccessRequestResult> requestDeviceAccess(QString deviceName, QString devicePublicKey,
                                                               QString deviceType, InstallType installType,
                                                               QString osNameAndVersion);
    QCoro::Task<void> checkDevice(QString deviceValidationCode);
    QCoro::Task<void> revokeAnyDeviceWhithFullAuthentication(QString deviceToDelete);
    // The response is given only by the second, signed request.
    QCoro::Task<void> selfRevokeDeviceWhithoutFullAuthentication(
        QString deviceToDelete, std::optional<QString> deviceChallengeResponse = std::nullopt);

    // Authorised devices.
    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices();
    QCoro::Task<void> renameDevice(QString deviceId, QString newName);
    // Fails only with ProDeviceRevokedException; any other failure is reported.
    QCoro::Task<void> updateDeviceMetadata(QString deviceName, QString deviceType, InstallType installType,
                                           QString osNameAndVersion);

    // Password reset.
    QCoro::Task<void> backupPassword(std::vector<ProPasswordBackup> backups);
    QCoro::Task<PasswordResetRequestStatus> requestPasswordReset(
        std::optional<QString> deviceChallengeResponse = std::nullopt);
    // The master password sealed to this device's password-backup key.
    QCoro::Task<QString> getPasswordBackup(QString resetToken,
                                           std::optional<QString> deviceChallengeResponse = std::nullopt);

    // Company configuration.
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList();
    static QCoro::Task<ProConfigResponse> getProConfig(QString serverUrl, std::shared_ptr<ErrorReporter> reporter);

    // Browser set-up preferences.
    QCoro::Task<BrowserSetupPreferences> getBrowserSetupPreference();
    QCoro::Task<void> setBrowserSetupPreference(bool forceUseSafeBrowserSetup);

private:
    struct Renewal;

    QCoro::Task<KelvaroApiResponse> _post(QString endpoint, boost::json::object body);
    QCoro::Task<KelvaroApiResponse> _postWithReauth(QString endpoint, boost::json::object body);
    QCoro::Task<void> _renewSessionAfter401(std::optional<QString> sentSession);
    // fullReauth while the device-proof lock is held.
    QCoro::Task<void> _reauthenticate();
    QCoro::Task<void> _fullReauthSteps();
    QCoro::Task<void> _selfRevokeDevice(QString deviceToDelete, std::optional<QString> deviceChallengeResponse);
    QCoro::Task<PasswordResetRequestStatus> _requestPasswordReset(std::optional<QString> deviceChallengeResponse);
    QCoro::Task<QString> _getPasswordBackup(QString resetToken, std::optional<QString> deviceChallengeResponse);
    QCoro::Task<void> _updateDeviceMetadataRequests(boost::json::object body);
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
