#pragma once
// The client of the personal server. It holds no login state: every call carries in its body
// what identifies the caller. Each endpoint posts a JSON object whose first key is "appVersion"
// and reads the answer by its rule (api_answer_rules.h); the transport's failures reach the
// caller unchanged, and nothing is retried, cached or logged here.

#include "business_logic/external_models/perso_server/device_sync_status_response.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/external_models/server_records/app_version_informations_dto.h"
#include "business_logic/external_models/server_records/emergency_message_dto.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "foundation/kelvaro_api_response.h"

#include <qcoro/qcorotask.h>
#include <boost/json/fwd.hpp>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelvaro {

class ErrorReporter;

// A "syncStatus" outside the three known texts.
class UnknownTransferStatusError : public std::logic_error {
public:
    explicit UnknownTransferStatusError(const QString& status)
        : std::logic_error(("Unknown TransferStatus " + status).toStdString()) {}
};

class KelvaroApi {
public:
    // The path version: v2 posts under "api2/", v1 under "api/".
    enum class ApiVersion { v1, v2 };

    // The base URL is the server's origin followed by "/api". The reporter is the device's
    // (required: std::invalid_argument without one): the transport's breadcrumbs and reports.
    KelvaroApi(QString appVersion, std::shared_ptr<ErrorReporter> reporter, QString baseUrl = persoServerBaseUrl());

    const QString& appVersion() const { return _appVersion; }
    const QString& baseUrl() const { return _baseUrl; }
    const std::shared_ptr<ErrorReporter>& reporter() const { return _reporter; }

    // --- PersoVaultSyncAPI ---
    // The new vault's synchronisation id.
    QCoro::Task<QString> getVaultSyncID(QString syncAuthCode) const;
    QCoro::Task<PersoVaultEventsResponse> getPersoVaultEvents(QString vaultSyncId, QString syncAuthCode,
                                                              std::int64_t lastEventIndex,
                                                              std::int64_t deviceIndex) const;
    // Temporary id to the event index the server gave.
    QCoro::Task<std::map<std::int64_t, std::int64_t>> updatePersoVaultEvents(
        QString vaultSyncId, QString syncAuthCode, std::int64_t deviceIndex,
        std::vector<EncryptedEventQueueItem> encryptedEventsQueue,
        std::vector<EncryptedEvent> encryptedMissingEvents) const;
    QCoro::Task<std::vector<DeviceSyncStatusResponse>> listDeviceSyncStatuses(QString vaultSyncId, QString syncAuthCode,
                                                                              std::int64_t deviceIndex) const;
    QCoro::Task<void> updateDeviceSyncStatus(QString vaultSyncId, QString syncAuthCode, std::int64_t deviceIndex,
                                             std::int64_t lastEventIndex,
                                             std::vector<std::int64_t> missingEventIds) const;
    QCoro::Task<std::vector<ServerEventResponse>> getAllPersoVaultEvents(QString vaultSyncId,
                                                                         QString syncAuthCode) const;
    QCoro::Task<void> revokeDevice(std::int64_t deviceIndex, std::int64_t deviceToRevokeIndex, QString syncAuthCode,
                                   QString vaultId) const;

    // --- PhysicalDataTransfer ---
    // The vault's sync id is none while the vault is not registered on the server.
    QCoro::Task<PhysicalDataTransferServerMetadata> sendPhysicalTransferEncryptedData(
        QString encryptedData, QString syncCode, PhysicalDataTransferType syncType, std::int64_t deviceIndex,
        QString vaultAuthCode, std::optional<QString> vaultSyncId) const;
    // The encrypted transfer; the server hands it out once.
    QCoro::Task<QString> getPhysicalTransferEncryptedData(QString syncId, QString syncCode,
                                                          PhysicalDataTransferType syncType) const;
    QCoro::Task<PhysicalDataTransferStatus> getPhysicalTransferStatus(QString syncId, QString syncCode) const;
    QCoro::Task<void> cancelPhysicalTransfer(QString syncId, QString syncCode) const;

