/*
 * Translates two enumerations to and from text through one constant table each. A row ties a value
 * to its name and its wire text, so reading and writing share the same spelling. The toString
 * functions build on toName, not on the wire text.
 */
#include "business_logic/external_models/server_records/server_answer_enums.h"

#include "foundation/record_support.h"

#include <array>

namespace kelvaro {

namespace {
// toWire and toName look a value up here, so a new enumerator needs its own row and a larger array
// size. For example mailSent is named "mailSent" but travels as "MAIL_SENT".
constexpr std::array<records::EnumEntry<DeviceAccessRequestResult>, 3> kDeviceAccess{{
    {DeviceAccessRequestResult::pending, "pending", "PENDING"},
    {DeviceAccessRequestResult::mailSent, "mailSent", "MAIL_SENT"},
    {DeviceAccessRequestResult::authorized, "authorized", "AUTHORIZED"},
}};

// The wire texts are lower case here, unlike those above: a sent mail is "mail_sent" in this table
// and "MAIL_SENT" in the other.
constexpr std::array<records::EnumEntry<PasswordResetRequestStatus>, 2> kReset{{
    {PasswordResetRequestStatus::pendingAdminCheck, "pendingAdminCheck", "pending_admin_check"},
    {PasswordResetRequestStatus::mailSent, "mailSent", "mail_sent"},
}};
}  // namespace

std::optional<DeviceAccessRequestResult> deviceAccessRequestResultFromWire(const QString& text) {
    return records::fromWire(kDeviceAccess, text);
}
QString toWire(DeviceAccessRequestResult value) {
    // QLatin1String takes each byte as one character, so the table texts must stay plain ASCII.
    return QLatin1String(records::entryOf(kDeviceAccess, value).wire);
}
QString toName(DeviceAccessRequestResult value) {
    return QLatin1String(records::entryOf(kDeviceAccess, value).name);
}
QString toString(DeviceAccessRequestResult value) {
    return QStringLiteral("DeviceAccessRequestResult.") + toName(value);
}

std::optional<PasswordResetRequestStatus> passwordResetRequestStatusFromWire(const QString& text) {
    return records::fromWire(kReset, text);
}
QString toWire(PasswordResetRequestStatus value) {
    return QLatin1String(records::entryOf(kReset, value).wire);
}
QString toName(PasswordResetRequestStatus value) {
    return QLatin1String(records::entryOf(kReset, value).name);
}
QString toString(PasswordResetRequestStatus value) {
    return QStringLiteral("PasswordResetRequestStatus.") + toName(value);
}

}  // namespace kelvaro
