#pragma once
// The links that carry codes between two people: the contact invitation link (also in the web
// application's form), shown as a QR code and opened by the link handler, and the links of the
// two hand-back codes. Names and codes are percent-encoded in the links.

#include "business_logic/external_models/perso_server/trusted_contact_data.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

QString storyBuildContactProtocolUrlForQRDisplay(const QString& code, const QString& name);
QString buildDataBackupProtocolLink(const QString& code);
QString buildPasswordBackupProtocolLink(const QString& code);

// A "kelvaro://contact-protocol" link with a code; the web form is not accepted here.
bool storyContactProtocolQRValidator(const std::optional<QString>& text);
// Either form; webAppHost is the host of the product's web application.
bool isContactProcotol(const QUrl& link, const QString& webAppHost);

// The screens' reactions to a contact link; unset ones do nothing.
struct ContactProtocolCallbacks {
    // Asks the user to choose a personal vault and unlock it; its index, or none.
    std::function<QCoro::Task<std::optional<std::int64_t>>()> contactProtocolRequestChooseVaultToUnlock;
    // Shows the invitation's name page; started, not awaited: the link's handling ends there.
    std::function<QCoro::Task<void>(TrustedContactData)> contactProtocolOnSuccess;
    std::function<void()> contactProtocolOnBadFormat;
    std::function<void()> contactProtocolOnSelfInvitationError;
    std::function<void()> contactProtocolOnInvitationRevokedError;
    std::function<void()> contactProtocolBadCodeError;
};

// Reads the invitation of the link's code on the personal vault the user chooses. Never throws.
QCoro::Task<void> handleContactProtocolLink(std::shared_ptr<DeviceEnvironment> environment, QUrl link,
                                            ContactProtocolCallbacks callbacks);

}  // namespace kelvaro
