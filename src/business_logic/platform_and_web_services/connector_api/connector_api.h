#pragma once
// The client of a partner's connector interface: a partner website creates, connects, exports,
// updates and deletes the accounts that users keep in their vault as connector accounts. Every
// request goes through the proxied transport (its time-out, logging and broken-server rule);
// whether a site is a partner at all is KelvaroApi::checkIsPartner.

#include "business_logic/external_models/connector/button_config.h"
#include "business_logic/external_models/connector/connector_connect_result.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/connector/imported_account_data.h"
#include "business_logic/external_models/connector/shared_field_structure.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kelvaro {

class ErrorReporter;

// A partner answer that the operation cannot use, with a plain message ("No content", or the
// status code in decimal).
class ConnectorApiError : public std::runtime_error {
public:
    explicit ConnectorApiError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace connector_api {

// The request address: the partner URL trimmed and without one trailing "/", then "/" and the
// endpoint (with its query), read leniently. An address that does not read at all fails with
// std::invalid_argument rather than going to the lenient reader's fallback host.
QUrl partnerEndpointUrl(const QString& partnerUrl, const QString& endpointAndQuery);

// Each operation takes the reporter of the device that asks (the transport's breadcrumbs and
// reports, and the failures deleteAccountAndData swallows).

// GET "button-config?buttonId=<id>"; the id is percent-encoded. The body is read as the
// configuration whatever the status.
QCoro::Task<ButtonConfig> getConnectorButtonConfig(QString partnerUrl, QString buttonId,
                                                   std::shared_ptr<ErrorReporter> reporter);
// POST "create-account": the partner's user id. 403 raises ConnectorForbiddenException with the
// partner's "message".
QCoro::Task<QString> createAccount(QString partnerUrl, QString password, std::vector<SharedFieldStructure> data,
                                   std::shared_ptr<ErrorReporter> reporter);
// POST "connect": a status above 400 raises ConnectorAccountConnectionRefusedException. No
// button id is sent as null.
QCoro::Task<ConnectorConnectResult> connect(QString partnerUrl, QString userId, QString password,
                                            std::optional<QString> buttonId, std::shared_ptr<ErrorReporter> reporter);
// POST "export-account": 200 with a body gives the account; 200 without one fails with
// "No content"; any other status fails with the status code as message.
QCoro::Task<ImportedAccountData> exportAccountWithToken(QString partnerUrl, QString connectionToken,
                                                        QString newPassword, std::shared_ptr<ErrorReporter> reporter);
// POST "update-data": a body with a "message" raises ConnectorForbiddenException.
QCoro::Task<void> updateData(QString partnerUrl, QString userId, QString password,
                             std::vector<SharedFieldStructure> data, std::shared_ptr<ErrorReporter> reporter);
// POST "delete-account-and-data". Never fails: any failure on the way is reported under
// "connector_api.deleteAccountAndData" and answers DeletionStatus::error.
QCoro::Task<DeletionStatus> deleteAccountAndData(QString partnerUrl, QString userId, QString password,
                                                 std::shared_ptr<ErrorReporter> reporter);

}  // namespace connector_api
}  // namespace kelvaro
