#pragma once
// Enumerations of pro server answers. The API clients map the wire texts through these
// tables; any other text is an unexpected answer for them (none here).

#include <QString>

#include <optional>

namespace kelvaro {

// The "authorizationStatus" of a device-access request.
enum class DeviceAccessRequestResult { pending, mailSent, authorized };

// "PENDING", "MAIL_SENT", "AUTHORIZED"; none for any other text.
std::optional<DeviceAccessRequestResult> deviceAccessRequestResultFromWire(const QString& text);
QString toWire(DeviceAccessRequestResult value);
QString toName(DeviceAccessRequestResult value);
QString toString(DeviceAccessRequestResult value);  // "DeviceAccessRequestResult.mailSent"

// The "resetStatus" of a password-reset request.
enum class PasswordResetRequestStatus { pendingAdminCheck, mailSent };

// "pending_admin_check", "mail_sent"; none for any other text.
std::optional<PasswordResetRequestStatus> passwordResetRequestStatusFromWire(const QString& text);
QString toWire(PasswordResetRequestStatus value);
QString toName(PasswordResetRequestStatus value);
QString toString(PasswordResetRequestStatus value);  // "PasswordResetRequestStatus.mailSent"

}  // namespace kelvaro