    // --- CheckIsProAPI, FetchAppVersionInformationsAPI, GetEmergencyMessageAPI ---
    QCoro::Task<bool> checkIsPro(QString proUrl) const;
    QCoro::Task<AppVersionInformationsDto> fetchAppVersionInformations() const;
    QCoro::Task<EmergencyMessageResponseDto> getEmergencyMessage() const;

    // --- CheckIsPartnerAPI (with the connector client) ---
    // Whether the URL is a registered partner: only a 204 says so.
    QCoro::Task<bool> checkIsPartner(QString partnerUrl) const;

    // --- PersoSharedVaultAPI ---
    QCoro::Task<QString> createSharedVault(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex) const;
    QCoro::Task<PersoVaultEventsResponse> getSharedVaultEvents(QString vaultId, QString vaultAuthCode,
                                                               std::int64_t lastSharedEventIndex,
                                                               std::int64_t deviceIndex, QString sharedVaultId) const;
    QCoro::Task<std::map<std::int64_t, std::int64_t>> updateSharedVaultEvents(
        QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex, QString sharedVaultId,
        std::vector<EncryptedEventQueueItem> encryptedEventsQueue,
        std::vector<EncryptedEvent> encryptedMissingEvents) const;
    QCoro::Task<void> updateSharedVaultDeviceSyncStatus(QString vaultId, QString vaultAuthCode, QString sharedVaultId,
                                                        std::int64_t deviceIndex, std::int64_t lastEventIndex,
                                                        std::vector<std::int64_t> missingEventIds) const;
    QCoro::Task<void> acknowledgeSharedVaultRevocation(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                       QString sharedVaultId) const;
    QCoro::Task<void> inviteContactToSharedVault(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                 QString sharedVaultId, QString contactRelationshipId,
                                                 std::vector<EncryptedEvent> allVaultEvents) const;
    QCoro::Task<void> removeRecipientFromSharedVault(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                     QString sharedVaultId, QString recipientVaultId) const;

    // --- TrustedContactInvitationAPI ---
    QCoro::Task<TrustedContactInvitationResponse> generateContactInvitation(QString vaultId, QString vaultAuthCode,
                                                                            std::int64_t deviceIndex,
                                                                            QString encryptedContactData,
                                                                            QString invitationAuthCode,
                                                                            QString contactRelationshipId) const;
    // The invitation's encrypted contact data.
    QCoro::Task<QString> getContactInvitationData(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                  QString invitationId, QString invitationAuthCode) const;
    QCoro::Task<QString> getContactVaultId(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                           std::int64_t deviceIndex) const;

    // --- TrustedContactRelationshipAPI ---
    QCoro::Task<QString> createTrustedContactRelationship(QString vaultId, QString vaultAuthCode,
                                                          std::int64_t deviceIndex) const;
    QCoro::Task<void> cleanupContactRelationship(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                                 std::int64_t deviceIndex) const;
    QCoro::Task<void> revokeContactRelationship(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                                std::int64_t deviceIndex) const;

    // --- TrustedContactSyncAPI ---
    QCoro::Task<void> sendMessageToTrustedContact(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                  QString contactRelationshipId, QString encryptedMessage) const;
    QCoro::Task<QStringList> getContactMessages(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                                std::int64_t deviceIndex) const;
    QCoro::Task<void> cleanUpContactMessages(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                             std::int64_t deviceIndex) const;

    // --- TrustedContactDataBackupAPI ---
    QCoro::Task<void> entrustContactWithDataBackups(QString contactRelationshipId, QString vaultId,
                                                    QString vaultAuthCode, std::int64_t deviceIndex,
                                                    QString encryptedDeviceBackups) const;
    // The backup the other side entrusted to this vault, or none.
    QCoro::Task<std::optional<QString>> getContactDataBackups(QString contactRelationshipId, QString vaultId,
                                                              QString vaultAuthCode, std::int64_t deviceIndex) const;
    QCoro::Task<void> stopTrustingContactWithDataBackups(QString contactRelationshipId, QString vaultId,
                                                         QString vaultAuthCode, std::int64_t deviceIndex) const;

private:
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
